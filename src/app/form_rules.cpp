/*
 * Turns document data into the texts and lists that forms show, and typed text back into dates,
 * links and print numbers. The date and link functions parse their text first and give an empty
 * answer or a dash when it does not hold, so half-typed input is a normal case. The link functions
 * build on each other: the source list extends the predecessor list, and the rows leave out the
 * link that has its own field. Only the logo gate at the end keeps state between calls.
 */
#include "app/form_rules.h"

#include <algorithm>
#include <cmath>

#include "document/edits.h"
#include "document/file_format.h"
#include "document/messages.h"
#include "document/numbers.h"
#include "document/text.h"
#include "planning/network.h"

namespace bw {

Choices predecessorChoices(const ProjectFile& file, const std::optional<std::string>& taskId) {
  Choices choices;
  choices.reserve(file.tasks.size() + 1);
  // The empty stored text means no predecessor; formLinksStanding skips links with an empty
  // source.
  choices.emplace_back(std::string(), std::string(msg(Msg::none)));
  const PhaseGroups groups = groupTasksByPhase(file);
  for (std::size_t i = 0; i < groups.phases.size(); ++i) {
    const std::string& phase = groups.phases[i]->name;
    // A group ends where the next one starts, and the last at the end of the tasks: with starts 0
    // and 3 and five tasks, the groups are 0 to 2 and 3 to 4.
    const std::size_t end = i + 1 < groups.start.size() ? groups.start[i + 1] : groups.tasks.size();
    for (std::size_t k = groups.start[i]; k < end; ++k) {
      const Task& t = *groups.tasks[k];
      if (taskId && t.id == *taskId) continue;
      choices.emplace_back(t.id, phase + " — " + t.name);
    }
  }
  return choices;
}

IsoDate defaultItemDate(const ProjectInfo& project) {
  const IsoDate today = todayIso();
  return project.startDate <= today && today <= project.endDate ? today : project.startDate;
}

// Both end days count, so five days are four added: the 1st gives the 5th.
IsoDate newTaskEnd(IsoDate start) { return addDays(start, 4); }

std::string durationText(const std::string& startIso, const std::string& endIso,
                         const WorkCalendar& calendar) {
  const auto start = IsoDate::parse(startIso);
  const auto end = IsoDate::parse(endIso);
  if (!start || !end || *end < *start) return "—";
  return calendar.spanLabel(*start, *end, WorkCalendar::SpanWording::form);
}

std::optional<IsoDate> endForWorkingDays(const std::string& startIso, const std::string& count,
                                         const WorkCalendar& calendar) {
  const auto start = IsoDate::parse(startIso);
  const auto n = typedWholeNumber(count, 1, 9999);
  if (!start || !n) return std::nullopt;
  const IsoDate end = calendar.endAfterWorkingDays(*start, *n);
  // The calendar's largest date counts as no answer, so it never reaches the form as an end.
  if (end == IsoDate::kMax) return std::nullopt;
  return end;
}

TypedLinks formLinksStanding(const ProjectFile& file, const FormLinks& links,
                             const std::string& startIso, const std::string& endIso, bool milestone,
                             const WorkCalendar& calendar) {
  const auto start = IsoDate::parse(startIso);
  // A milestone's end text is ignored; its one date serves as both ends.
  const auto end = milestone ? start : IsoDate::parse(endIso);
  if (!start || !end || *end < *start) return {};
  TypedItem item{{*start, *end}, milestone, {}};
  bool wholeNumbers = true;
  const auto add = [&](const std::string& from, LinkType type, const std::string& lag) {
    if (from.empty()) return;
    // A blank lag means 0. An unreadable or out-of-range one also enters the link as 0, so the
    // link still takes part in the check, but it clears wholeNumbers.
    const auto wait = trimWhiteSpace(lag).empty() ? std::optional<long long>(0)
                                                  : typedWholeNumber(lag, kMinLag, kMaxLag);
    if (!wait) wholeNumbers = false;
    item.links.push_back(Dependency{{}, from, {}, static_cast<int>(wait.value_or(0)), type});
  };
  if (!milestone) add(links.predecessorId, LinkType::FS, links.lag);
  for (const LinkRow& row : links.rows) add(row.fromId, row.type, row.lag);
  TypedLinks out = typedLinks(file, calendar, item);
  if (!wholeNumbers) out.earliest.reset();
  return out;
}

Choices linkSourceChoices(const ProjectFile& file, const std::optional<std::string>& itemId) {
  Choices choices = predecessorChoices(file, itemId);
  choices.reserve(choices.size() + file.milestones.size());
  for (const Milestone& m : file.milestones) {
    if (itemId && m.id == *itemId) continue;
    choices.emplace_back(m.id, msgWith(Msg::milestoneChoice, {{"naam", m.name}}));
  }
  return choices;
}

Choices linkTypeChoices() {
  const auto name = [](LinkType type) {
    switch (type) {
      case LinkType::FS:
        return msg(Msg::linkTypeFSName);
      case LinkType::SS:
        return msg(Msg::linkTypeSSName);
      case LinkType::FF:
        return msg(Msg::linkTypeFFName);
      case LinkType::SF:
        return msg(Msg::linkTypeSFName);
    }
    return msg(Msg::linkTypeFSName);
  };
  return enumChoices(linkTypes, name);
}

std::vector<LinkRow> linkRowsOf(const ProjectFile& file, std::string_view itemId) {
  // A task's first predecessor: its first finish-to-start link from a task. A milestone has
  // all its links in the list.
  const bool task = std::any_of(file.tasks.begin(), file.tasks.end(),
                                [&](const Task& t) { return t.id == itemId; });
  const std::string first = task ? predecessorOf(file, itemId) : std::string();
  // With no first predecessor this starts true, so no link is skipped.
  bool firstSeen = first.empty();
  std::vector<LinkRow> rows;
  for (const Dependency& d : file.dependencies) {
    if (d.toTaskId != itemId) continue;
    // Only one link is left out: a second finish-to-start link from the same task still gets a
    // row, as does a link of another type from it.
    if (!firstSeen && d.fromTaskId == first && d.type == LinkType::FS) {
      firstSeen = true;
      continue;
    }
    rows.push_back(LinkRow{d.fromTaskId, d.type, std::to_string(d.lag)});
  }
  return rows;
}

double readScaleField(const std::string& text) {
  const double v = parseNumericText(text);
  // Zero is caught before the bounds are applied, so "0" gives 100 rather than the smallest scale
  // allowed.
  if (v == 0) return 100;
  return boundedPrintScale(v);
}

int readPagesField(const std::string& text) {
  const double v = parseNumericText(text);
  if (v == 0) return printLimits::minPages;
  return boundedPagesWide(v, printLimits::minPages);
}

bool LogoImportGate::begin() {
  // A refused second choice leaves the running read and any waiting save as they were.
  if (running_) return false;
  running_ = true;
  return true;
}

bool LogoImportGate::trySave() {
  if (!running_) return true;
  // Repeated save requests set the same flag, so they lead to one save when the read ends.
  saveWhenDone_ = true;
  return false;
}

bool LogoImportGate::end(Ending ending) {
  running_ = false;
  // The answer is taken before the flag is cleared; left set, it would trigger a save after the
  // next logo. A cancelled or unreadable choice still lets the waiting save go on.
  const bool save = saveWhenDone_ && ending != Ending::refused;
  saveWhenDone_ = false;
  return save;
}

}  // namespace bw
