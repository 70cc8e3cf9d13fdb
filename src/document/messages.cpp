/*
 * Supplies the Dutch interface texts, both fixed messages and labels built from values. One macro
 * table is expanded twice at compile time into parallel arrays, so a message's text and its key
 * name share one index, the numeric value of its Msg. Callers look texts up directly or have
 * placeholders filled in. The labels further down mix table texts with wording written in place,
 * so a change of wording may belong in either spot.
 */
#include "document/messages.h"

namespace bw {
namespace {

// Each row contributes its text in table order. More rows than kMessageCount would not compile,
// while fewer would leave empty views at the end.
constexpr std::array<std::string_view, kMessageCount> kTexts = {
#define BW_MESSAGE_TEXT(key, text) text,
    BW_MESSAGES(BW_MESSAGE_TEXT)
#undef BW_MESSAGE_TEXT
};

// The key's name as written, without the underscore that keeps it off a C++ word.
constexpr std::string_view keyName(std::string_view written) {
  // Drops a single trailing underscore: "export_" becomes "export", and "planning" stays whole.
  return written.ends_with('_') ? written.substr(0, written.size() - 1) : written;
}

constexpr std::array<std::string_view, kMessageCount> kKeyNames = {
#define BW_MESSAGE_NAME(key, text) keyName(#key),
    BW_MESSAGES(BW_MESSAGE_NAME)
#undef BW_MESSAGE_NAME
};

}  // namespace

// The key is used as an index without a range check, so it must be below kMessageCount. The view
// refers to a string literal and stays valid for the whole run.
std::string_view msg(Msg key) { return kTexts[static_cast<std::size_t>(key)]; }

std::string_view msgKeyName(Msg key) { return kKeyNames[static_cast<std::size_t>(key)]; }

std::string msgWith(Msg key, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string text(msg(key));
  // The pairs are applied in order to the growing text, so a value that itself contains a later
  // pair's placeholder gets that filled in too.
  for (const auto& [name, value] : values) {
    // The braces are part of the search, so in lookaheadRange the name "van" matches {van} but not
    // {datumvan}.
    const std::string placeholder = "{" + std::string(name) + "}";
    // Just the first occurrence is replaced. A name the text lacks is skipped, and a placeholder
    // without a value stays visible.
    if (const std::size_t at = text.find(placeholder); at != std::string::npos) {
      text.replace(at, placeholder.size(), value);
    }
  }
  return text;
}

std::string_view statusLabel(TaskStatus status) {
  switch (status) {
    case TaskStatus::not_started: return "Niet gestart";
    case TaskStatus::planned: return "Gepland";
    case TaskStatus::in_progress: return "In uitvoering";
    case TaskStatus::completed: return "Gereed";
    case TaskStatus::delayed: return "Vertraagd";
  }
  // Reached only by a value outside the cases above, such as one cast from a number.
  return "Niet gestart";
}

std::string_view priorityLabel(TaskPriority priority) {
  switch (priority) {
    case TaskPriority::low: return "Laag";
    case TaskPriority::normal: return "Normaal";
    case TaskPriority::high: return "Hoog";
    case TaskPriority::critical: return "Kritiek";
  }
  return "Normaal";
}

std::string projectLabel(std::string_view projectNumber) {
  std::string s(msg(Msg::project));
  s += ": ";
  // An empty number shows as a dash: "Project: —".
  s += projectNumber.empty() ? std::string_view("\u2014") : projectNumber;
  return s;
}

std::string savedLabel(std::string_view fileName) {
  std::string s(msg(Msg::saved));
  s += ": ";
  s += fileName;
  return s;
}

std::string daysLabel(long long days) { return std::to_string(days) + " d"; }

std::string workingDaysLabel(long long days) { return std::to_string(days) + " wd"; }

std::string workingDaysLine(long long days) {
  return std::string(msg(Msg::workingDays)) + ": " + std::to_string(days);
}

std::string pagesLabel(long long count) {
  // Only 1 takes the singular; 0 gives "0 pagina's".
  return count == 1 ? std::string("1 pagina") : std::to_string(count) + " pagina's";
}

std::string pageFooterLabel(long long page, long long count) {
  return "Planning - Pagina " + std::to_string(page) + " van " + std::to_string(count);
}

std::string paperReason(PaperReason reason, int months) {
  const std::string n = std::to_string(months);
  switch (reason) {
    case PaperReason::onePage:
      return "De planning van ongeveer " + n + " maanden past leesbaar op één pagina.";
    case PaperReason::readable:
      return "De planning beslaat ongeveer " + n +
             " maanden. Dit formaat houdt de tijdlijn leesbaar.";
    case PaperReason::largest:
      return "Beter leesbaar voor een planning van ongeveer " + n + " maanden.";
  }
  return {};
}

std::string notFitLabel(NotFit kind, long long count) {
  const char* what = "";
  switch (kind) {
    case NotFit::linkLag:
      what = "Koppelingen met een wachttijd of overlap (overgenomen zonder die tijd)";
      break;
    case NotFit::otherLinks:
      what = "Koppelingen met een fase (niet overgenomen)";
      break;
    case NotFit::resources: what = "Resources (niet overgenomen)"; break;
    case NotFit::assignments: what = "Toewijzingen van resources (niet overgenomen)"; break;
    case NotFit::calendars:
      what = "Kalenders met eigen werktijden of vrije dagen (niet overgenomen)";
      break;
    case NotFit::baselines:
      what = "Andere basislijnen dan de basisplanning (niet overgenomen)";
      break;
    case NotFit::constraints: what = "Taken met een beperkingsdatum (niet overgenomen)"; break;
    case NotFit::flattened:
      what = "Tussenliggende samenvattingstaken (hun naam staat voor die van hun taken)";
      break;
    case NotFit::durations:
      what = "Taken met een onleesbare of te lange duur (als taak van één dag overgenomen)";
      break;
    case NotFit::customFields:
      what = "Eigen velden en hun waarden (niet overgenomen)";
      break;
    case NotFit::unreadable:
      what = "Onleesbare waarden (niet overgenomen)";
      break;
  }
  // For NotFit::resources and 3 this gives "Resources (niet overgenomen): 3".
  return std::string(what) + ": " + std::to_string(count);
}

std::string_view orientationLabel(std::string_view orientation) {
  // Anything but the exact text "landscape", including an empty one, gives the portrait label.
  return orientation == "landscape" ? msg(Msg::landscape) : msg(Msg::portrait);
}

}  // namespace bw
