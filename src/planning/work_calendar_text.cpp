/*
 * Turns two calendar lists, the own bouwvak weeks and the closing days, into text with one entry a
 * line, and reads such text back. Both parsers walk the text with forEachLine and stop at the
 * first line they cannot read. They then return a CalendarLineError with that line's number in
 * place of the list, so a caller gets the whole list or none of it. The writers use spellings that
 * the parsers accept.
 */
#include "planning/work_calendar_text.h"

#include <map>

#include "document/messages.h"
#include "document/repair_rules.h"
#include "document/text.h"

namespace bw {
namespace {

constexpr std::string_view kEnDash = "\u2013";

// The text's lines, each trimmed, with their numbers from 1.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  int number = 0;
  while (!text.empty() || number == 0) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    ++number;
    // The visitor returns false to end the walk, which the parsers do at their first error.
    if (!visit(number, trimWhiteSpace(line))) return;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

CalendarLineError lineError(Msg key, int line) {
  std::string message(msg(key));
  const std::size_t at = message.find("{n}");
  if (at != std::string::npos) message.replace(at, 3, std::to_string(line));
  return CalendarLineError{line, std::move(message)};
}

// The text after a range word at its start ("t/m", "-" or "–"), or nothing.
std::optional<std::string_view> afterRangeWord(std::string_view text) {
  // Only the start of the text is compared, so no blank is needed after the range word:
  // "-31-12-2026" works as well as "- 31-12-2026".
  for (std::string_view word : {std::string_view("t/m"), std::string_view("-"), kEnDash}) {
    if (text.substr(0, word.size()) == word) return trimWhiteSpace(text.substr(word.size()));
  }
  return std::nullopt;
}

// The first word of a text and what follows it, trimmed.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
  const std::size_t space = text.find_first_of(" \t");
  if (space == std::string_view::npos) return {text, {}};
  return {text.substr(0, space), trimWhiteSpace(text.substr(space))};
}

}  // namespace

std::string bouwvakLines(const std::vector<BouwvakWeeks>& weeks) {
  std::string out;
  for (const BouwvakWeeks& w : weeks) {
    if (!out.empty()) out += '\n';
    out += std::to_string(w.year) + ": week " + std::to_string(w.fromWeek);
    if (w.toWeek != w.fromWeek) out += std::string(kEnDash) + std::to_string(w.toWeek);
  }
  return out;
}

std::variant<std::vector<BouwvakWeeks>, CalendarLineError> parseBouwvakLines(
    std::string_view text) {
  // The map gives both the order by year and the rule for repeated years, since a later line
  // overwrites the entry of an earlier one.
  std::map<int, BouwvakWeeks> byYear;
  std::optional<CalendarLineError> error;
  forEachLine(text, [&](int number, std::string_view line) {
    if (line.empty()) return true;
    // The numbers of the line in order; between them only a colon, the word week(en), a dash
    // or "t/m".
    std::vector<long> numbers;
    std::string rest;
    // Reduces the line to a shape that can be compared whole: a run of digits becomes '#', an en
    // dash becomes '-', blanks go and capitals become small. "2027: Week 30–32" gives "#:week#-#"
    // with the numbers 2027, 30 and 32.
    for (std::size_t i = 0; i < line.size();) {
      const char c = line[i];
      if (c >= '0' && c <= '9') {
        long n = 0;
        std::size_t digits = 0;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
          if (digits < 6) n = n * 10 + (line[i] - '0');
        }
        // Five digits at most are read as a number. A longer run is stored as -1, leading zeros
        // included, and the limit also keeps n from overflowing.
        numbers.push_back(digits < 6 ? n : -1);
        rest += '#';
        continue;
      }
      if (line.substr(i, kEnDash.size()) == kEnDash) {
        rest += '-';
        i += kEnDash.size();
        continue;
      }
      // Other characters are copied as they are, so that a stray one spoils the shape and the line
      // is refused.
      if (c != ' ' && c != '\t') rest += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
    }
    // The year, an optional colon and an optional "week(en)", then a range or (after the
    // word) one week.
    std::string_view shape = rest;
    const auto take = [&shape](std::string_view word) {
      if (shape.substr(0, word.size()) != word) return false;
      shape.remove_prefix(word.size());
      return true;
    };
    const bool year = take("#");
    take(":");
    const bool weekWord = take("weken") || take("week");
    // The shape holds one '#' for each number, so a match also proves that the indexes used below
    // exist. A single week needs the word: "2027: 31" is refused, "2027: week 31" is not.
    const bool range = year && (shape == "#-#" || shape == "#t/m#");
    const bool single = year && weekWord && shape == "#";
    BouwvakWeeks weeks;
    if (range) {
      weeks = {static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
               static_cast<int>(numbers[2])};
    } else if (single) {
      weeks = {static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
               static_cast<int>(numbers[1])};
    }
    if ((!range && !single) || !validBouwvakWeeks(weeks)) {
      error = lineError(Msg::bouwvakLineInvalid, number);
      return false;
    }
    byYear[weeks.year] = weeks;
    return true;
  });
  if (error) return *error;
  std::vector<BouwvakWeeks> out;
  for (const auto& [year, weeks] : byYear) out.push_back(weeks);
  return out;
}

std::string closingDayLines(const std::vector<ClosingDays>& days) {
  std::string out;
  for (const ClosingDays& d : days) {
    if (!out.empty()) out += '\n';
    out += formatDate(d.startDate);
    if (d.endDate != d.startDate) out += " t/m " + formatDate(d.endDate);
    out += ' ' + d.name;
  }
  return out;
}

// Entries keep the order of their lines, and overlapping or repeated ones are all kept.
std::variant<std::vector<ClosingDays>, CalendarLineError> parseClosingDayLines(
    std::string_view text) {
  std::vector<ClosingDays> out;
  std::optional<CalendarLineError> error;
  forEachLine(text, [&](int number, std::string_view line) {
    if (line.empty()) return true;
    const auto fail = [&] {
      error = lineError(Msg::closingLineInvalid, number);
      return false;
    };
    // The first word is the start; a range word and the end may follow; the rest names.
    auto [first, after] = firstWord(line);
    const auto start = parseTypedDate(first);
    if (!start) return fail();
    // Without a range word the entry is one day, and all the text after the date is its name.
    IsoDate end = *start;
    if (const auto rest = afterRangeWord(after)) {
      const auto [second, name] = firstWord(*rest);
      const auto last = parseTypedDate(second);
      if (!last) return fail();
      end = *last;
      after = name;
    }
    if (end < *start) return fail();
    out.push_back(ClosingDays{repair::closingDaysName(after), *start, end});
    return true;
  });
  if (error) return *error;
  return out;
}

}  // namespace bw
