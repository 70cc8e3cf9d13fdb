/*
 * Turns a plan's dates into counted working days and works out the links between tasks and
 * milestones in those counts. A WorkingDayTable numbers the working days, tasks and milestones
 * become Slots in that numbering, and requiredFirst and latestEndFor express the four link types
 * as sums on it. PlanIndex gives ids a place, tasks first and milestones after them, and lists the
 * links by item; linkGroups then puts predecessors before successors and gathers circles into
 * groups. Analysis, push and recalculation follow that order and need an index that fits the
 * document, making their own when it does not. PlanAnalyser keeps its last result and, where it
 * can, redoes just what moved dates affect. The functions at the end put the results into words.
 */
#include "planning/network.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>

#include "document/id_map.h"
#include "document/messages.h"

namespace bw {

namespace {
// The longest range, in calendar days before the margin is added, that gets a table. Beyond it the
// object stays without one and its questions go to the calendar, so a stray date far away costs
// time rather than a huge allocation.
constexpr std::int64_t kMostTabledDays = 200'000;
}

// ---- the table ----

WorkingDayTable::WorkingDayTable(const WorkCalendar& calendar, IsoDate from, IsoDate to)
    : calendar_(calendar), first_(std::min(from, to)) {
  // A reversed or overlong range leaves tabled_ unset and first_ at the earlier date; count and
  // workingDay still number the days from there.
  if (to < from || to.dayNumber() - from.dayNumber() > kMostTabledDays) return;
  // A margin on both sides: lags and pushes look a little past the plan.
  const std::int64_t margin = 3 * 366;
  // The margin is clamped to the calendar's own limits, so a plan near the first or last possible
  // date gets a shorter margin instead of a date that cannot exist.
  first_ = IsoDate::fromDayNumber(
      std::max<std::int64_t>(IsoDate::kMin.dayNumber(), from.dayNumber() - margin));
  last_ = IsoDate::fromDayNumber(
      std::min<std::int64_t>(IsoDate::kMax.dayNumber(), to.dayNumber() + margin));
  const std::size_t count = static_cast<std::size_t>(last_.dayNumber() - first_.dayNumber() + 1);
  // Days off by their offset from first_, so the counting loop below looks each one up directly
  // instead of searching a list of dates.
  std::vector<bool> off(count, false);
  for (IsoDate d : calendar.weekdaysOff(first_, last_)) {
    off[static_cast<std::size_t>(d.dayNumber() - first_.dayNumber())] = true;
  }
  // running_[i] holds the working days from first_ through day i, that day included. With first_
  // on a Thursday and no days off it runs 1, 2, 2, 2, 3: the weekend repeats Friday's count.
  running_.resize(count);
  std::int32_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const IsoDate d = IsoDate::fromDayNumber(first_.dayNumber() + static_cast<std::int64_t>(i));
    if (!isWeekend(d) && !off[i]) ++total;
    running_[i] = total;
  }
  // The reverse of running_: the offset of each working day in order, found where the running
  // count goes up. In the example above it holds 0, 1 and 4.
  days_.reserve(static_cast<std::size_t>(total));
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t before = i == 0 ? 0 : running_[i - 1];
    if (running_[i] != before) days_.push_back(static_cast<std::int32_t>(i));
  }
  // Set last, once both lists are filled, so a table that was refused above keeps answering
  // through the calendar.
  tabled_ = true;
}

// The n-th working day of the table, counted from 1. The caller makes sure n lies between 1 and
// the size of days_; there is no check here.
IsoDate WorkingDayTable::nth(long long n) const {
  return IsoDate::fromDayNumber(first_.dayNumber() + days_[static_cast<std::size_t>(n - 1)]);
}

// Working days from first_ through the date. It indexes running_ directly, so callers test
// covers(date) first.
long long WorkingDayTable::upTo(IsoDate date) const {
  return running_[static_cast<std::size_t>(date.dayNumber() - first_.dayNumber())];
}

bool WorkingDayTable::isWorkingDay(IsoDate date) const {
  if (!covers(date)) return calendar_.isWorkingDay(date);
  return between(date, date) == 1;
}

// Both ends count. The difference of two running counts gives the answer without walking the days:
// with 10 working days through the end and 5 through the day before the start, 5 lie between.
long long WorkingDayTable::between(IsoDate from, IsoDate to) const {
  if (to < from) return 0;
  if (!covers(from) || !covers(to)) return calendar_.workingDaysBetween(from, to);
  // Nothing is counted before first_, and the day before it has no entry in running_, hence the
  // separate zero.
  return upTo(to) - (from == first_ ? 0 : upTo(addDays(from, -1)));
}

// The n-th working day from `start`, which counts itself when it is one. From a Saturday with 5
// working days before it, n = 1 asks for the sixth: the Monday, if that is no day off. An n below
// 1 is taken as 1.
IsoDate WorkingDayTable::forward(IsoDate start, long long n) const {
  n = std::max(1LL, n);
  if (!covers(start)) return calendar_.endAfterWorkingDays(start, n);
  const long long want = (start == first_ ? 0 : upTo(addDays(start, -1))) + n;
  // The wanted day lies past the table's end, so the calendar counts again from `start`, with the
  // full n.
  if (want > static_cast<long long>(days_.size())) return calendar_.endAfterWorkingDays(start, n);
  return nth(want);
}

// The mirror of forward: `end` counts itself when it is a working day. If `end` is the fifth
// working day, n = 2 gives 5 - 2 + 1 = 4, the fourth. A result below 1 lies before the table and
// goes to the calendar.
IsoDate WorkingDayTable::back(IsoDate end, long long n) const {
  n = std::max(1LL, n);
  if (!covers(end)) return calendar_.workingDayBack(end, n);
  const long long want = upTo(end) - n + 1;
  if (want < 1) return calendar_.workingDayBack(end, n);
  return nth(want);
}

// The number of the last working day on or before the date, with 1 for the first one from first_.
// Before first_ it runs on through 0 and below, so that differences between counts stay right on
// either side; workingDay turns the number back into a date.
long long WorkingDayTable::count(IsoDate date) const {
  if (covers(date)) return upTo(date);
  // Outside the table (or without one) the calendar counts from first_.
  const long long inTable = tabled_ ? static_cast<long long>(days_.size()) : 0;
  // The last day already accounted for. Without a table that is the day before first_, so counting
  // starts at first_ itself.
  const IsoDate after = tabled_ ? last_ : addDays(first_, -1);
  if (after < date) return inTable + calendar_.workingDaysBetween(addDays(after, 1), date);
  if (date == IsoDate::kMax) return inTable;
  // Before first_ the working days after the date and before first_ count negatively. The last
  // working day before first_ has none after it and so gets number 0.
  return -calendar_.workingDaysBetween(addDays(date, 1), addDays(first_, -1));
}

// The count through the day before, found without stepping back a day, which the very first date
// would not allow. Outside the table the date's own working day is taken off its count instead.
long long WorkingDayTable::countBefore(IsoDate date) const {
  if (covers(date))
    return date == first_
               ? 0
               : running_[static_cast<std::size_t>(date.dayNumber() - first_.dayNumber() - 1)];
  return count(date) - (isWorkingDay(date) ? 1 : 0);
}

// The inverse of count. Number 0 is the last working day before first_, so for k of 0 or less the
// calendar goes 1 - k working days back: one for 0, two for -1.
IsoDate WorkingDayTable::workingDay(long long k) const {
  const long long inTable = tabled_ ? static_cast<long long>(days_.size()) : 0;
  if (k >= 1 && k <= inTable) return nth(k);
  if (k > inTable) {
    const IsoDate after = tabled_ ? last_ : addDays(first_, -1);
    // There is no day after the last date to count from, so the answer stays on the last date; the
    // first date is treated likewise below.
    if (after == IsoDate::kMax) return IsoDate::kMax;
    return calendar_.endAfterWorkingDays(addDays(after, 1), k - inTable);
  }
  if (first_ == IsoDate::kMin) return IsoDate::kMin;
  return calendar_.workingDayBack(addDays(first_, -1), 1 - k);
}

// ---- one link ----

IsoDate earliestStart(const WorkingDayTable& days, IsoDate predecessorEnd, int lag) {
  // A lag of 0 or more counts from the day after the predecessor's end. In a week without days
  // off, an end on Friday gives Monday with lag 0 and Wednesday with lag 2.
  if (lag >= 0) {
    if (predecessorEnd == IsoDate::kMax) return IsoDate::kMax;
    return days.forward(addDays(predecessorEnd, 1), lag + 1LL);
  }
  // A negative lag lets the two overlap and counts back from the end itself: with lag -1 the
  // successor may start on the predecessor's last working day.
  return days.back(predecessorEnd, -static_cast<long long>(lag));
}

// The inverse of earliestStart. For a successor on Monday in a week without days off, lag 0 gives
// the Sunday before, lag 1 gives Thursday and lag -1 gives that Monday. The answer may fall on a
// day that is not worked.
IsoDate latestEnd(const WorkingDayTable& days, IsoDate successorStart, int lag) {
  // The successor works from its first working day; the predecessor may end the day before
  // the day that would make that too early.
  const IsoDate works = days.forward(successorStart, 1);
  const IsoDate limit = lag >= 0
                            ? days.back(works, lag + 1LL)
                            : (works == IsoDate::kMax
                                   ? IsoDate::kMax
                                   : days.forward(addDays(works, 1), -static_cast<long long>(lag)));
  // The limit is the first end date that would be too late, so the answer is the day before it,
  // except on the first date, which has none.
  return limit == IsoDate::kMin ? limit : addDays(limit, -1);
}

// Counts from the successor's start up to, not including, the earliest day allowed. A start on the
// weekend right before that day gives 0, since no working day is used too soon.
long long workingDaysEarly(const WorkingDayTable& days, IsoDate predecessorEnd, int lag,
                           IsoDate successorStart) {
  const IsoDate earliest = earliestStart(days, predecessorEnd, lag);
  if (!(successorStart < earliest)) return 0;
  return days.between(successorStart, addDays(earliest, -1));
}

// Positive when there is room left, negative when the end is too late. The day that is reached
// counts and the day that is left does not: Monday against Wednesday gives 2 working days, and the
// reverse -2.
long long workingDaysSlack(const WorkingDayTable& days, IsoDate end, IsoDate latest) {
  if (end < latest) return days.between(addDays(end, 1), latest);
  if (latest < end) return -days.between(addDays(latest, 1), end);
  return 0;
}

// Counting in working days, the new span holds as many as the old one, however many weekends it
// now crosses. A span without any, or a plan that counts calendar days, keeps its calendar length.
// The start is taken as given, even on a day off.
DateSpan movedSpan(const WorkingDayTable& days, bool inWorkingDays, DateSpan span, IsoDate start) {
  const int length = daysBetween(span.start, span.end);
  if (inWorkingDays) {
    const long long working = days.between(span.start, span.end);
    if (working > 0) return {start, days.forward(start, working)};
  }
  return {start, addDays(start, length)};
}

// A task as a half-open range: `first` is the number of working days before it, `end` the number
// through its last day. With 5 before it, a five-day task is {5, 10}. One that lies wholly in a
// weekend gets equal numbers, and the max keeps a reversed span from getting a negative length.
Slots taskSlots(const WorkingDayTable& days, IsoDate start, IsoDate end) {
  const long long first = days.countBefore(start);
  return {first, std::max(first, days.count(end))};
}

// A milestone has no length and lies at the end of its day. So a task that ends that day may lead
// to it with lag 0, and a task after it starts on the next working day.
Slots milestoneSlots(const WorkingDayTable& days, IsoDate date) {
  const long long at = days.count(date);
  return {at, at};
}

// The slot the successor must start at, at the earliest, for this one link. With predecessor {0,
// 5}, lag 2 and length 3: FS gives 7, SS 2, FF 5 + 2 - 3 = 4 and SF 0 + 2 - 3 = -1. FF and SF bind
// the successor's end, hence the length taken off.
long long requiredFirst(LinkType type, int lag, Slots predecessor, long long length) {
  switch (type) {
    case LinkType::FS:
      return predecessor.end + lag;
    case LinkType::SS:
      return predecessor.first + lag;
    case LinkType::FF:
      return predecessor.end + lag - length;
    case LinkType::SF:
      return predecessor.first + lag - length;
  }
  return predecessor.end + lag;
}

// requiredFirst solved for the predecessor's end, used for the backward pass. A successor of
// length 5 that must end by 20, linked FS with lag 2, lets the predecessor end at 20 - 5 - 2 = 13.
// SS and SF bind the predecessor's start, so its own length is added to get its end. The two
// functions must change together.
long long latestEndFor(LinkType type, int lag, long long successorLatestEnd,
                       long long successorLength, long long length) {
  const long long latestFirst = successorLatestEnd - successorLength;
  switch (type) {
    case LinkType::FS:
      return latestFirst - lag;
    case LinkType::SS:
      return latestFirst - lag + length;
    case LinkType::FF:
      return successorLatestEnd - lag;
    case LinkType::SF:
      return successorLatestEnd - lag + length;
  }
  return latestFirst - lag;
}

// The first letter is the predecessor's side of the link and the second the successor's.
std::string_view linkTypeLabel(LinkType type) {
  switch (type) {
    case LinkType::FS:
      return "EB";
    case LinkType::SS:
      return "BB";
    case LinkType::FF:
      return "EE";
    case LinkType::SF:
      return "BE";
  }
  return "EB";
}

// ---- the plan's span ----

DateSpan planDates(const ProjectFile& file) {
  IsoDate from = std::min(file.project.startDate, file.project.endDate);
  IsoDate to = std::max(file.project.startDate, file.project.endDate);
  for (const Task& t : file.tasks) {
    from = std::min({from, t.startDate, t.endDate});
    to = std::max({to, t.startDate, t.endDate});
  }
  for (const Milestone& m : file.milestones) {
    from = std::min(from, m.date);
    to = std::max(to, m.date);
  }
  return {from, to};
}

// An item that ends on the project's last day is still inside. For a task the later of its two
// dates decides, and `last` becomes the latest date found beyond the period.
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
  // One milestone among the items is enough for the wording that covers both kinds; the task
  // wording is for tasks alone.
  const Msg text = past.milestones > 0 ? (n == 1 ? Msg::pastPeriodItem : Msg::pastPeriodItems)
                                       : (n == 1 ? Msg::pastPeriodTask : Msg::pastPeriodTasks);
  return msgWith(text, {{"n", std::to_string(n)}, {"datum", formatDate(past.last)}});
}

std::string pastPeriodNotice(const PastPeriod& past, IsoDate periodEnd) {
  return msgWith(Msg::pastPeriodNotice,
                 {{"zin", pastPeriodText(past)}, {"einde", formatDate(periodEnd)}});
}

// ---- the index ----

bool PlanIndex::sameMilestones(const ProjectFile& file) const {
  if (file.milestones.size() != milestoneIds_.size()) return false;
  std::size_t i = 0;
  for (const Milestone& m : file.milestones) {
    if (m.id != milestoneIds_[i++]) return false;
  }
  return true;
}

// Compares ids, their order and the ends of the links, since the places rest on nothing else.
// Moved dates, new names or another lag leave the index valid, so users of it must read those from
// the document itself.
bool PlanIndex::unchanged(const ProjectFile& file) const {
  if (!built_) return false;
  // Only the records either copy holds alone can differ; for those the ids and the links' ends
  // are compared. A list that gained or lost records is never unchanged.
  bool same = true;
  const auto sameTasks = [&](std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end && same; ++i) same = file.tasks[i].id == tasks_[i].id;
  };
  const auto sameMilestoneIds = [&](std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end && same; ++i) {
      same = file.milestones[i].id == milestones_[i].id;
    }
  };
  const auto sameLinks = [&](std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end && same; ++i) {
      const Dependency& a = file.dependencies[i];
      const Dependency& b = dependencies_[i];
      same = a.fromTaskId == b.fromTaskId && a.toTaskId == b.toTaskId;
    }
  };
  // `same` is tested after each list because the callbacks report a difference through it; once it
  // is false the remaining lists are not compared.
  return file.tasks.forEachUnsharedRun(tasks_, sameTasks) && same &&
         file.milestones.forEachUnsharedRun(milestones_, sameMilestoneIds) && same &&
         file.dependencies.forEachUnsharedRun(dependencies_, sameLinks) && same;
}

// Worked out at the first request and kept until follow finds a change, so an index used just for
// looking up places does not pay for it.
const LinkGroups& PlanIndex::groups() const {
  if (!groups_) groups_ = std::make_shared<const LinkGroups>(linkGroups(*this));
  return *groups_;
}

// Returns whether the index had to be renewed. Each renewal raises generation_, by which
// PlanAnalyser sees that places it remembers may no longer hold.
bool PlanIndex::follow(const ProjectFile& file) {
  const bool found = !unchanged(file);
  if (found) {
    groups_.reset();
    ++generation_;
  }
  // The new lists are taken over even when nothing changed, so the next comparison is made against
  // the latest version and finds as few unshared records as possible.
  if (!found) {
    tasks_ = file.tasks;
    milestones_ = file.milestones;
    dependencies_ = file.dependencies;
    return false;
  }
  // Tasks only added after the ones it knows (a new task, a paste), the milestones as they
  // were: the places and ids stand, and only the new ones go into the table. The table looks
  // at the ids in `ids_`, so they may not move: without room for the new ones it is made anew,
  // with room to spare.
  std::size_t known = 0;
  const bool milestonesKept = built_ && sameMilestones(file);
  if (milestonesKept && file.tasks.size() >= ids_.size() && file.tasks.size() <= ids_.capacity()) {
    auto it = file.tasks.begin();
    // Stops at the first id that differs. Fewer matches than ids_.size() means a task was removed,
    // replaced or reordered, and the table is then made anew.
    while (known < ids_.size() && it->id == ids_[known]) {
      ++known;
      ++it;
    }
  }
  tasks_ = file.tasks;
  milestones_ = file.milestones;
  dependencies_ = file.dependencies;
  built_ = true;
  const bool anew = known != ids_.size() || ids_.empty() || !milestonesKept;
  if (anew) {
    // The table's keys look into ids_, so it is emptied before those strings go.
    places_.clear();
    ids_.clear();
    // Room for an eighth more tasks and 16 besides: a plan of 800 tasks reserves at least 916
    // places, so 116 more can be added before the strings would have to move.
    ids_.reserve(file.tasks.size() + file.tasks.size() / 8 + 16);
    known = 0;
  }
  for (auto it = file.tasks.begin() + static_cast<std::ptrdiff_t>(known); it != file.tasks.end();
       ++it) {
    ids_.push_back(it->id);
  }
  places_.reserve(ids_.size() + file.milestones.size());
  // try_emplace leaves an id that is already known as it is, so of two tasks with the same id the
  // links go to the first.
  for (std::size_t i = known; i < ids_.size(); ++i) places_.try_emplace(ids_[i], i);
  if (anew) {
    milestoneIds_.clear();
    milestoneIds_.reserve(file.milestones.size());
    for (const Milestone& m : file.milestones) milestoneIds_.push_back(m.id);
    for (std::size_t i = 0; i < milestoneIds_.size(); ++i) {
      // Stores the milestone's number among the milestones, marked, instead of its place. Its
      // place is the task count plus that number, so with 10 tasks milestone 2 is at 12 and after
      // one more task at 13, while the table entry stays the same.
      places_.try_emplace(milestoneIds_[i], kMilestoneMark | i);
    }
  }
  taskCount_ = file.tasks.size();
  const std::size_t items = taskCount_ + file.milestones.size();
  const auto placeOf = [&](const std::string& id) {
    const auto at = places_.find(id);
    if (at == places_.end()) return none;
    const std::size_t v = at->second;
    return static_cast<std::uint32_t>(v & kMilestoneMark ? taskCount_ + (v & ~kMilestoneMark) : v);
  };
  ends_.clear();
  ends_.reserve(file.dependencies.size());
  outStart_.assign(items + 1, 0);
  inStart_.assign(items + 1, 0);
  for (const Dependency& d : file.dependencies) {
    Ends e{placeOf(d.fromTaskId), placeOf(d.toTaskId)};
    // A link with an unknown end is dropped on both sides, so testing `from` is enough later on.
    // It still takes its position in ends_, which keeps link numbers equal to positions in
    // file.dependencies.
    if (e.from == none || e.to == none) e = {};
    ends_.push_back(e);
    if (e.from != none) {
      // Counted one position up, so that the running sum turns counts into starting points. Items
      // with 2, 0 and 1 outgoing links give 0, 2, 0, 1 and then 0, 2, 2, 3: the links of item t
      // lie from entry t up to entry t + 1.
      ++outStart_[e.from + 1];
      ++inStart_[e.to + 1];
    }
  }
  for (std::size_t t = 1; t <= items; ++t) {
    outStart_[t] += outStart_[t - 1];
    inStart_[t] += inStart_[t - 1];
  }
  outLinks_.assign(outStart_.back(), 0);
  inLinks_.assign(inStart_.back(), 0);
  // Cursors that move on as links are placed, copied so the starting points survive. Links are
  // placed in document order, and the choice of the first of equally tight links relies on that.
  std::vector<std::uint32_t> fillOut(outStart_.begin(), outStart_.end() - 1);
  std::vector<std::uint32_t> fillIn(inStart_.begin(), inStart_.end() - 1);
  for (std::uint32_t l = 0; l < ends_.size(); ++l) {
    if (ends_[l].from == none) continue;
    outLinks_[fillOut[ends_[l].from]++] = l;
    inLinks_[fillIn[ends_[l].to]++] = l;
  }
  return true;
}

std::optional<std::size_t> PlanIndex::placeOf(std::string_view id) const {
  const auto at = places_.find(id);
  if (at == places_.end()) return std::nullopt;
  const std::size_t v = at->second;
  // The mark is taken off and the current number of tasks added, giving a milestone's place behind
  // the tasks.
  return v & kMilestoneMark ? taskCount_ + (v & ~kMilestoneMark) : v;
}

// ---- the links' order ----

namespace {

// Finds the strongly connected groups with Tarjan's algorithm, from all items or just from
// `roots`, in which case the result holds what can be reached from them. The visits are kept in a
// vector instead of in recursive calls, so a long chain of links cannot exhaust the call stack.
LinkGroups groupsFrom(const PlanIndex& index, const std::vector<std::uint32_t>* roots) {
  constexpr std::uint32_t unseen = PlanIndex::none;
  const std::size_t count = index.itemCount();
  std::vector<std::uint32_t> number(count, unseen), low(count, 0);
  std::vector<bool> onStack(count, false);
  std::vector<std::uint32_t> stack;
  struct Visit {
    std::uint32_t item;
    const std::uint32_t* next;
    const std::uint32_t* end;
  };
  std::vector<Visit> visits;
  LinkGroups reversed;
  std::uint32_t counter = 0;
  const auto enter = [&](std::uint32_t t) {
    number[t] = low[t] = counter++;
    stack.push_back(t);
    onStack[t] = true;
    const auto [b, e] = index.linksFrom(t);
    visits.push_back({t, b, e});
  };
  const auto visitFrom = [&](std::uint32_t root) {
    // Unknown places are skipped, as are items already reached, so duplicate roots or roots that
    // lead to one another do no harm.
    if (root >= count || number[root] != unseen) return;
    enter(root);
    while (!visits.empty()) {
      Visit& v = visits.back();
      if (v.next != v.end) {
        const std::uint32_t s = index.ends()[*v.next++].to;
        // A link from an item to itself is passed over and therefore does not make a circle; the
        // rules below skip such links too.
        if (s == PlanIndex::none || s == v.item) continue;
        // After enter the reference `v` may be dangling, so nothing may use it until the loop
        // fetches it again.
        if (number[s] == unseen) {
          enter(s);  // may move `v`
        } else if (onStack[s]) {
          // An item still on the stack belongs to a group that is not finished, so the link closes
          // a circle. An item off the stack is in a finished group and must not lower the number.
          low[v.item] = std::min(low[v.item], number[s]);
        }
        continue;
      }
      const std::uint32_t t = v.item;
      visits.pop_back();
      // Hands the result to the item that led here, as the return from a recursive call would.
      if (!visits.empty()) low[visits.back().item] = std::min(low[visits.back().item], low[t]);
      // Only when nothing reachable leads back before t is t the first of its group; then
      // everything above it on the stack belongs to that group.
      if (low[t] != number[t]) continue;
      reversed.start.push_back(static_cast<std::uint32_t>(reversed.order.size()));
      std::uint32_t member;
      do {
        member = stack.back();
        stack.pop_back();
        onStack[member] = false;
        reversed.order.push_back(member);
      } while (member != t);
    }
  };
  if (roots) {
    for (std::uint32_t r : *roots) visitFrom(r);
  } else {
    for (std::uint32_t r = 0; r < count; ++r) visitFrom(r);
  }
  // Tarjan's finishes a group after every group it links into: turned round for the links'
  // order.
  LinkGroups out;
  out.order.reserve(reversed.order.size());
  out.start.reserve(reversed.start.size() + 1);
  // For a chain a, b, c the groups finish as c, b, a and come out as a, b, c. Just the groups are
  // turned round; the order of the members within one stays.
  for (std::size_t g = reversed.start.size(); g-- > 0;) {
    const std::uint32_t b = reversed.start[g];
    const std::uint32_t e = g + 1 < reversed.start.size()
                                ? reversed.start[g + 1]
                                : static_cast<std::uint32_t>(reversed.order.size());
    out.start.push_back(static_cast<std::uint32_t>(out.order.size()));
    out.order.insert(out.order.end(), reversed.order.begin() + b, reversed.order.begin() + e);
  }
  // A closing entry, so group g runs from start[g] up to start[g + 1] for the last group as well.
  out.start.push_back(static_cast<std::uint32_t>(out.order.size()));
  return out;
}

// The plan's items as the rules read them: dates read once (the records lie apart in memory).
struct Items {
  // Tasks come first and milestones after them, the same places that PlanIndex gives.
  std::vector<DateSpan> spans;  // by place; a milestone's date is both ends
  std::size_t tasks = 0;
};

Items itemsOf(const ProjectFile& file) {
  Items out;
  out.tasks = file.tasks.size();
  out.spans.reserve(file.tasks.size() + file.milestones.size());
  for (const Task& t : file.tasks) out.spans.push_back({t.startDate, t.endDate});
  for (const Milestone& m : file.milestones) out.spans.push_back({m.date, m.date});
  return out;
}

Slots slotsOf(const WorkingDayTable& days, const Items& items, std::size_t place, DateSpan span) {
  return place < items.tasks ? taskSlots(days, span.start, span.end)
                             : milestoneSlots(days, span.start);
}

std::string nameOf(const ProjectFile& file, const PlanIndex& index, std::size_t place) {
  return index.isMilestone(place) ? file.milestones[place - index.taskCount()].name
                                  : file.tasks[place].name;
}

// The names of the items on the groups' cycles, in the document's order.
std::vector<std::string> cycleNames(const ProjectFile& file, const PlanIndex& index,
                                    const LinkGroups& groups) {
  std::vector<std::uint32_t> places;
  for (std::size_t g = 0; g < groups.groups(); ++g) {
    if (!groups.cyclic(g)) continue;
    places.insert(places.end(), groups.order.begin() + groups.start[g],
                  groups.order.begin() + groups.start[g + 1]);
  }
  // Sorting by place gives the document's order, tasks before milestones, whatever order the
  // groups came in.
  std::sort(places.begin(), places.end());
  std::vector<std::string> names;
  names.reserve(places.size());
  for (std::uint32_t p : places) names.push_back(nameOf(file, index, p));
  return names;
}

// The span an item gets when its slots must start at `first` (a milestone: lie at `first`):
// a task keeps its working days, or its calendar days when it has none or the calendar counts
// calendar days.
DateSpan spanAt(const WorkingDayTable& days, bool milestone, bool inWorkingDays, DateSpan span,
                long long first) {
  if (milestone) {
    const IsoDate date = days.workingDay(first);
    return {date, date};
  }
  // A task's slot is the number of working days before it, so it works from the next one: slot 5
  // means the sixth working day. A milestone at slot 5 lies on the fifth.
  return movedSpan(days, inWorkingDays, span, days.workingDay(first + 1));
}

}  // namespace

LinkGroups linkGroups(const PlanIndex& index) {
  return groupsFrom(index, nullptr);
}

LinkGroups linkGroups(const PlanIndex& index, const std::vector<std::uint32_t>& roots) {
  return groupsFrom(index, &roots);
}

// ---- the whole plan ----

PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar) {
  return analysePlan(file, calendar, PlanIndex(file));
}

namespace {

// The forward rule of one item: how early each link into it lies, the item's worst, and the
// tightest link (the first of equals in the links' order) that drives it.
void forwardInto(const PlanIndex& index, const std::vector<std::pair<LinkType, int>>& kinds,
                 const std::vector<Slots>& slots, std::uint32_t to, TaskPlanning& p,
                 std::vector<long long>& linkEarly, std::size_t& conflicts) {
  p.early = 0;
  p.driving = PlanIndex::none;
  long long tightest = 0;
  const Slots& s = slots[to];
  const auto [b, e] = index.linksInto(to);
  for (const std::uint32_t* at = b; at != e; ++at) {
    const std::uint32_t l = *at;
    const std::uint32_t from = index.ends()[l].from;
    if (from == to) continue;
    const long long early =
        requiredFirst(kinds[l].first, kinds[l].second, slots[from], s.length()) - s.first;
    // The link's old conflict is taken out of the total before the new one is counted; otherwise a
    // link that stays too early would count twice.
    if (linkEarly[l] > 0) --conflicts;
    linkEarly[l] = std::max(0LL, early);
    if (early > 0) ++conflicts;
    // Strictly greater, so the first of equals stays. The values may be negative: with links at -3
    // and -1 the second drives the item, while its `early` remains 0.
    if (p.driving == PlanIndex::none || early > tightest) {
      p.driving = l;
      tightest = early;
    }
    p.early = std::max(p.early, early);
  }
}

void setSlack(TaskPlanning& p, long long latestEnd, Slots slots) {
  // The slack may be negative, for instance when an item lies too late for its successors to keep
  // the plan's end; that counts as critical too.
  p.slack = latestEnd - slots.end;
  p.critical = p.slack <= 0;
}

}  // namespace

// What the analysis of a version keeps for following the next: the items' slots in one
// numbering of the working days, each item's latest end against the plan's end (which does not
// depend on where the items lie, only on their lengths and the links), and the links' kinds.
struct PlanAnalyser::State {
  std::vector<Slots> slots;
  std::vector<long long> toPlanEnd;  // latest end − plan end, by place
  std::vector<std::pair<LinkType, int>> kinds;
  long long planEnd = 0;
  // Items on a circle, by place. They get no slack, and no limit for their predecessors is taken
  // from them.
  std::vector<bool> circled;
};

// Analyses once and throws the state away. PlanAnalyser::follow is the way to keep it for the next
// version.
PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar,
                         const PlanIndex& index) {
  // An index made for another version of the plan is not trusted with its places.
  if (!index.fits(file)) return analysePlan(file, calendar);
  const DateSpan range = planDates(file);
  const WorkingDayTable days(calendar, range.start, range.end);
  PlanAnalyser::State state;
  return PlanAnalyser::analyse(file, days, index, state);
}

// Fills both the analysis and the state that followMoves builds on. The forward pass compares the
// present dates link by link and moves nothing; the backward pass carries the latest allowed ends
// from the plan's end towards the start.
PlanAnalysis PlanAnalyser::analyse(const ProjectFile& file, const WorkingDayTable& days,
                                   const PlanIndex& index, State& state) {
  const Items items = itemsOf(file);
  const std::size_t n = items.spans.size();
  std::vector<Slots>& slots = state.slots;
  slots.assign(n, Slots{});
  for (std::size_t i = 0; i < n; ++i) slots[i] = slotsOf(days, items, i, items.spans[i]);

  PlanAnalysis out;
  // Tasks and milestones in one list by place while the rules run; they are parted at the end.
  std::vector<TaskPlanning> all(n);
  // The links' types and lags, read once in order.
  std::vector<std::pair<LinkType, int>>& kinds = state.kinds;
  kinds.clear();
  kinds.reserve(file.dependencies.size());
  for (const Dependency& d : file.dependencies) kinds.emplace_back(d.type, d.lag);

  // Forward: how early each link's successor lies, and the tightest link into each item (the
  // first of equals in the links' order, as forwardInto finds it again for one item).
  out.linkEarly.assign(kinds.size(), 0);
  std::vector<long long> tightest(n, 0);
  for (std::uint32_t l = 0; l < kinds.size(); ++l) {
    const PlanIndex::Ends e = index.ends()[l];
    if (e.from == PlanIndex::none || e.from == e.to) continue;
    const Slots& s = slots[e.to];
    const long long early =
        requiredFirst(kinds[l].first, kinds[l].second, slots[e.from], s.length()) - s.first;
    if (early > 0) {
      out.linkEarly[l] = early;
      ++out.conflicts;
    }
    TaskPlanning& p = all[e.to];
    if (p.driving == PlanIndex::none || early > tightest[e.to]) {
      p.driving = l;
      tightest[e.to] = early;
    }
    p.early = std::max(p.early, early);
  }

  // Backward, in the links' order turned round: the latest end of each item that keeps the
  // plan's end, which is the latest end of any item.
  long long planEnd = 0;
  for (std::size_t i = 0; i < n; ++i)
    planEnd = i == 0 ? slots[i].end : std::max(planEnd, slots[i].end);
  // An item without successors may run until the plan's end, so that is where each one starts;
  // links can only lower it.
  std::vector<long long> latest(n, planEnd);
  const LinkGroups& groups = index.groups();
  std::vector<bool>& circled = state.circled;
  circled.assign(n, false);
  // From the last group to the first, so the latest end of each successor is final before a
  // predecessor reads it.
  for (std::size_t g = groups.groups(); g-- > 0;) {
    if (groups.cyclic(g)) {
      for (std::uint32_t k = groups.start[g]; k < groups.start[g + 1]; ++k) {
        circled[groups.order[k]] = true;
      }
      // Inside a circle no order exists to work in, so its items are marked and left out.
      continue;
    }
    // A group that is not a circle has a single member.
    const std::uint32_t t = groups.order[groups.start[g]];
    const auto [b, e] = index.linksFrom(t);
    for (const std::uint32_t* l = b; l != e; ++l) {
      const std::uint32_t s = index.ends()[*l].to;
      if (s == t || circled[s]) continue;
      latest[t] = std::min(latest[t], latestEndFor(kinds[*l].first, kinds[*l].second, latest[s],
                                                   slots[s].length(), slots[t].length()));
    }
  }
  out.cycle = cycleNames(file, index, groups);
  state.planEnd = planEnd;
  state.toPlanEnd.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    TaskPlanning& p = all[i];
    p.workingDays = slots[i].length();
    // Kept as a distance so that a shifted plan end needs no new backward pass. A latest end of 13
    // in a plan that ends at 20 is kept as -7; when the plan end goes to 23, it becomes 16.
    state.toPlanEnd[i] = latest[i] - planEnd;
    if (circled[i]) {
      p.inCycle = true;
      continue;
    }
    setSlack(p, latest[i], slots[i]);
  }
  // The milestones are copied out first, because the resize below cuts them off.
  out.milestones.assign(all.begin() + static_cast<std::ptrdiff_t>(items.tasks), all.end());
  all.resize(items.tasks);
  out.tasks = std::move(all);
  return out;
}

// State is defined in this file, and the members that create or destroy it need its full
// definition, so they stand here as well.
PlanAnalyser::PlanAnalyser() : state_(std::make_unique<State>()) {}
PlanAnalyser::~PlanAnalyser() = default;
PlanAnalyser::PlanAnalyser(PlanAnalyser&&) noexcept = default;
PlanAnalyser& PlanAnalyser::operator=(PlanAnalyser&&) noexcept = default;

// Tries to carry the previous analysis over and does a whole one otherwise. The result lives in
// the analyser, so the reference shows the new plan after the next call.
const PlanAnalysis& PlanAnalyser::follow(const ProjectFile& file, const WorkCalendar& calendar,
                                         const PlanIndex& index) {
  if (!index.fits(file)) {
    // The kept slots and lists belong to an earlier version and this result did not renew them, so
    // the next call has to start with a whole analysis.
    valid_ = false;
    analysis_ = analysePlan(file, calendar);
    return analysis_;
  }
  if (!valid_ || !followMoves(file, calendar, index)) {
    // A calendar of its own goes with the kept table: both are needed after this call, and the
    // settings are compared at the next one.
    calendar_ = std::make_unique<WorkCalendar>(calendar.settings());
    const DateSpan range = planDates(file);
    days_ = std::make_unique<WorkingDayTable>(*calendar_, range.start, range.end);
    analysis_ = analyse(file, *days_, index, *state_);
    valid_ = true;
    ++wholeAnalyses_;
  }
  tasks_ = file.tasks;
  milestones_ = file.milestones;
  links_ = file.dependencies;
  // The generation says something only about one index, so the address of that index is kept with
  // it.
  generation_ = index.generation();
  indexSeen_ = &index;
  return analysis_;
}

// Answers true when the kept analysis was brought up to date. Each false comes before anything
// kept is changed, so the caller can go on to a whole analysis. Call it only with valid_ set, as
// it reads the kept calendar, table and state.
bool PlanAnalyser::followMoves(const ProjectFile& file, const WorkCalendar& calendar,
                               const PlanIndex& index) {
  // The same links, calendar and cycles (whose names are said) as last time.
  if (&index != indexSeen_ || index.generation() != generation_ ||
      !(calendar.settings() == calendar_->settings()) || !analysis_.cycle.empty() ||
      file.tasks.size() != tasks_.size() || file.milestones.size() != milestones_.size() ||
      file.dependencies.size() != links_.size()) {
    return false;
  }
  bool same = true;
  const bool linksCut =
      file.dependencies.forEachUnsharedRun(links_, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e && same; ++i) {
          // Type and lag are compared here because the index does not look at them; a change in
          // either alters the distances to the plan's end.
          same = file.dependencies[i].type == links_[i].type &&
                 file.dependencies[i].lag == links_[i].lag;
        }
      });
  if (!linksCut || !same) return false;
  // The items that moved, each keeping its working days.
  State& st = *state_;
  std::vector<std::pair<std::uint32_t, Slots>> moved;
  const auto look = [&](std::uint32_t place, DateSpan before, DateSpan now) {
    // A record that was edited without touching its dates, such as a new name, is no move.
    if (before.start == now.start && before.end == now.end) return;
    // The table of the last whole analysis stays in use even for dates outside it: its counts run
    // on through the calendar in the same numbering, so old and new slots can be compared.
    const Slots slots = index.isMilestone(place) ? milestoneSlots(*days_, now.start)
                                                 : taskSlots(*days_, now.start, now.end);
    // Distances to the plan's end depend on lengths, so a task that went from 5 to 4 working days
    // needs a whole analysis.
    if (slots.length() != st.slots[place].length()) same = false;
    moved.emplace_back(place, slots);
  };
  const bool tasksCut = file.tasks.forEachUnsharedRun(tasks_, [&](std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
      look(static_cast<std::uint32_t>(i), {tasks_[i].startDate, tasks_[i].endDate},
           {file.tasks[i].startDate, file.tasks[i].endDate});
    }
  });
  const std::size_t tasks = file.tasks.size();
  const bool milestonesCut =
      file.milestones.forEachUnsharedRun(milestones_, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) {
          look(static_cast<std::uint32_t>(tasks + i), {milestones_[i].date, milestones_[i].date},
               {file.milestones[i].date, file.milestones[i].date});
        }
      });
  const std::size_t n = st.slots.size();
  // With many moves a whole analysis is chosen instead; for 800 items the limit is 116.
  if (!tasksCut || !milestonesCut || !same || moved.size() > n / 8 + 16) return false;

  // All slots are renewed before any link is looked at, since a link may run between two items
  // that both moved.
  for (const auto& [place, slots] : moved) st.slots[place] = slots;
  const auto item = [&](std::size_t place) -> TaskPlanning& {
    return place < tasks ? analysis_.tasks[place] : analysis_.milestones[place - tasks];
  };
  // Forward: the links into what moved and into its successors.
  std::vector<std::uint32_t> touched;
  // A link's earliness changes when either end moves. That means the links into a moved item and
  // into its successors; its predecessors' incoming links stay as they were.
  for (const auto& [place, slots] : moved) {
    touched.push_back(place);
    const auto [b, e] = index.linksFrom(place);
    for (const std::uint32_t* l = b; l != e; ++l) touched.push_back(index.ends()[*l].to);
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (const std::uint32_t t : touched) {
    forwardInto(index, st.kinds, st.slots, t, item(t), analysis_.linkEarly, analysis_.conflicts);
  }
  // Backward: the latest ends keep their distance to the plan's end; only that end may move.
  long long planEnd = 0;
  for (std::size_t i = 0; i < n; ++i)
    planEnd = i == 0 ? st.slots[i].end : std::max(planEnd, st.slots[i].end);
  const auto slackOf = [&](std::size_t place) {
    if (!st.circled[place]) setSlack(item(place), planEnd + st.toPlanEnd[place], st.slots[place]);
  };
  // Every slack is measured from the plan's end, so when that shifts all are redone. Otherwise the
  // moved items alone have a new slack.
  if (planEnd != st.planEnd) {
    st.planEnd = planEnd;
    for (std::size_t i = 0; i < n; ++i) slackOf(i);
  } else {
    for (const auto& [place, slots] : moved) slackOf(place);
  }
  return true;
}

Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar,
                    const std::vector<std::string>& changed) {
  return pushSuccessors(file, calendar, PlanIndex(file), changed);
}

// Moves items later where a link demands it and never earlier. The changed items are the starting
// points with the dates they already have in `file`, and the result lists the moves without
// applying them.
Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar, const PlanIndex& index,
                    const std::vector<std::string>& changed) {
  if (!index.fits(file)) return pushSuccessors(file, calendar, changed);
  Push out;
  std::vector<std::uint32_t> roots;
  for (const std::string& id : changed) {
    // Ids that are not in the plan are ignored.
    if (const auto at = index.placeOf(id)) roots.push_back(static_cast<std::uint32_t>(*at));
  }
  // What the push reaches, in the links' order; a cycle among it stops the push.
  const LinkGroups groups = linkGroups(index, roots);
  out.cycle = cycleNames(file, index, groups);
  // No moves are returned at all, not even for items outside the circle, so a caller never gets
  // half a push.
  if (!out.cycle.empty()) return out;

  const DateSpan range = planDates(file);
  const WorkingDayTable days(calendar, range.start, range.end);
  const bool inWorkingDays = calendar.settings().durationInWorkingDays;
  const std::size_t tasks = index.taskCount();
  // Holds just the items that were pushed; spanOf reads the others from the document.
  std::unordered_map<std::size_t, DateSpan> spans;
  const auto spanOf = [&](std::size_t t) {
    const auto it = spans.find(t);
    if (it != spans.end()) return it->second;
    if (t < tasks) return DateSpan{file.tasks[t].startDate, file.tasks[t].endDate};
    const IsoDate date = file.milestones[t - tasks].date;
    return DateSpan{date, date};
  };
  const auto slotsAt = [&](std::size_t t, DateSpan span) {
    return t < tasks ? taskSlots(days, span.start, span.end) : milestoneSlots(days, span.start);
  };
  // By the time an item is reached, all its predecessors within the push have handed on their
  // final dates, so its own span is final and one pass will do.
  for (std::uint32_t t : groups.order) {
    const Slots from = slotsAt(t, spanOf(t));
    const auto [b, e] = index.linksFrom(t);
    for (const std::uint32_t* l = b; l != e; ++l) {
      const std::uint32_t s = index.ends()[*l].to;
      if (s == t) continue;
      const Dependency& link = file.dependencies[*l];
      DateSpan now = spanOf(s);
      Slots at = slotsAt(s, now);
      // A task that keeps its calendar days may gain or lose working days on the way: moved
      // again until the link holds (its end only grows with its start).
      bool moved = false;
      // Take a Thursday and Friday task, slots {3, 5}, that keeps its calendar length and must end
      // at 6 through an FF link. The first round puts it on Friday and Saturday, {4, 5}, still one
      // short; the second on Monday and Tuesday, {5, 7}, and the link holds. The bound keeps the
      // loop finite in any case.
      for (int round = 0; round < 64; ++round) {
        const long long early = requiredFirst(link.type, link.lag, from, at.length()) - at.first;
        if (early <= 0) break;
        now = spanAt(days, s >= tasks, inWorkingDays, now, at.first + early);
        at = slotsAt(s, now);
        moved = true;
        // At the last possible date another round could not move it any further.
        if (now.end >= IsoDate::kMax) break;
      }
      if (moved) spans[s] = now;
    }
  }
  for (std::uint32_t t : groups.order) {
    if (const auto it = spans.find(t); it != spans.end()) {
      out.moved.emplace_back(t, it->second);
      // Dates end on 31-12-9999: a push that reaches it would pile items on that day.
      if (it->second.end >= IsoDate::kMax) out.beyondCalendar = true;
    }
  }
  return out;
}

// The places must come from an index that fits `file`. Changing dates does not disturb them, so
// the moves can be applied in any order.
void applyMoves(ProjectFile& file, const PlanIndex& index,
                const std::vector<std::pair<std::size_t, DateSpan>>& moved) {
  for (const auto& [at, span] : moved) {
    if (index.isMilestone(at)) {
      file.milestones.edit(at - index.taskCount()).date = span.start;
    } else {
      Task& t = file.tasks.edit(at);
      t.startDate = span.start;
      t.endDate = span.end;
    }
  }
}

// Unlike pushSuccessors this also pulls items forward: each linked item that may move goes to
// exactly the slot its links require. Items without incoming links stay where they are and act as
// anchors.
Push recalculatePlan(const ProjectFile& file, const WorkCalendar& calendar,
                     const PlanIndex& index) {
  if (!index.fits(file)) return recalculatePlan(file, calendar, PlanIndex(file));
  Push out;
  const Items items = itemsOf(file);
  const DateSpan range = planDates(file);
  const WorkingDayTable days(calendar, range.start, range.end);
  const std::size_t n = items.spans.size();
  std::vector<DateSpan> spans = items.spans;
  std::vector<Slots> slots(n);
  for (std::size_t i = 0; i < n; ++i) slots[i] = slotsOf(days, items, i, spans[i]);
  // A task with progress, or marked as under way or completed, keeps its dates but still counts as
  // a predecessor for others. Milestones may always move.
  const auto movable = [&](std::size_t i) {
    if (i >= items.tasks) return true;
    const Task& t = file.tasks[i];
    return t.progress == 0 && t.status != TaskStatus::in_progress &&
           t.status != TaskStatus::completed;
  };
  const LinkGroups& groups = index.groups();
  out.cycle = cycleNames(file, index, groups);
  for (std::size_t g = 0; g < groups.groups(); ++g) {
    // Items in a circle stay, and their present slots still bind the items after them.
    if (groups.cyclic(g)) continue;
    const std::uint32_t t = groups.order[groups.start[g]];
    if (!movable(t)) continue;
    const auto [b, e] = index.linksInto(t);
    std::optional<long long> first;
    for (const std::uint32_t* l = b; l != e; ++l) {
      const std::uint32_t p = index.ends()[*l].from;
      if (p == t) continue;
      const Dependency& link = file.dependencies[*l];
      const long long want = requiredFirst(link.type, link.lag, slots[p], slots[t].length());
      // The strictest link wins: FS links with lag 0 from predecessors that end at slots 5 and 8
      // give 8, so the task starts on the ninth working day.
      first = first ? std::max(*first, want) : want;
    }
    // Already on the working day its links allow (a start on the weekend before it too).
    if (!first || *first == slots[t].first) continue;
    // Its working days kept, as the links count them.
    const DateSpan span = spanAt(days, t >= items.tasks, true, spans[t], *first);
    if (span.start == spans[t].start && span.end == spans[t].end) continue;
    // Both are renewed at once, because successors later in the order read their predecessor's new
    // slots.
    spans[t] = span;
    slots[t] = slotsOf(days, items, t, span);
    out.moved.emplace_back(t, span);
    if (span.end >= IsoDate::kMax) out.beyondCalendar = true;
  }
  return out;
}

std::string recalculatedText(std::size_t moved) {
  if (moved == 0) return std::string(msg(Msg::recalculatedNothing));
  if (moved == 1) return std::string(msg(Msg::recalculatedOne));
  return msgWith(Msg::recalculated, {{"n", std::to_string(moved)}});
}

// Checks the links of an item as it is being typed, which need not be in the document yet. It
// therefore looks up the predecessors by id itself instead of using a PlanIndex.
TypedLinks typedLinks(const ProjectFile& file, const WorkCalendar& calendar,
                      const TypedItem& item) {
  TypedLinks out;
  // The predecessors the links name: a task first where a task and a milestone share an id.
  struct Found {
    DateSpan span;
    bool milestone = false;
    const Task* task = nullptr;
    const std::string* name = nullptr;
  };
  // The keys look into the ids of item.links, which outlive the map. An entry whose name stays
  // null belongs to an id that no task or milestone has, and its link is passed over.
  std::unordered_map<std::string_view, Found> found;
  for (const Dependency& d : item.links) {
    if (!d.fromTaskId.empty()) found.emplace(d.fromTaskId, Found{});
  }
  for (const Task& t : file.tasks) {
    const auto it = found.find(t.id);
    // An entry that already has a name is left alone, so the first record with the id counts.
    if (it != found.end() && !it->second.name) {
      it->second = Found{{t.startDate, t.endDate}, false, &t, &t.name};
    }
  }
  for (const Milestone& m : file.milestones) {
    const auto it = found.find(m.id);
    if (it != found.end() && !it->second.name)
      it->second = Found{{m.date, m.date}, true, nullptr, &m.name};
  }
  IsoDate from = item.span.start;
  IsoDate to = item.span.end;
  for (const auto& [id, f] : found) {
    if (!f.name) continue;
    from = std::min(from, f.span.start);
    to = std::max(to, f.span.end);
  }
  const WorkingDayTable days(calendar, from, to);
  const auto slotsOf = [&](DateSpan span, bool milestone) {
    return milestone ? milestoneSlots(days, span.start) : taskSlots(days, span.start, span.end);
  };
  const Slots own = slotsOf(item.span, item.milestone);
  std::optional<long long> need;
  for (const Dependency& d : item.links) {
    const auto it = found.find(d.fromTaskId);
    if (it == found.end() || !it->second.name) continue;
    const Found& p = it->second;
    const long long want = requiredFirst(d.type, d.lag, slotsOf(p.span, p.milestone), own.length());
    need = need ? std::max(*need, want) : want;
    // Text and number come from the link that is broken worst; of equals, the first in the item's
    // list.
    if (want - own.first > out.early) {
      out.early = want - own.first;
      out.text = linkConflictText(out.early, d, p.task, *p.name);
    }
  }
  // A task starts on the working day after slot `need`; a milestone lies at the end of its day.
  if (need) out.earliest = days.workingDay(item.milestone ? *need : *need + 1);
  return out;
}

// Returns a changed copy of the document, or nothing when the task is not found. `file` itself
// stays as it was.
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
  const DateSpan range = planDates(file);
  const WorkingDayTable days(calendar, range.start, range.end);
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
  // Successors follow only if the plan is set that way and the task now ends later; moving it
  // forward in time, to an earlier end, leaves them in place.
  if (file.project.calendar.successorsFollow && task.endDate < span.end) {
    // Made from the copy with the task already moved, because the push starts from the dates it
    // finds there.
    const PlanIndex index(out.file);
    out.push = pushSuccessors(out.file, calendar, index, {std::string(taskId)});
    applyMoves(out.file, index, out.push.moved);
  }
  return out;
}

std::string pushBeyondCalendarMessage() {
  return std::string(msg(Msg::pushBeyondCalendar));
}

namespace {
std::string nameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return list;
}
}  // namespace

std::string cycleMessage(const std::vector<std::string>& names) {
  return msgWith(Msg::pushCycle, {{"taken", nameList(names)}});
}

std::string recalculateCycleText(const std::vector<std::string>& names) {
  return msgWith(Msg::recalculateCycle, {{"taken", nameList(names)}});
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

std::string linkShortText(const Dependency& link) {
  std::string text(linkTypeLabel(link.type));
  // A negative lag brings its own minus sign, so a plus is added for positive ones alone: "EB +2"
  // and "EB -1".
  if (link.lag != 0) text += (link.lag > 0 ? " +" : " ") + std::to_string(link.lag);
  return text;
}

std::string linkEarlyText(long long workingDays, const Dependency& link,
                          const std::string& predecessorName) {
  // FF and SF links bind the successor's end, so their wording is about ending too early instead
  // of starting.
  const bool ends = link.type == LinkType::FF || link.type == LinkType::SF;
  const Msg text = workingDays == 1 ? (ends ? Msg::linkEndsEarlyOne : Msg::linkStartsEarlyOne)
                                    : (ends ? Msg::linkEndsEarly : Msg::linkStartsEarly);
  return msgWith(text, {{"n", std::to_string(workingDays)},
                        {"koppeling", linkShortText(link)},
                        {"naam", predecessorName}});
}

std::string linkConflictText(long long workingDays, const Dependency& link, const Task* fromTask,
                             const std::string& predecessorName) {
  // An FS link from a task can be explained by the date that task ends. Other types, and links
  // from a milestone, get the wording that names the link itself.
  return link.type == LinkType::FS && fromTask ? startsEarlyText(workingDays, *fromTask)
                                               : linkEarlyText(workingDays, link, predecessorName);
}

std::string drivenByText(const Dependency& link, const std::string& predecessorName) {
  std::string how(linkTypeLabel(link.type));
  if (link.lag != 0) how += " " + lagText(link.lag);
  return msgWith(Msg::drivenBy, {{"naam", predecessorName}, {"koppeling", how}});
}

std::string lagText(int lag) {
  if (lag == 0) return {};
  return (lag > 0 ? "+" : "") + std::to_string(lag) + " wd";
}

std::string slackText(long long slack) {
  return msgWith(Msg::slackLabel, {{"n", std::to_string(slack)}});
}

std::string noWorkingDaysText(const WorkCalendar& calendar, IsoDate start, IsoDate end) {
  // Empty text means there is nothing to report: the dates are reversed or at least one working
  // day lies between them.
  if (end < start || calendar.workingDaysBetween(start, end) > 0) return {};
  // Named by the first day off that has a name (a weekend has none of its own).
  std::string name;
  for (IsoDate d = start; !(end < d) && name.empty(); d = addDays(d, 1)) {
    name = calendar.dayOffName(d);
    // Limits the search through a very long period without working days; the weekend wording is
    // then used if no name was found.
    if (daysBetween(start, d) > 400) break;
  }
  if (name.empty()) name = std::string(msg(Msg::inTheWeekend));
  // This name needs a phrase of its own to fit into the sentence, as the weekend does.
  if (name == msg(Msg::bouwvak)) name = std::string(msg(Msg::inTheBouwvak));
  return msgWith(Msg::noWorkingDays, {{"naam", name}});
}

// Empty for a plan without tasks or milestones. The last end date is set against the deadline if
// there is one, else against the project's end.
std::string planEndText(const ProjectFile& file, const WorkCalendar& calendar,
                        std::optional<IsoDate> deadline) {
  std::optional<IsoDate> end;
  for (const Task& t : file.tasks) end = end ? std::max(*end, t.endDate) : t.endDate;
  for (const Milestone& m : file.milestones) end = end ? std::max(*end, m.date) : m.date;
  if (!end) return {};
  const IsoDate limit = deadline.value_or(file.project.endDate);
  const std::string what(msg(deadline ? Msg::planEndDeadline : Msg::planEndProjectEnd));
  // The earlier of the two dates is not counted and the later one is, so from a Friday limit to an
  // end on Tuesday is 2 working days.
  const long long n = *end > limit ? calendar.workingDaysBetween(addDays(limit, 1), *end)
                                   : calendar.workingDaysBetween(addDays(*end, 1), limit);
  // Zero covers more than equal dates: an end on Sunday against a limit on the Friday before has
  // no working day in between and also reads as on time.
  if (n == 0) return msgWith(Msg::planEndOn, {{"grens", what}});
  return msgWith(*end > limit ? (n == 1 ? Msg::planEndAfterOne : Msg::planEndAfter)
                              : (n == 1 ? Msg::planEndBeforeOne : Msg::planEndBefore),
                 {{"n", std::to_string(n)}, {"grens", what}});
}

std::string successorsMovingText(std::size_t count) {
  if (count == 0) return {};
  if (count == 1) return std::string(msg(Msg::successorMoving));
  return msgWith(Msg::successorsMoving, {{"n", std::to_string(count)}});
}

}  // namespace bw
