#include "app/form_rules.h"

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
  choices.emplace_back(std::string(), std::string(msg(Msg::none)));
  const PhaseGroups groups = groupTasksByPhase(file);
  for (std::size_t i = 0; i < groups.phases.size(); ++i) {
    const std::string& phase = groups.phases[i]->name;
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

IsoDate newTaskEnd(IsoDate start) { return addDays(start, 4); }

std::string durationText(const std::string& startIso, const std::string& endIso,
                         const WorkCalendar& calendar) {
  const auto start = IsoDate::parse(startIso);
  const auto end = IsoDate::parse(endIso);
  if (!start || !end || *end < *start) return "—";
  return calendar.spanLabel(*start, *end, WorkCalendar::SpanWording::form);
}

namespace {

// A whole number typed in a field, within [low, high]; none for anything else.
std::optional<long long> wholeNumber(const std::string& text, double low, double high) {
  if (trimWhiteSpace(text).empty()) return std::nullopt;
  const double v = parseNumericText(text);
  if (!std::isfinite(v) || v != std::trunc(v) || v < low || v > high) return std::nullopt;
  return static_cast<long long>(v);
}

}  // namespace

std::optional<IsoDate> endForWorkingDays(const std::string& startIso, const std::string& count,
                                         const WorkCalendar& calendar) {
  const auto start = IsoDate::parse(startIso);
  const auto n = wholeNumber(count, 1, 9999);
  if (!start || !n) return std::nullopt;
  const IsoDate end = calendar.endAfterWorkingDays(*start, *n);
  if (end == IsoDate::kMax) return std::nullopt;
  return end;
}

std::string predecessorConflictText(const ProjectFile& file, const std::string& predecessorId,
                                    const std::string& lag, const std::string& startIso,
                                    const WorkCalendar& calendar) {
  const auto start = IsoDate::parse(startIso);
  if (!start || predecessorId.empty()) return {};
  const long long wait =
      trimWhiteSpace(lag).empty() ? 0 : wholeNumber(lag, kMinLag, kMaxLag).value_or(0);
  for (const Task& t : file.tasks) {
    if (t.id != predecessorId) continue;
    const WorkingDayTable days(calendar, std::min(t.endDate, *start), std::max(t.endDate, *start));
    const long long early = workingDaysEarly(days, t.endDate, static_cast<int>(wait), *start);
    return early > 0 ? startsEarlyText(early, t) : std::string();
  }
  return {};
}

std::optional<IsoDate> earliestStartAfter(const ProjectFile& file, const std::string& predecessorId,
                                          const std::string& lag, const WorkCalendar& calendar) {
  if (predecessorId.empty()) return std::nullopt;
  const auto wait = trimWhiteSpace(lag).empty() ? std::optional<long long>(0)
                                                : wholeNumber(lag, kMinLag, kMaxLag);
  if (!wait) return std::nullopt;
  for (const Task& t : file.tasks) {
    if (t.id != predecessorId) continue;
    const WorkingDayTable days(calendar, t.startDate, t.endDate);
    return earliestStart(days, t.endDate, static_cast<int>(*wait));
  }
  return std::nullopt;
}

double readScaleField(const std::string& text) {
  const double v = parseNumericText(text);
  if (v == 0) return 100;
  return boundedPrintScale(v);
}

int readPagesField(const std::string& text) {
  const double v = parseNumericText(text);
  if (v == 0) return printLimits::minPages;
  return boundedPagesWide(v, printLimits::minPages);
}

bool LogoImportGate::begin() {
  if (running_) return false;
  running_ = true;
  return true;
}

bool LogoImportGate::trySave() {
  if (!running_) return true;
  saveWhenDone_ = true;
  return false;
}

bool LogoImportGate::end(Ending ending) {
  running_ = false;
  const bool save = saveWhenDone_ && ending != Ending::refused;
  saveWhenDone_ = false;
  return save;
}

}  // namespace bw
