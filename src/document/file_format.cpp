/*
 * Writes a project as indented JSON text, appending to one string. Small helpers each add a whole
 * member line and end it with a comma unless told it is the last, so the callers must know
 * beforehand what still follows. Values are bounded, and records without a usable name dropped, on
 * the way out; the document itself is not changed. The order of the sections matters: the phase
 * ids gathered first settle each task's phase, and the task and milestone ids settle which links
 * are written.
 */
#include "document/file_format.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "document/messages.h"
#include "document/numbers.h"
#include "document/repair_rules.h"
#include "document/text.h"

namespace bw {
namespace {

// ---- writer ----

// Members are written with their indentation, quoted name, colon and space in one piece.
void appendStringMember(std::string& out, std::string_view prefix, std::string_view value,
                        bool last = false) {
  // The prefix goes out as it is, so it must already be valid JSON; only the value is escaped.
  out += prefix;
  appendJsonString(out, value);
  out += last ? "\n" : ",\n";
}

void appendDateMember(std::string& out, std::string_view prefix, IsoDate value, bool last = false) {
  out += prefix;
  // Two quotes around the ten characters of a date: writeTo has to fill exactly buf[1] to buf[10].
  // The length is passed to append, so no terminator is needed.
  char buf[12];
  buf[0] = '"';
  value.writeTo(buf + 1);
  buf[11] = '"';
  out.append(buf, 12);
  out += last ? "\n" : ",\n";
}

void appendNumberMember(std::string& out, std::string_view prefix, double value, bool last = false) {
  out += prefix;
  appendNumber(out, value);
  out += last ? "\n" : ",\n";
}

void appendBoolMember(std::string& out, std::string_view prefix, bool value, bool last = false) {
  out += prefix;
  out += value ? "true" : "false";
  out += last ? "\n" : ",\n";
}

// JSON has no notation for NaN or infinity.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

// The calendar object as the project member holds it, from its "{" to its "}".
void appendCalendar(std::string& out, const WorkCalendarSettings& c) {
  out += "{\n";
  appendStringMember(out, "      \"region\": ", toText(c.region));
  appendStringMember(out, "      \"liberationDay\": ", toText(c.holidays.liberationDay));
  appendBoolMember(out, "      \"goodFriday\": ", c.holidays.goodFriday);
  // Written only when set, as successorsFollow is below; an absent member stands for false, while
  // goodFriday is written either way.
  if (c.holidays.fridayAfterAscension) {
    appendBoolMember(out, "      \"fridayAfterAscension\": ", true);
  }
  appendBoolMember(out, "      \"durationInWorkingDays\": ", c.durationInWorkingDays);
  if (c.successorsFollow) appendBoolMember(out, "      \"successorsFollow\": ", true);
  // The valid weeks are gathered first, because both the empty form and the comma after each
  // object depend on how many remain.
  std::vector<const BouwvakWeeks*> weeks;
  for (const BouwvakWeeks& w : c.bouwvak) {
    if (validBouwvakWeeks(w)) weeks.push_back(&w);
  }
  if (weeks.empty()) {
    out += "      \"bouwvak\": [],\n";
  } else {
    out += "      \"bouwvak\": [\n";
    for (std::size_t i = 0; i < weeks.size(); ++i) {
      out += "        {\n";
      appendNumberMember(out, "          \"year\": ", weeks[i]->year);
      appendNumberMember(out, "          \"fromWeek\": ", weeks[i]->fromWeek);
      appendNumberMember(out, "          \"toWeek\": ", weeks[i]->toWeek, true);
      out += i + 1 < weeks.size() ? "        },\n" : "        }\n";
    }
    out += "      ],\n";
  }
  // Beyond the cap the ranges at the end of the list are left out.
  const std::size_t closing = std::min(c.closingDays.size(), repair::kMaxClosingRanges);
  if (closing == 0) {
    out += "      \"closingDays\": []\n";
  } else {
    out += "      \"closingDays\": [\n";
    for (std::size_t i = 0; i < closing; ++i) {
      const ClosingDays& d = c.closingDays[i];
      out += "        {\n";
      appendStringMember(out, "          \"name\": ", repair::closingDaysName(d.name));
      appendDateMember(out, "          \"startDate\": ", d.startDate);
      appendDateMember(out, "          \"endDate\": ", repair::endNotBefore(d.startDate, d.endDate),
                       true);
      out += i + 1 < closing ? "        },\n" : "        }\n";
    }
    out += "      ]\n";
  }
  // No newline after the brace: the caller adds a comma or a line end, depending on what follows.
  out += "    }";
}

// Hours that are missing, not finite, negative or above kMaxHours give ok = false, and the caller
// then writes null. They are not clamped to the nearest bound, as the term's numbers are.
double boundedHours(std::optional<double> hours, bool& ok) {
  ok = hours && std::isfinite(*hours) && *hours >= 0 && *hours <= contractLimits::kMaxHours;
  return ok ? *hours : 0;
}

// The contract object as the project member holds it, from its "{" to its "}".
void appendContract(std::string& out, const ContractTerm& c) {
  using namespace contractLimits;
  out += "{\n";
  appendDateMember(out, "      \"start\": ", c.start);
  appendStringMember(out, "      \"kind\": ", toText(c.kind));
  // Just one of `date` and `value` is written, by the kind of term.
  if (c.kind == TermKind::date) {
    appendDateMember(out, "      \"date\": ", c.date);
  } else {
    // A value of 0, the field's default, is written as 1.
    appendNumberMember(out, "      \"value\": ", std::clamp(c.value, 1, kMaxTermValue));
  }
  appendNumberMember(out, "      \"extension\": ", std::clamp(c.extension, 0, kMaxTermValue));
  // The finite test comes first because std::clamp lets NaN through; an infinite amount also gets
  // the default and not the maximum.
  const double penalty = std::isfinite(c.penaltyPerDay)
                             ? std::clamp(c.penaltyPerDay, 0.0, kMaxPenalty)
                             : kDefaultPenalty;
  appendNumberMember(out, "      \"penaltyPerDay\": ", penalty);
  appendStringMember(out, "      \"client\": ", cutAtCharacter(c.client, contractLimits::kMaxText));
  appendStringMember(
      out, "      \"reference\": ", cutAtCharacter(c.reference, contractLimits::kMaxText));
  const std::size_t count = std::min(c.register_.size(), kMaxRegisterEntries);
  if (count == 0) {
    out += "      \"register\": []\n";
  } else {
    // In date order, as the reader keeps them.
    std::vector<const UnworkableDay*> entries;
    // All entries are sorted before the first `count` are written, so beyond the cap it is the
    // latest dates that are left out, wherever they stood in the register.
    entries.reserve(c.register_.size());
    for (const UnworkableDay& e : c.register_) entries.push_back(&e);
    // The sort must be stable: evaluateTerm counts the first entry of a day and ignores the
    // others, so entries of one date have to keep their order. Sorting pointers leaves the
    // contract's own register as it was.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const UnworkableDay* a, const UnworkableDay* b) { return a->date < b->date; });
    out += "      \"register\": [\n";
    for (std::size_t i = 0; i < count; ++i) {
      const UnworkableDay& e = *entries[i];
      out += "        {\n";
      appendDateMember(out, "          \"date\": ", e.date);
      appendStringMember(out, "          \"part\": ", toText(e.part));
      appendStringMember(out, "          \"cause\": ", toText(e.cause));
      bool hoursOk = false;
      const double hours = boundedHours(e.hours, hoursOk);
      if (hoursOk) {
        appendNumberMember(out, "          \"hours\": ", hours);
      } else {
        // The member stays present without usable hours, so each entry has the same members.
        out += "          \"hours\": null,\n";
      }
      appendStringMember(out, "          \"status\": ", toText(e.status));
      appendStringMember(
          out, "          \"remark\": ", cutAtCharacter(e.remark, contractLimits::kMaxText), true);
      out += i + 1 < count ? "        },\n" : "        }\n";
    }
    out += "      ]\n";
  }
  out += "    }";
}

// The basisplanning as the project member holds it, from its "{" to its "}": one line per
// record, keyed by its id.
void appendBaseline(std::string& out, const Baseline& baseline) {
  out += "{\n";
  appendStringMember(out, "      \"taken\": ", baseline.taken());
  if (baseline.entries().empty()) {
    out += "      \"dates\": {}\n    }";
    return;
  }
  out += "      \"dates\": {\n";
  const auto& entries = baseline.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [id, dates] = entries[i];
    out += "        ";
    // The id is a key here, but it is text like any other and needs the same escaping; the dates
    // below need none.
    appendJsonString(out, id);
    out += ": {\"start\": \"";
    out += dates.start.text();
    out += "\", \"end\": \"";
    // An end before the start is written as the start: 10 May to 8 May becomes 10 May to 10 May.
    out += std::max(dates.start, dates.end).text();
    out += i + 1 < entries.size() ? "\"},\n" : "\"}\n";
  }
  out += "      }\n    }";
}

}  // namespace

// Gives the same text as the project's contract member, with the indentation it has there and no
// line end.
std::string serializeContract(const ContractTerm& contract) {
  std::string out;
  appendContract(out, contract);
  return out;
}

// Falls back to 100 when the number is not finite; any other value is brought within the limits.
double boundedPrintScale(double percent) {
  if (!std::isfinite(percent)) return 100;
  return std::clamp(percent, printLimits::minScale, printLimits::maxScale);
}

int boundedPagesWide(double pages, int fallback) {
  if (!std::isfinite(pages)) return fallback;
  // Clamped while still a double: converting NaN or a number outside int's range to int is
  // undefined, so both the test above and the clamp must come before the cast.
  return static_cast<int>(std::clamp(roundHalfUp(pages), double{printLimits::minPages},
                                     double{printLimits::maxPages}));
}

PrintSettings normalizePrintSettings(const PrintSettings& in) {
  PrintSettings s = in;
  // Rounded before it is bounded, so the limits have the last word.
  s.customScale = boundedPrintScale(roundHalfUp(in.customScale));
  s.horizontalPages = boundedPagesWide(in.horizontalPages);
  return s;
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Runs are copied in one piece when a character needs an escape. For a"b the quote at 1 sends
  // out "a", sets run to 2 and adds its escape; the append after the loop sends out "b".
  std::size_t run = 0;  // start of the current run of characters that stand as themselves
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As unsigned, bytes from 0x80 up pass the test below and are copied unchanged; as a signed
    // char they would be negative and be taken for control characters.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0x0f];
    }
  }
  // The rest after the last escape, or the whole text when nothing was escaped; it may be empty.
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

std::string serializeWorkCalendar(const WorkCalendarSettings& calendar) {
  std::string out;
  appendCalendar(out, calendar);
  return out;
}

std::string serializeProject(const ProjectFile& file) {
  // The repair rules are applied while writing, so a valid document is written straight from
  // its records without an intermediate copy.
  std::string out;
  // An estimate that saves reallocations; the text may grow past it.
  out.reserve(1024 + file.project.logo.size() + file.project.description.size() +
              file.phases.size() * 120 + file.tasks.size() * 330 + file.milestones.size() * 140 +
              file.dependencies.size() * 120);
  out += "{\n  \"version\": 1,\n  \"project\": {\n";
  const ProjectInfo& info = file.project;
  appendStringMember(out, "    \"name\": ", info.name);
  appendStringMember(out, "    \"company\": ", info.company);
  appendStringMember(out, "    \"projectNumber\": ", info.projectNumber);
  appendStringMember(out, "    \"address\": ", info.address);
  appendStringMember(out, "    \"description\": ", info.description);
  appendDateMember(out, "    \"startDate\": ", info.startDate);
  appendDateMember(out, "    \"endDate\": ", repair::endNotBefore(info.startDate, info.endDate));
  // A document without a calendar of its own is written as it always was; so is one without a
  // contract term, a peildatum or a basisplanning.
  const bool ownCalendar = !info.calendar.isDefault();
  const bool contract = info.contract.has_value();
  const bool statusDate = info.statusDate.has_value();
  const bool baseline = info.baseline.has_value();
  // Each optional member ends with a comma only if a later one is present. With just a contract
  // and a basisplanning, the logo and the contract get one and the basisplanning does not. A new
  // member here must be added to all these conditions.
  appendStringMember(out, "    \"logo\": ", info.logo.view(),
                     !ownCalendar && !contract && !statusDate && !baseline);
  if (ownCalendar) {
    out += "    \"calendar\": ";
    appendCalendar(out, info.calendar);
    out += contract || statusDate || baseline ? ",\n" : "\n";
  }
  if (contract) {
    out += "    \"contract\": ";
    appendContract(out, *info.contract);
    out += statusDate || baseline ? ",\n" : "\n";
  }
  if (statusDate) appendDateMember(out, "    \"statusDate\": ", *info.statusDate, !baseline);
  if (baseline) {
    out += "    \"baseline\": ";
    appendBaseline(out, *info.baseline);
    out += '\n';
  }
  out += "  },\n";

  // Phases: unnamed ones are dropped, names trimmed; a document without phases gets one.
  std::vector<Phase> added;  // phases that need a changed field (rare)
  // At most one copy per phase and the general phase are added, so this room is enough and the
  // vector does not reallocate. `phases`, phaseIds and firstPhaseId all refer to what it holds.
  added.reserve(file.phases.size() + 1);  // pointers into it must stay valid
  std::vector<const Phase*> phases;
  phases.reserve(file.phases.size());
  for (const Phase& p : file.phases) {
    const std::string_view name = repair::keptName(p.name);
    if (name.empty()) continue;
    // The name kept is the trimmed one, so a different length shows that something was cut off. A
    // phase without an id gets its new one here, once, so that the phase list and the tasks use
    // the same id.
    if (name.size() != p.name.size() || p.id.empty() || !std::isfinite(p.order)) {
      added.push_back(Phase{p.id.empty() ? newId() : p.id, std::string(name), finiteOr0(p.order),
                            p.collapsed});
      phases.push_back(&added.back());
    } else {
      phases.push_back(&p);
    }
  }
  if (phases.empty()) {
    added.push_back(repair::generalPhase());
    phases.push_back(&added.back());
  }
  std::unordered_set<std::string_view> phaseIds;
  phaseIds.reserve(phases.size());
  for (const Phase* p : phases) phaseIds.insert(p->id);
  // Handed to knownPhaseOr for each task as the phase to fall back on; `phases` has at least one
  // element by now.
  const std::string& firstPhaseId = phases.front()->id;

  out += "  \"phases\": [\n";
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const Phase& p = *phases[i];
    out += "    {\n";
    appendStringMember(out, "      \"id\": ", p.id);
    appendStringMember(out, "      \"name\": ", p.name);
    appendNumberMember(out, "      \"order\": ", p.order);
    appendBoolMember(out, "      \"collapsed\": ", p.collapsed, true);
    out += i + 1 < phases.size() ? "    },\n" : "    }\n";
  }
  out += "  ],\n";

  std::unordered_set<std::string_view> taskIds;
  taskIds.reserve(file.tasks.size());
  if (file.tasks.empty()) {
    out += "  \"tasks\": [],\n";
  } else {
    out += "  \"tasks\": [\n";
    for (std::size_t i = 0; i < file.tasks.size(); ++i) {
      const Task& t = file.tasks[i];
      out += "    {\n";
      if (t.id.empty()) {
        // This id exists only in the text. It is not put in taskIds, which holds views: a view of
        // this temporary would dangle after the call.
        appendStringMember(out, "      \"id\": ", newId());
      } else {
        appendStringMember(out, "      \"id\": ", t.id);
        taskIds.insert(t.id);
      }
      appendStringMember(out, "      \"phaseId\": ", repair::knownPhaseOr(t.phaseId, phaseIds, firstPhaseId));
      appendStringMember(out, "      \"name\": ", t.name);
      appendDateMember(out, "      \"startDate\": ", t.startDate);
      appendDateMember(out, "      \"endDate\": ", repair::endNotBefore(t.startDate, t.endDate));
      appendNumberMember(out, "      \"progress\": ", repair::progressInRange(t.progress));
      appendStringMember(out, "      \"status\": ", toText(t.status));
      appendStringMember(out, "      \"priority\": ", toText(t.priority));
      appendStringMember(out, "      \"notes\": ", t.notes);
      appendNumberMember(out, "      \"order\": ", finiteOr0(t.order), true);
      out += i + 1 < file.tasks.size() ? "    },\n" : "    }\n";
    }
    out += "  ],\n";
  }

  std::vector<const Milestone*> milestones;
  milestones.reserve(file.milestones.size());
  for (const Milestone& m : file.milestones) {
    // An unnamed milestone is dropped here and its id is therefore missing from milestoneIds, so
    // it is not offered as a known end for a link.
    if (!repair::keptName(m.name).empty()) milestones.push_back(&m);
  }
  if (milestones.empty()) {
    out += "  \"milestones\": [],\n";
  } else {
    out += "  \"milestones\": [\n";
    for (std::size_t i = 0; i < milestones.size(); ++i) {
      const Milestone& m = *milestones[i];
      out += "    {\n";
      appendStringMember(out, "      \"id\": ", m.id.empty() ? newId() : m.id);
      // The trimmed name is written straight from the view; unlike a phase, a milestone needs no
      // changed copy, since nothing later refers to it.
      appendStringMember(out, "      \"name\": ", repair::keptName(m.name));
      appendDateMember(out, "      \"date\": ", m.date);
      appendStringMember(out, "      \"notes\": ", m.notes, true);
      out += i + 1 < milestones.size() ? "    },\n" : "    }\n";
    }
    out += "  ],\n";
  }

  std::unordered_set<std::string_view> milestoneIds;
  milestoneIds.reserve(milestones.size());
  for (const Milestone* m : milestones) {
    if (!m->id.empty()) milestoneIds.insert(m->id);
  }
  // Must come after the tasks and milestones, whose ids it needs. It returns positions in
  // file.dependencies, in two lists: one for `dependencies` and one for `links`.
  const repair::WrittenLinks written =
      repair::writtenLinks(file.dependencies, taskIds, milestoneIds);
  const std::vector<std::size_t>& kept = written.dependencies;
  if (kept.empty()) {
    out += "  \"dependencies\": [],\n";
  } else {
    out += "  \"dependencies\": [\n";
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const Dependency& d = file.dependencies[kept[i]];
      out += "    {\n";
      appendStringMember(out, "      \"id\": ", d.id.empty() ? newId() : d.id);
      appendStringMember(out, "      \"fromTaskId\": ", d.fromTaskId);
      // Clamped before the test for 0, as the written lag decides whether toTaskId is the last
      // member. A lag of 0 is left out; with a lag of 3, if the limits allow it, toTaskId gets a
      // comma and a lag line follows.
      const int lag = std::clamp(d.lag, kMinLag, kMaxLag);
      appendStringMember(out, "      \"toTaskId\": ", d.toTaskId, lag == 0);
      if (lag != 0) appendNumberMember(out, "      \"lag\": ", lag, true);
      out += i + 1 < kept.size() ? "    },\n" : "    }\n";
    }
    out += "  ],\n";
  }
  // Links the list above cannot hold, only when there are any.
  if (!written.links.empty()) {
    out += "  \"links\": [\n";
    for (std::size_t i = 0; i < written.links.size(); ++i) {
      const Dependency& d = file.dependencies[written.links[i]];
      out += "    {\n";
      appendStringMember(out, "      \"id\": ", d.id.empty() ? newId() : d.id);
      appendStringMember(out, "      \"fromId\": ", d.fromTaskId);
      appendStringMember(out, "      \"toId\": ", d.toTaskId);
      const int lag = std::clamp(d.lag, kMinLag, kMaxLag);
      // The type is written in this list only; entries of `dependencies` carry none. It is the
      // last member when the lag is 0.
      appendStringMember(out, "      \"type\": ", toText(d.type), lag == 0);
      if (lag != 0) appendNumberMember(out, "      \"lag\": ", lag, true);
      out += i + 1 < written.links.size() ? "    },\n" : "    }\n";
    }
    out += "  ],\n";
  }

  // A bounded copy, so the settings in the document keep the values they had.
  const PrintSettings s = normalizePrintSettings(file.print);
  out += "  \"print\": {\n";
  appendStringMember(out, "    \"paperSize\": ", toText(s.paperSize));
  appendStringMember(out, "    \"orientation\": ", toText(s.orientation));
  appendStringMember(out, "    \"fitMode\": ", toText(s.fitMode));
  appendStringMember(out, "    \"margins\": ", toText(s.margins));
  appendStringMember(out, "    \"multiPage\": ", toText(s.multiPage));
  appendNumberMember(out, "    \"customScale\": ", s.customScale);
  appendBoolMember(out, "    \"fullPage\": ", s.fullPage);
  appendNumberMember(out, "    \"horizontalPages\": ", s.horizontalPages, true);
  out += "  }\n}\n";
  return out;
}

}  // namespace bw
