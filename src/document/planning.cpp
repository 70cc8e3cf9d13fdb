/*
 * Works out working-day arithmetic for a plan and uses it to judge links and move tasks. A table
 * of running working-day counts answers the date questions, and dates outside it go to the
 * calendar itself. The link rules (earliest start, latest end, days early, slack) stand on that
 * table. The analysis applies them to the dates as planned, while the push walks the links from
 * changed tasks and moves successors that start too early. Shifting one task edits a copy of the
 * file and, when the calendar settings ask for it, runs the push on that copy.
 */
#include "document/planning.h"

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
  // A reversed or overlong range leaves running_ empty, so upTo must not be reached without a
  // covers check first.
  if (to < from || to.dayNumber() - from.dayNumber() > kMostTabledDays) return;
  // A margin on both sides: lags and pushes look a little past the plan.
  const std::int64_t margin = 3 * 366;
  // Both ends are held within the dates IsoDate can carry, so the margin may be shorter near its
  // limits.
  first_ = IsoDate::fromDayNumber(std::max<std::int64_t>(IsoDate::kMin.dayNumber(), from.dayNumber() - margin));
  last_ = IsoDate::fromDayNumber(std::min<std::int64_t>(IsoDate::kMax.dayNumber(), to.dayNumber() + margin));
  const std::size_t count = static_cast<std::size_t>(last_.dayNumber() - first_.dayNumber() + 1);
  std::vector<bool> off(count, false);
  for (IsoDate d : calendar.weekdaysOff(first_, last_)) {
    off[static_cast<std::size_t>(d.dayNumber() - first_.dayNumber())] = true;
  }
  running_.resize(count);
  std::int32_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const IsoDate d = IsoDate::fromDayNumber(first_.dayNumber() + static_cast<std::int64_t>(i));
    // Days that are not worked repeat the count of the day before. Each count therefore first
    // appears on a working day, which is what the searches in forward and back rely on.
    if (!isWeekend(d) && !off[i]) ++total;
    running_[i] = total;
  }
  tabled_ = true;
}

// Working days from first_ through date, both included. The index is not checked: the date must
// lie in the table.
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
  // The count before from is subtracted so that from itself is included. On first_ there is no
  // earlier entry, and nothing precedes it.
  return upTo(to) - (from == first_ ? 0 : upTo(addDays(from, -1)));
}

// Finds the nth working day from start, counting start itself if it is worked; n below 1 is taken
// as 1. If the count through Friday is 5, then from Saturday with n = 1 the target is 6, first
// reached on Monday.
IsoDate WorkingDayTable::forward(IsoDate start, long long n) const {
  n = std::max(1LL, n);
  if (!covers(start)) return calendar_.endAfterWorkingDays(start, n);
  const long long want = (start == first_ ? 0 : upTo(addDays(start, -1))) + n;
  // The target lies past the last tabled day, so the calendar counts again from start.
  if (want > running_.back()) return calendar_.endAfterWorkingDays(start, n);
  const auto at = std::lower_bound(running_.begin(), running_.end(), want);
  return IsoDate::fromDayNumber(first_.dayNumber() + (at - running_.begin()));
}

// The mirror of forward: the nth working day back from end, end included. From a Sunday whose
// count is 5, n = 1 looks for 5 and gives Friday.
IsoDate WorkingDayTable::back(IsoDate end, long long n) const {
  n = std::max(1LL, n);
  if (!covers(end)) return calendar_.workingDayBack(end, n);
  const long long want = upTo(end) - n + 1;
  if (want < 1) return calendar_.workingDayBack(end, n);
  const auto at = std::lower_bound(running_.begin(), running_.end(), want);
  return IsoDate::fromDayNumber(first_.dayNumber() + (at - running_.begin()));
}

// ---- one link ----

IsoDate earliestStart(const WorkingDayTable& days, IsoDate predecessorEnd, int lag) {
  // With lag 0 a predecessor ending Friday allows Monday, with lag 2 Wednesday. A negative lag
  // overlaps: -1 gives the predecessor's last working day itself, -3 two working days before that.
  // Adding 1LL and widening before negating keep extreme lags from overflowing an int.
  if (lag >= 0) {
    if (predecessorEnd == IsoDate::kMax) return IsoDate::kMax;
    return days.forward(addDays(predecessorEnd, 1), lag + 1LL);
  }
  return days.back(predecessorEnd, -static_cast<long long>(lag));
}

// The inverse of earliestStart. For a successor starting Monday with lag 2, three working days
// back from Monday is Thursday, so the predecessor may end on Wednesday. With lag -1 it may end on
// Monday itself.
IsoDate latestEnd(const WorkingDayTable& days, IsoDate successorStart, int lag) {
  // The successor works from its first working day; the predecessor may end the day before
  // the day that would make that too early.
  const IsoDate works = days.forward(successorStart, 1);
  const IsoDate limit = lag >= 0 ? days.back(works, lag + 1LL)
                                 : (works == IsoDate::kMax
                                        ? IsoDate::kMax
                                        : days.forward(addDays(works, 1), -static_cast<long long>(lag)));
  return limit == IsoDate::kMin ? limit : addDays(limit, -1);
}

long long workingDaysEarly(const WorkingDayTable& days, IsoDate predecessorEnd, int lag,
                           IsoDate successorStart) {
  const IsoDate earliest = earliestStart(days, predecessorEnd, lag);
  // The result can be 0 although the start lies before the earliest day: a Saturday start against
  // an earliest Monday skips no working day and is no conflict.
  if (!(successorStart < earliest)) return 0;
  return days.between(successorStart, addDays(earliest, -1));
}

// Positive when there is room, negative when the end is too late: ending Wednesday against a
// latest Friday gives 2, the reverse -2. Ending Friday against a latest Sunday gives 0.
long long workingDaysSlack(const WorkingDayTable& days, IsoDate end, IsoDate latest) {
  if (end < latest) return days.between(addDays(end, 1), latest);
  if (latest < end) return -days.between(addDays(latest, 1), end);
  return 0;
}

DateSpan movedSpan(const WorkingDayTable& days, bool inWorkingDays, DateSpan span, IsoDate start) {
  const int length = daysBetween(span.start, span.end);
  if (inWorkingDays) {
    const long long working = days.between(span.start, span.end);
    // Thursday to Monday is 3 working days, so from a Wednesday it ends on Friday; by calendar
    // length it would end on Sunday. A span without working days has nothing to count and keeps
    // its calendar length.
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
    // Both dates of a task count for both ends, so a task whose end lies before its start still
    // falls within the range.
    from = std::min(from, std::min(t.startDate, t.endDate));
    to = std::max(to, std::max(t.startDate, t.endDate));
  }
  return {from, to};
}

IdMap<std::size_t> taskPlaces(const ProjectFile& file) {
  IdMap<std::size_t> places;
  places.reserve(file.tasks.size());
  std::size_t i = 0;
  // For a repeated id the first task keeps the entry, while i still advances, so later places
  // match their positions in file.tasks.
  for (const Task& t : file.tasks) places.try_emplace(t.id, i++);
  return places;
}

}  // namespace

PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar) {
  const auto [from, to] = planRange(file);
  const WorkingDayTable days(calendar, from, to);
  const IdMap<std::size_t> places = taskPlaces(file);
  std::vector<const Task*> tasks;
  tasks.reserve(file.tasks.size());
  for (const Task& t : file.tasks) tasks.push_back(&t);

  PlanAnalysis out;
  out.tasks.resize(tasks.size());
  std::vector<IsoDate> latest(tasks.size(), file.project.endDate);
  std::vector<bool> hasSuccessor(tasks.size(), false);
  out.linkEarly.reserve(file.dependencies.size());
  for (const Dependency& d : file.dependencies) {
    const auto a = places.find(d.fromTaskId);
    const auto b = places.find(d.toTaskId);
    if (a == places.end() || b == places.end() || a->second == b->second) {
      // Links that do not join two different tasks still get an entry, which keeps linkEarly in
      // step with file.dependencies.
      out.linkEarly.push_back(0);
      continue;
    }
    const Task& pred = *tasks[a->second];
    const Task& succ = *tasks[b->second];
    const long long early = workingDaysEarly(days, pred.endDate, d.lag, succ.startDate);
    out.linkEarly.push_back(early);
    if (early > 0) ++out.conflicts;
    TaskPlanning& s = out.tasks[b->second];
    s.early = std::max(s.early, early);
    const IsoDate limit = latestEnd(days, succ.startDate, d.lag);
    // The first link replaces the project's end even when its limit is later; after that the
    // tightest limit wins. The project's end thus bounds only tasks without a counted successor.
    // Limits come from the successors' planned starts, not from their own slack.
    if (!hasSuccessor[a->second] || limit < latest[a->second]) latest[a->second] = limit;
    hasSuccessor[a->second] = true;
  }
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    TaskPlanning& p = out.tasks[i];
    p.workingDays = days.between(tasks[i]->startDate, tasks[i]->endDate);
    p.slack = workingDaysSlack(days, tasks[i]->endDate, latest[i]);
    p.critical = p.slack <= 0;
  }
  return out;
}

Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar,
                    const std::vector<std::string>& changed) {
  Push out;
  const IdMap<std::size_t> places = taskPlaces(file);
  std::vector<const Task*> tasks;
  tasks.reserve(file.tasks.size());
  for (const Task& t : file.tasks) tasks.push_back(&t);
  // The links out of each task.
  std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, int>>> next;
  for (const Dependency& d : file.dependencies) {
    const auto a = places.find(d.fromTaskId);
    const auto b = places.find(d.toTaskId);
    if (a == places.end() || b == places.end()) continue;
    next[a->second].emplace_back(b->second, d.lag);
  }
  // The tasks the push reaches, and how many links into each come from within them.
  std::vector<std::size_t> reached;
  std::unordered_map<std::size_t, int> incoming;
  std::deque<std::size_t> queue;
  for (const std::string& id : changed) {
    // Unknown and repeated ids are passed over, so each task enters the queue once.
    if (const auto at = places.find(id); at != places.end() && !incoming.contains(at->second)) {
      incoming.emplace(at->second, 0);
      queue.push_back(at->second);
    }
  }
  while (!queue.empty()) {
    const std::size_t t = queue.front();
    queue.pop_front();
    reached.push_back(t);
    if (const auto links = next.find(t); links != next.end()) {
      for (const auto& [s, lag] : links->second) {
        if (incoming.try_emplace(s, 0).second) queue.push_back(s);
        // Each reached task leaves the queue once, so this counts every link from within the push
        // exactly once. The ordering below counts the same links down to zero.
        ++incoming[s];
      }
    }
  }
  // In link order (each task after all its predecessors within the push); what is left over
  // lies on a cycle or after one.
  std::unordered_map<std::size_t, DateSpan> spans;
  // A task's dates as the push has them so far, or its planned dates if it has not moved.
  const auto spanOf = [&](std::size_t t) {
    const auto it = spans.find(t);
    return it != spans.end() ? it->second : DateSpan{tasks[t]->startDate, tasks[t]->endDate};
  };
  std::vector<std::size_t> order;
  for (std::size_t t : reached) {
    if (incoming[t] == 0) queue.push_back(t);
  }
  while (!queue.empty()) {
    const std::size_t t = queue.front();
    queue.pop_front();
    order.push_back(t);
    if (const auto links = next.find(t); links != next.end()) {
      for (const auto& [s, lag] : links->second) {
        if (--incoming[s] == 0) queue.push_back(s);
      }
    }
  }
  if (order.size() < reached.size()) {
    for (std::size_t t : reached) {
      if (incoming[t] > 0) out.cycle.push_back(tasks[t]->name);
    }
    // With a cycle nothing is moved: the caller gets names in cycle and an empty moved list.
    return out;
  }
  const auto [from, to] = planRange(file);
  const WorkingDayTable days(calendar, from, to);
  const bool inWorkingDays = calendar.settings().durationInWorkingDays;
  // The order guarantees that a task's span is final before its successors are tested against it.
  // A successor with several predecessors is tested against each in turn from where the last one
  // left it, so it only moves later and ends up satisfying the latest demand.
  for (std::size_t t : order) {
    const DateSpan span = spanOf(t);
    const auto links = next.find(t);
    if (links == next.end()) continue;
    for (const auto& [s, lag] : links->second) {
      const DateSpan now = spanOf(s);
      if (workingDaysEarly(days, span.end, lag, now.start) == 0) continue;
      spans[s] = movedSpan(days, inWorkingDays, now, earliestStart(days, span.end, lag));
    }
  }
  for (std::size_t t : order) {
    if (const auto it = spans.find(t); it != spans.end()) out.moved.emplace_back(t, it->second);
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
  // An id that names no task gives no result.
  if (!place) return std::nullopt;
  const Task& task = file.tasks[*place];
  const auto [from, to] = planRange(file);
  const WorkingDayTable days(calendar, from, to);
  // The day it works first, moved by n working days.
  const IsoDate works = days.forward(task.startDate, 1);
  // Counting starts beside the first worked day, so a Saturday start moved by 1 goes from Monday
  // to Tuesday, and by -1 to Friday. With n = 0 the start stays as it is, even on a day off.
  const IsoDate start = n > 0   ? days.forward(addDays(works, 1), n)
                        : n < 0 ? days.back(addDays(works, -1), -n)
                                : task.startDate;
  const DateSpan span = movedSpan(days, file.project.calendar.durationInWorkingDays,
                                  {task.startDate, task.endDate}, start);
  Shift out{file, {}};
  Task& moved = out.file.tasks.edit(*place);
  moved.startDate = span.start;
  moved.endDate = span.end;
  // The reference task still points into the untouched input, so this compares the old end with
  // the new one. Successors are pushed only when the end moves later; an earlier end does not pull
  // them forward.
  if (file.project.calendar.successorsFollow && task.endDate < span.end) {
    out.push = pushSuccessors(out.file, calendar, {std::string(taskId)});
    // The positions hold for out.file because the push ran on it. After a cycle this list is
    // empty, and only the shifted task has changed.
    for (const auto& [at, s] : out.push.moved) {
      Task& t = out.file.tasks.edit(at);
      t.startDate = s.start;
      t.endDate = s.end;
    }
  }
  return out;
}

std::string cycleMessage(const std::vector<std::string>& names) {
  std::string list;
  // Puts a comma between names, giving for example "Roof, Walls".
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return msgWith(Msg::pushCycle, {{"taken", list}});
}

}  // namespace bw
