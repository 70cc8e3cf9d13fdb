#include "planning/network.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>

#include "document/id_map.h"
#include "document/messages.h"

namespace bw {

namespace {
constexpr std::int64_t kMostTabledDays = 200'000;
}

// ---- the table ----

WorkingDayTable::WorkingDayTable(const WorkCalendar& calendar, IsoDate from, IsoDate to)
    : calendar_(calendar) {
  if (to < from || to.dayNumber() - from.dayNumber() > kMostTabledDays) return;
  // A margin on both sides: lags and pushes look a little past the plan.
  const std::int64_t margin = 3 * 366;
  first_ = IsoDate::fromDayNumber(
      std::max<std::int64_t>(IsoDate::kMin.dayNumber(), from.dayNumber() - margin));
  last_ = IsoDate::fromDayNumber(
      std::min<std::int64_t>(IsoDate::kMax.dayNumber(), to.dayNumber() + margin));
  const std::size_t count = static_cast<std::size_t>(last_.dayNumber() - first_.dayNumber() + 1);
  std::vector<bool> off(count, false);
  for (IsoDate d : calendar.weekdaysOff(first_, last_)) {
    off[static_cast<std::size_t>(d.dayNumber() - first_.dayNumber())] = true;
  }
  running_.resize(count);
  std::int32_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const IsoDate d = IsoDate::fromDayNumber(first_.dayNumber() + static_cast<std::int64_t>(i));
    if (!isWeekend(d) && !off[i]) ++total;
    running_[i] = total;
  }
  days_.reserve(static_cast<std::size_t>(total));
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t before = i == 0 ? 0 : running_[i - 1];
    if (running_[i] != before) days_.push_back(static_cast<std::int32_t>(i));
  }
  tabled_ = true;
}

IsoDate WorkingDayTable::nth(long long n) const {
  return IsoDate::fromDayNumber(first_.dayNumber() + days_[static_cast<std::size_t>(n - 1)]);
}

long long WorkingDayTable::upTo(IsoDate date) const {
  return running_[static_cast<std::size_t>(date.dayNumber() - first_.dayNumber())];
}

bool WorkingDayTable::isWorkingDay(IsoDate date) const {
  if (!covers(date)) return calendar_.isWorkingDay(date);
  return between(date, date) == 1;
}

long long WorkingDayTable::between(IsoDate from, IsoDate to) const {
  if (to < from) return 0;
  if (!covers(from) || !covers(to)) return calendar_.workingDaysBetween(from, to);
  return upTo(to) - (from == first_ ? 0 : upTo(addDays(from, -1)));
}

IsoDate WorkingDayTable::forward(IsoDate start, long long n) const {
  n = std::max(1LL, n);
  if (!covers(start)) return calendar_.endAfterWorkingDays(start, n);
  const long long want = (start == first_ ? 0 : upTo(addDays(start, -1))) + n;
  if (want > static_cast<long long>(days_.size())) return calendar_.endAfterWorkingDays(start, n);
  return nth(want);
}

IsoDate WorkingDayTable::back(IsoDate end, long long n) const {
  n = std::max(1LL, n);
  if (!covers(end)) return calendar_.workingDayBack(end, n);
  const long long want = upTo(end) - n + 1;
  if (want < 1) return calendar_.workingDayBack(end, n);
  return nth(want);
}

// ---- one link ----

IsoDate earliestStart(const WorkingDayTable& days, IsoDate predecessorEnd, int lag) {
  if (lag >= 0) {
    if (predecessorEnd == IsoDate::kMax) return IsoDate::kMax;
    return days.forward(addDays(predecessorEnd, 1), lag + 1LL);
  }
  return days.back(predecessorEnd, -static_cast<long long>(lag));
}

IsoDate latestEnd(const WorkingDayTable& days, IsoDate successorStart, int lag) {
  // The successor works from its first working day; the predecessor may end the day before
  // the day that would make that too early.
  const IsoDate works = days.forward(successorStart, 1);
  const IsoDate limit = lag >= 0
                            ? days.back(works, lag + 1LL)
                            : (works == IsoDate::kMax
                                   ? IsoDate::kMax
                                   : days.forward(addDays(works, 1), -static_cast<long long>(lag)));
  return limit == IsoDate::kMin ? limit : addDays(limit, -1);
}

long long workingDaysEarly(const WorkingDayTable& days, IsoDate predecessorEnd, int lag,
                           IsoDate successorStart) {
  const IsoDate earliest = earliestStart(days, predecessorEnd, lag);
  if (!(successorStart < earliest)) return 0;
  return days.between(successorStart, addDays(earliest, -1));
}

long long workingDaysSlack(const WorkingDayTable& days, IsoDate end, IsoDate latest) {
  if (end < latest) return days.between(addDays(end, 1), latest);
  if (latest < end) return -days.between(addDays(latest, 1), end);
  return 0;
}

DateSpan movedSpan(const WorkingDayTable& days, bool inWorkingDays, DateSpan span, IsoDate start) {
  const int length = daysBetween(span.start, span.end);
  if (inWorkingDays) {
    const long long working = days.between(span.start, span.end);
    if (working > 0) return {start, days.forward(start, working)};
  }
  return {start, addDays(start, length)};
}

// ---- the whole plan ----

namespace {

// The plan's dates, for the table.
std::pair<IsoDate, IsoDate> planRange(const ProjectFile& file) {
  IsoDate from = file.project.startDate, to = file.project.endDate;
  if (to < from) std::swap(from, to);
  for (const Task& t : file.tasks) {
    from = std::min(from, std::min(t.startDate, t.endDate));
    to = std::max(to, std::max(t.startDate, t.endDate));
  }
  return {from, to};
}

}  // namespace

DateSpan planDates(const ProjectFile& file) {
  auto [from, to] = planRange(file);
  for (const Milestone& m : file.milestones) {
    from = std::min(from, m.date);
    to = std::max(to, m.date);
  }
  return {from, to};
}

std::optional<PastPeriod> pastProjectPeriod(const ProjectFile& file) {
  PastPeriod past;
  const IsoDate end = file.project.endDate;
  past.last = end;
  for (const Task& t : file.tasks) {
    const IsoDate last = std::max(t.startDate, t.endDate);
    if (last <= end) continue;
    ++past.tasks;
    past.last = std::max(past.last, last);
  }
  for (const Milestone& m : file.milestones) {
    if (m.date <= end) continue;
    ++past.milestones;
    past.last = std::max(past.last, m.date);
  }
  if (past.tasks + past.milestones == 0) return std::nullopt;
  return past;
}

std::string pastPeriodText(const PastPeriod& past) {
  const std::size_t n = past.tasks + past.milestones;
  const Msg text = past.milestones > 0 ? (n == 1 ? Msg::pastPeriodItem : Msg::pastPeriodItems)
                                       : (n == 1 ? Msg::pastPeriodTask : Msg::pastPeriodTasks);
  return msgWith(text, {{"n", std::to_string(n)}, {"datum", formatDate(past.last)}});
}

std::string pastPeriodNotice(const PastPeriod& past, IsoDate periodEnd) {
  return msgWith(Msg::pastPeriodNotice,
                 {{"zin", pastPeriodText(past)}, {"einde", formatDate(periodEnd)}});
}

// ---- the index ----

bool PlanIndex::unchanged(const ProjectFile& file) const {
  if (!built_) return false;
  // Only the records either copy holds alone can differ; for those the ids and the links' tasks
  // are compared. A list that gained or lost records is never unchanged.
  bool same = true;
  const auto sameTasks = [&](std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end && same; ++i) same = file.tasks[i].id == tasks_[i].id;
  };
  const auto sameLinks = [&](std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end && same; ++i) {
      const Dependency& a = file.dependencies[i];
      const Dependency& b = dependencies_[i];
      same = a.fromTaskId == b.fromTaskId && a.toTaskId == b.toTaskId;
    }
  };
  return file.tasks.forEachUnsharedRun(tasks_, sameTasks) && same &&
         file.dependencies.forEachUnsharedRun(dependencies_, sameLinks) && same;
}

bool PlanIndex::follow(const ProjectFile& file) {
  const bool found = !unchanged(file);
  if (!found) {
    tasks_ = file.tasks;
    dependencies_ = file.dependencies;
    return false;
  }
  // Tasks only added after the ones it knows (a new task, a paste): their places and ids stand,
  // and only the new ones go into the table. The table looks at the ids in `ids_`, so they may
  // not move: without room for the new ones it is made anew, with room to spare.
  std::size_t known = 0;
  if (built_ && file.tasks.size() >= ids_.size() && file.tasks.size() <= ids_.capacity()) {
    auto it = file.tasks.begin();
    while (known < ids_.size() && it->id == ids_[known]) {
      ++known;
      ++it;
    }
  }
  tasks_ = file.tasks;
  dependencies_ = file.dependencies;
  built_ = true;
  if (known != ids_.size() || ids_.empty()) {
    places_.clear();
    ids_.clear();
    ids_.reserve(file.tasks.size() + file.tasks.size() / 8 + 16);
    known = 0;
  }
  for (auto it = file.tasks.begin() + static_cast<std::ptrdiff_t>(known); it != file.tasks.end();
       ++it) {
    ids_.push_back(it->id);
  }
  places_.reserve(ids_.size());
  for (std::size_t i = known; i < ids_.size(); ++i) places_.try_emplace(ids_[i], i);
  const auto placeOf = [&](const std::string& id) {
    const auto at = places_.find(id);
    return at == places_.end() ? none : static_cast<std::uint32_t>(at->second);
  };
  ends_.clear();
  ends_.reserve(file.dependencies.size());
  outStart_.assign(file.tasks.size() + 1, 0);
  for (const Dependency& d : file.dependencies) {
    Ends e{placeOf(d.fromTaskId), placeOf(d.toTaskId)};
    if (e.from == none || e.to == none) e = {};
    ends_.push_back(e);
    if (e.from != none) ++outStart_[e.from + 1];
  }
  for (std::size_t t = 1; t < outStart_.size(); ++t) outStart_[t] += outStart_[t - 1];
  outLinks_.assign(outStart_.back(), 0);
  std::vector<std::uint32_t> fill(outStart_.begin(), outStart_.end() - 1);
  for (std::uint32_t l = 0; l < ends_.size(); ++l) {
    if (ends_[l].from != none) outLinks_[fill[ends_[l].from]++] = l;
  }
  return true;
}

std::optional<std::size_t> PlanIndex::placeOf(std::string_view taskId) const {
  const auto at = places_.find(taskId);
  if (at == places_.end()) return std::nullopt;
  return at->second;
}

// ---- the whole plan ----

PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar) {
  return analysePlan(file, calendar, PlanIndex(file));
}

PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar,
                         const PlanIndex& index) {
  // An index made for another version of the plan is not trusted with its places.
  if (!index.fits(file)) return analysePlan(file, calendar);
  // The tasks' dates, read once (the records lie apart in memory), and the plan's span.
  IsoDate from = std::min(file.project.startDate, file.project.endDate);
  IsoDate to = std::max(file.project.startDate, file.project.endDate);
  std::vector<DateSpan> spans;
  spans.reserve(file.tasks.size());
  for (const Task& t : file.tasks) {
    spans.push_back({t.startDate, t.endDate});
    from = std::min({from, t.startDate, t.endDate});
    to = std::max({to, t.startDate, t.endDate});
  }
  const WorkingDayTable days(calendar, from, to);

  PlanAnalysis out;
  out.tasks.resize(spans.size());
  std::vector<IsoDate> latest(spans.size(), file.project.endDate);
  std::vector<bool> hasSuccessor(spans.size(), false);
  out.linkEarly.reserve(file.dependencies.size());
  std::size_t l = 0;
  for (const Dependency& d : file.dependencies) {
    const PlanIndex::Ends e = index.ends()[l++];
    if (e.from == PlanIndex::none || e.from == e.to) {
      out.linkEarly.push_back(0);
      continue;
    }
    const DateSpan& pred = spans[e.from];
    const DateSpan& succ = spans[e.to];
    const long long early = workingDaysEarly(days, pred.end, d.lag, succ.start);
    out.linkEarly.push_back(early);
    if (early > 0) ++out.conflicts;
    TaskPlanning& s = out.tasks[e.to];
    s.early = std::max(s.early, early);
    const IsoDate limit = latestEnd(days, succ.start, d.lag);
    if (!hasSuccessor[e.from] || limit < latest[e.from]) latest[e.from] = limit;
    hasSuccessor[e.from] = true;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    TaskPlanning& p = out.tasks[i];
    p.workingDays = days.between(spans[i].start, spans[i].end);
    p.slack = workingDaysSlack(days, spans[i].end, latest[i]);
    p.critical = p.slack <= 0;
  }
  return out;
}

Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar,
                    const std::vector<std::string>& changed) {
  return pushSuccessors(file, calendar, PlanIndex(file), changed);
}

Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar, const PlanIndex& index,
                    const std::vector<std::string>& changed) {
  if (!index.fits(file)) return pushSuccessors(file, calendar, changed);
  Push out;
  // The links out of a task: (successor, lag), skipping links to itself.
  const auto forEachNext = [&](std::size_t t, auto f) {
    const auto [first, last] = index.linksFrom(t);
    for (const std::uint32_t* l = first; l != last; ++l) {
      const std::uint32_t s = index.ends()[*l].to;
      if (s != t) f(static_cast<std::size_t>(s), file.dependencies[*l].lag);
    }
  };
  // The tasks the push reaches, and how many links into each come from within them.
  std::vector<std::size_t> reached;
  std::unordered_map<std::size_t, int> incoming;
  std::deque<std::size_t> queue;
  for (const std::string& id : changed) {
    if (const auto at = index.placeOf(id); at && !incoming.contains(*at)) {
      incoming.emplace(*at, 0);
      queue.push_back(*at);
    }
  }
  while (!queue.empty()) {
    const std::size_t t = queue.front();
    queue.pop_front();
    reached.push_back(t);
    forEachNext(t, [&](std::size_t s, int) {
      if (incoming.try_emplace(s, 0).second) queue.push_back(s);
      ++incoming[s];
    });
  }
  // In link order (each task after all its predecessors within the push); what is left over
  // lies on a cycle or after one.
  std::unordered_map<std::size_t, DateSpan> spans;
  const auto spanOf = [&](std::size_t t) {
    const auto it = spans.find(t);
    if (it != spans.end()) return it->second;
    const Task& task = file.tasks[t];
    return DateSpan{task.startDate, task.endDate};
  };
  std::vector<std::size_t> order;
  for (std::size_t t : reached) {
    if (incoming[t] == 0) queue.push_back(t);
  }
  while (!queue.empty()) {
    const std::size_t t = queue.front();
    queue.pop_front();
    order.push_back(t);
    forEachNext(t, [&](std::size_t s, int) {
      if (--incoming[s] == 0) queue.push_back(s);
    });
  }
  if (order.size() < reached.size()) {
    for (std::size_t t : reached) {
      if (incoming[t] > 0) out.cycle.push_back(file.tasks[t].name);
    }
    return out;
  }
  const auto [from, to] = planRange(file);
  const WorkingDayTable days(calendar, from, to);
  const bool inWorkingDays = calendar.settings().durationInWorkingDays;
  for (std::size_t t : order) {
    const DateSpan span = spanOf(t);
    forEachNext(t, [&](std::size_t s, int lag) {
      const DateSpan now = spanOf(s);
      if (workingDaysEarly(days, span.end, lag, now.start) == 0) return;
      spans[s] = movedSpan(days, inWorkingDays, now, earliestStart(days, span.end, lag));
    });
  }
  for (std::size_t t : order) {
    if (const auto it = spans.find(t); it != spans.end()) {
      out.moved.emplace_back(t, it->second);
      // Dates end on 31-12-9999: a push that reaches it would pile tasks on that day.
      if (it->second.end >= IsoDate::kMax) out.beyondCalendar = true;
    }
  }
  return out;
}

std::optional<Shift> shiftTask(const ProjectFile& file, std::string_view taskId, long long n) {
  const WorkCalendar calendar(file.project.calendar);
  std::optional<std::size_t> place;
  std::size_t i = 0;
  for (const Task& t : file.tasks) {
    if (t.id == taskId) {
      place = i;
      break;
    }
    ++i;
  }
  if (!place) return std::nullopt;
  const Task& task = file.tasks[*place];
  const auto [from, to] = planRange(file);
  const WorkingDayTable days(calendar, from, to);
  // The day it works first, moved by n working days.
  const IsoDate works = days.forward(task.startDate, 1);
  const IsoDate start = n > 0   ? days.forward(addDays(works, 1), n)
                        : n < 0 ? days.back(addDays(works, -1), -n)
                                : task.startDate;
  const DateSpan span = movedSpan(days, file.project.calendar.durationInWorkingDays,
                                  {task.startDate, task.endDate}, start);
  Shift out{file, {}};
  Task& moved = out.file.tasks.edit(*place);
  moved.startDate = span.start;
  moved.endDate = span.end;
  if (span.end >= IsoDate::kMax && span.end != task.endDate) out.push.beyondCalendar = true;
  if (file.project.calendar.successorsFollow && task.endDate < span.end) {
    out.push = pushSuccessors(out.file, calendar, {std::string(taskId)});
    for (const auto& [at, s] : out.push.moved) {
      Task& t = out.file.tasks.edit(at);
      t.startDate = s.start;
      t.endDate = s.end;
    }
  }
  return out;
}

std::string pushBeyondCalendarMessage() {
  return std::string(msg(Msg::pushBeyondCalendar));
}

std::string cycleMessage(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return msgWith(Msg::pushCycle, {{"taken", list}});
}

// ---- texts ----

std::string conflictCountText(std::size_t conflicts) {
  if (conflicts == 0) return {};
  if (conflicts == 1) return std::string(msg(Msg::linkConflict));
  return msgWith(Msg::linkConflicts, {{"n", std::to_string(conflicts)}});
}

std::string startsEarlyText(long long workingDays, const Task& predecessor) {
  const std::string date =
      std::string(weekdayAbbrev(predecessor.endDate)) + " " + formatDate(predecessor.endDate);
  if (workingDays == 1) {
    return msgWith(Msg::startsEarlyOne, {{"naam", predecessor.name}, {"datum", date}});
  }
  return msgWith(Msg::startsEarly,
                 {{"n", std::to_string(workingDays)}, {"naam", predecessor.name}, {"datum", date}});
}

std::string lagText(int lag) {
  if (lag == 0) return {};
  return (lag > 0 ? "+" : "") + std::to_string(lag) + " wd";
}

std::string slackText(long long slack) {
  return msgWith(Msg::slackLabel, {{"n", std::to_string(slack)}});
}

std::string noWorkingDaysText(const WorkCalendar& calendar, IsoDate start, IsoDate end) {
  if (end < start || calendar.workingDaysBetween(start, end) > 0) return {};
  // Named by the first day off that has a name (a weekend has none of its own).
  std::string name;
  for (IsoDate d = start; !(end < d) && name.empty(); d = addDays(d, 1)) {
    name = calendar.dayOffName(d);
    if (daysBetween(start, d) > 400) break;
  }
  if (name.empty()) name = std::string(msg(Msg::inTheWeekend));
  if (name == msg(Msg::bouwvak)) name = std::string(msg(Msg::inTheBouwvak));
  return msgWith(Msg::noWorkingDays, {{"naam", name}});
}

std::string successorsMovingText(std::size_t count) {
  if (count == 0) return {};
  if (count == 1) return std::string(msg(Msg::successorMoving));
  return msgWith(Msg::successorsMoving, {{"n", std::to_string(count)}});
}

}  // namespace bw
