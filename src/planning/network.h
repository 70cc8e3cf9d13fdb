#pragma once
// Planning in working days: the rule a link sets for its successor (with its lag), how early a
// successor starts against it, how much room a task has before it holds up its successors
// (its speling) and which tasks decide the end, durations that keep their working days when a
// task moves, and successors pushed forward along their chains. Pure rules on the document and
// the working calendar; the chart, the forms, the paper and the command line only show them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/calendar.h"
#include "document/id_map.h"
#include "document/model.h"
#include "planning/work_calendar.h"

namespace bw {

// Working days over a span of dates, counted once from the calendar into a table, so that a
// whole plan's questions cost a lookup each. Questions outside the span ask the calendar.
class WorkingDayTable {
 public:
  // The table covers [from, to]; a span of more than about 550 years is not tabled.
  WorkingDayTable(const WorkCalendar& calendar, IsoDate from, IsoDate to);

  const WorkCalendar& calendar() const { return calendar_; }
  bool isWorkingDay(IsoDate date) const;
  long long between(IsoDate from, IsoDate to) const;  // both included; 0 when `to` < `from`
  // The n-th working day from `start` on (start itself first when it is one).
  IsoDate forward(IsoDate start, long long n) const;
  // The n-th working day counted back from `end` (end itself first when it is one).
  IsoDate back(IsoDate end, long long n) const;

  // Working days numbered along the calendar: count(d) is the number of working days up to and
  // including d from a fixed day on (negative before it), so that count(d) - count(d - 1) is 1
  // on a working day and 0 on a day off; countBefore(d) leaves d out. workingDay(k) is the
  // working day whose count is k (31-12-9999 or 1-1-0001 where the calendar ends).
  long long count(IsoDate date) const;
  long long countBefore(IsoDate date) const;
  IsoDate workingDay(long long k) const;

 private:
  bool covers(IsoDate date) const { return tabled_ && first_ <= date && date <= last_; }
  long long upTo(IsoDate date) const;  // working days from first_ through date
  IsoDate nth(long long n) const;      // the n-th working day from first_ on (1: the first)

  const WorkCalendar& calendar_;
  bool tabled_ = false;
  IsoDate first_, last_;               // without a table: the day counts start at first_
  std::vector<std::int32_t> running_;  // working days from first_ through each day
  std::vector<std::int32_t> days_;     // the n-th working day's distance from first_, by n - 1
};

// The items in the links' order: their strongly connected groups (Tarjan's, without recursion),
// each group after every group with a link into it. A group of more than one item is a cycle.
// Given `roots`, only the items reached from them along the links.
struct LinkGroups {
  std::vector<std::uint32_t> order;  // item places, group by group
  std::vector<std::uint32_t> start;  // where each group starts in `order`, one more at the end
  std::size_t groups() const { return start.empty() ? 0 : start.size() - 1; }
  bool cyclic(std::size_t g) const { return start[g + 1] - start[g] > 1; }
};

// The links of a plan resolved to the places of their items: the tasks in the document's order,
// then the milestones in theirs. Following the next version of the document costs a look at
// what changed between the two: found again only when an item's id or a link's ends changed,
// or records came or went.
class PlanIndex {
 public:
  static constexpr std::uint32_t none = static_cast<std::uint32_t>(-1);
  struct Ends {
    std::uint32_t from = none;  // predecessor's place; none when the link names no item
    std::uint32_t to = none;
  };

  PlanIndex() = default;
  explicit PlanIndex(const ProjectFile& file) { follow(file); }
  // Its table looks at its own copies of the ids: moved, never copied.
  PlanIndex(const PlanIndex&) = delete;
  PlanIndex& operator=(const PlanIndex&) = delete;
  PlanIndex(PlanIndex&&) = default;
  PlanIndex& operator=(PlanIndex&&) = default;
  // Returns whether the links were found again.
  bool follow(const ProjectFile& file);

  std::size_t taskCount() const { return taskCount_; }
  std::size_t itemCount() const { return outStart_.empty() ? 0 : outStart_.size() - 1; }
  bool isMilestone(std::size_t place) const { return place >= taskCount_; }
  // By the links' places.
  const std::vector<Ends>& ends() const { return ends_; }
  // The places of the links out of and into the item at `place`.
  std::pair<const std::uint32_t*, const std::uint32_t*> linksFrom(std::size_t place) const {
    return {outLinks_.data() + outStart_[place], outLinks_.data() + outStart_[place + 1]};
  }
  std::pair<const std::uint32_t*, const std::uint32_t*> linksInto(std::size_t place) const {
    return {inLinks_.data() + inStart_[place], inLinks_.data() + inStart_[place + 1]};
  }
  // The place of the task or milestone with this id (a task first where both have it).
  std::optional<std::size_t> placeOf(std::string_view id) const;
  // The links' order of the whole plan (linkGroups), worked out once for as long as the links'
  // ends stay: an edit of dates, lags or types keeps it. Not for use from two threads at once.
  const LinkGroups& groups() const;
  // Counts the times the links were found again: the same number, the same links' ends.
  std::uint64_t generation() const { return generation_; }
  // Whether it was made for a plan of this many tasks, milestones and links (the rules that
  // take an index check it, and make their own for any other plan).
  bool fits(const ProjectFile& file) const {
    return built_ && taskCount_ == file.tasks.size() &&
           itemCount() == file.tasks.size() + file.milestones.size() &&
           ends_.size() == file.dependencies.size();
  }

 private:
  static constexpr std::size_t kMilestoneMark = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);
  bool unchanged(const ProjectFile& file) const;
  bool sameMilestones(const ProjectFile& file) const;
  std::vector<std::string> ids_;           // the tasks' ids by place, keys of places_
  std::vector<std::string> milestoneIds_;  // the milestones' ids, keys of places_
  IdMap<std::size_t> places_;  // the first item of each id: a task's place, or a milestone's
                               // number with kMilestoneMark
  RecordList<Task> tasks_;     // what was resolved: copies sharing the document's
  RecordList<Milestone> milestones_;
  RecordList<Dependency> dependencies_;
  bool built_ = false;
  std::size_t taskCount_ = 0;
  std::vector<Ends> ends_;
  std::vector<std::uint32_t> outStart_;  // by item place, one more at the end
  std::vector<std::uint32_t> outLinks_;
  std::vector<std::uint32_t> inStart_;
  std::vector<std::uint32_t> inLinks_;
  mutable std::shared_ptr<const LinkGroups> groups_;  // none until asked for
  std::uint64_t generation_ = 0;
};

// The groups of the whole plan are index.groups().
LinkGroups linkGroups(const PlanIndex& index);
LinkGroups linkGroups(const PlanIndex& index, const std::vector<std::uint32_t>& roots);

// Where an item lies in the numbered working days: a task occupies [first, end), from its
// first working day on or after its start to one past its last working day on or before its
// end; a milestone is a point at the end of its day (first = end).
struct Slots {
  long long first = 0;
  long long end = 0;
  long long length() const { return end - first; }
};
Slots taskSlots(const WorkingDayTable& days, IsoDate start, IsoDate end);
Slots milestoneSlots(const WorkingDayTable& days, IsoDate date);
// The slot a link asks its successor (of `length` working days) to start at, at the least:
// FS: the predecessor's end + lag; SS: its first + lag; FF and SF the same for the successor's end.
long long requiredFirst(LinkType type, int lag, Slots predecessor, long long length);
// The slot a link lets its predecessor (of `length` working days) end by, at the most, for a
// successor that must end by `successorLatestEnd`.
long long latestEndFor(LinkType type, int lag, long long successorLatestEnd,
                       long long successorLength, long long length);
// Which ends a link ties, as its route is drawn: the predecessor's end (EB, EE) or start (BB,
// BE), and the successor's start (EB, BB) or end (EE, BE).
inline bool leavesPredecessorEnd(LinkType type) {
  return type == LinkType::FS || type == LinkType::FF;
}
inline bool reachesSuccessorStart(LinkType type) {
  return type == LinkType::FS || type == LinkType::SS;
}
// "EB", "BB", "EE", "BE": how the planner names the types.
std::string_view linkTypeLabel(LinkType type);

// The first day a link lets its successor start: the (lag + 1)-th working day after the
// predecessor's end (lag 0: the next working day). A negative lag counts back: −1 is the
// predecessor's last working day (on or before its end), −2 the working day before that.
IsoDate earliestStart(const WorkingDayTable& days, IsoDate predecessorEnd, int lag);
// The last day the predecessor may end on without a successor that starts on `successorStart`
// starting too early.
IsoDate latestEnd(const WorkingDayTable& days, IsoDate successorStart, int lag);
// The working days a successor starts too early: from its start up to its earliest start; 0
// when it starts in time (a start on a day off counts from the next working day).
long long workingDaysEarly(const WorkingDayTable& days, IsoDate predecessorEnd, int lag,
                           IsoDate successorStart);
// From `end` to `latest` in working days: the days after the end through the latest end, or,
// negative, those after the latest end through the end.
long long workingDaysSlack(const WorkingDayTable& days, IsoDate end, IsoDate latest);

// The dates a plan spans: its project period, its tasks and its milestones.
DateSpan planDates(const ProjectFile& file);

// What of the plan lies after the project's end date: the tasks that end after it and the
// milestones after it, and the last such day. None when everything lies within the period.
struct PastPeriod {
  std::size_t tasks = 0;
  std::size_t milestones = 0;
  IsoDate last;
  friend bool operator==(const PastPeriod&, const PastPeriod&) = default;
};
std::optional<PastPeriod> pastProjectPeriod(const ProjectFile& file);
// "3 taken lopen door tot 21-10-2027, na de einddatum van het project"
std::string pastPeriodText(const PastPeriod& past);
// The same for the command line, with "buiten de projectperiode" and the period's end.
std::string pastPeriodNotice(const PastPeriod& past, IsoDate periodEnd);

// A task moved to start on `start`. In working days: it keeps its working days (a task without
// any keeps its calendar days); else it keeps its calendar days.
DateSpan movedSpan(const WorkingDayTable& days, bool inWorkingDays, DateSpan span, IsoDate start);

// What the rules say of a whole plan. Every link of every type counts, between tasks and
// milestones; the speling is the total float: how many working days an item may end later
// without moving the plan's end (the latest end of any task or milestone), along every chain of
// links after it.
struct TaskPlanning {
  long long workingDays = 0;
  long long early = 0;    // working days it starts (or ends) too early for a link (0: none)
  long long slack = 0;    // speling in working days (0 for an item on a cycle)
  bool critical = false;  // slack <= 0: on the longest path
  bool inCycle = false;   // on a cycle of links: no speling
  // The link that sets its earliest start (the tightest), when it has predecessors.
  std::uint32_t driving = PlanIndex::none;
};
struct PlanAnalysis {
  std::vector<TaskPlanning> tasks;       // by the tasks' places in the document
  std::vector<TaskPlanning> milestones;  // by the milestones' places
  std::vector<long long> linkEarly;  // by the links' places: working days too early, 0 when not
  std::size_t conflicts = 0;         // links broken
  std::vector<std::string> cycle;    // the names of the items on cycles
  const TaskPlanning& item(const PlanIndex& index, std::size_t place) const {
    return index.isMilestone(place) ? milestones[place - index.taskCount()] : tasks[place];
  }
};
// `index` follows `file`.
PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar);
PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar,
                         const PlanIndex& index);

// The analysis of a plan followed from version to version, as the chart reads it after each
// edit: an edit that only moves items, each keeping its working days, with the same links,
// lags, types and calendar and no cycle, is worked in where it reaches (the links into and out
// of what moved; every speling only when the plan's end moves); any other edit is analysed
// whole. Equal to analysePlan of the version it followed last.
class PlanAnalyser {
 public:
  PlanAnalyser();
  ~PlanAnalyser();
  PlanAnalyser(const PlanAnalyser&) = delete;
  PlanAnalyser& operator=(const PlanAnalyser&) = delete;
  PlanAnalyser(PlanAnalyser&&) noexcept;
  PlanAnalyser& operator=(PlanAnalyser&&) noexcept;
  // `index` follows `file`; an edit is worked in only when it is the index followed with last.
  const PlanAnalysis& follow(const ProjectFile& file, const WorkCalendar& calendar,
                             const PlanIndex& index);
  const PlanAnalysis& analysis() const { return analysis_; }
  // How many times it analysed a whole plan (the rest were worked in).
  std::size_t wholeAnalyses() const { return wholeAnalyses_; }

  struct State;
  static PlanAnalysis analyse(const ProjectFile& file, const WorkingDayTable& days,
                              const PlanIndex& index, State& state);

 private:
  bool followMoves(const ProjectFile& file, const WorkCalendar& calendar, const PlanIndex& index);

  PlanAnalysis analysis_;
  std::unique_ptr<State> state_;
  bool valid_ = false;
  std::unique_ptr<WorkCalendar> calendar_;  // the working days' numbering of `state_`
  std::unique_ptr<WorkingDayTable> days_;
  RecordList<Task> tasks_;  // the version analysed: copies sharing the document's
  RecordList<Milestone> milestones_;
  RecordList<Dependency> links_;
  std::size_t wholeAnalyses_ = 0;
  const PlanIndex* indexSeen_ = nullptr;  // the index it followed with, and its generation
  std::uint64_t generation_ = 0;
};

// Successors pushed later after the items `changed` moved: each just enough for its links of
// every type, keeping its length (working days when the calendar counts them, else calendar
// days), along whole chains; never earlier. A cycle among the items the push reaches stops it:
// nothing moves and the cycle's names are given.
struct Push {
  // Item places (tasks, then milestones as in PlanIndex) with their new spans (a milestone's
  // date is both ends).
  std::vector<std::pair<std::size_t, DateSpan>> moved;
  std::vector<std::string> cycle;
  // A task would be pushed onto 31-12-9999, the last day a plan can hold: the edit that asks
  // for it is refused (pushMessage).
  bool beyondCalendar = false;
};
Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar,
                    const std::vector<std::string>& changed);
Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar, const PlanIndex& index,
                    const std::vector<std::string>& changed);
// Puts what a push or a recalculation moved into the document.
void applyMoves(ProjectFile& file, const PlanIndex& index,
                const std::vector<std::pair<std::size_t, DateSpan>>& moved);

// "Planning doorrekenen": every task that has not started (no progress, status neither in
// progress nor completed) and every milestone that has predecessors moves to the earliest day
// its links allow, earlier or later, keeping its working days; the rest keep their dates.
// Items on a cycle stay where they are and are named.
Push recalculatePlan(const ProjectFile& file, const WorkCalendar& calendar, const PlanIndex& index);
// "Planning doorgerekend: 3 taken en mijlpalen verschoven", "… niets verschoven"
std::string recalculatedText(std::size_t moved);
// "Taak b, Taak c volgen elkaar in een kring en bleven staan."
std::string recalculateCycleText(const std::vector<std::string>& names);

// An item as its form holds it, with the links typed into it (their `toTaskId` is not read;
// a link that names no item counts nothing).
struct TypedItem {
  DateSpan span;  // a milestone's date is both ends
  bool milestone = false;
  std::vector<Dependency> links;
};
// How its typed links stand: the working days the most broken one is broken by, with its text,
// and the earliest day the links let it start on (a milestone: its date), its working days
// kept; none when no link names an item.
struct TypedLinks {
  long long early = 0;
  std::string text;
  std::optional<IsoDate> earliest;
};
TypedLinks typedLinks(const ProjectFile& file, const WorkCalendar& calendar, const TypedItem& item);

// Moves the task `n` working days (negative: earlier) as a drag does with the project's
// choices: its length kept as the calendar counts it, successors pushed when the project says
// they follow. The new document, or none for an unknown task; `push` tells what else moved.
struct Shift {
  ProjectFile file;
  Push push;
};
std::optional<Shift> shiftTask(const ProjectFile& file, std::string_view taskId, long long n);

// "Deze wijziging schuift taken voorbij 31-12-9999, de laatste dag van een planning; …"
std::string pushBeyondCalendarMessage();
// "Opvolgers zijn niet verschoven: Taak b, Taak c volgen elkaar in een kring."
std::string cycleMessage(const std::vector<std::string>& names);

// ---- what the rules say, in words ----
// "2 koppelingen in conflict", "1 koppeling in conflict"; empty for none.
std::string conflictCountText(std::size_t conflicts);
// "Begint 3 werkdagen te vroeg: voorganger Storten eindigt vr 12-03-2027"
std::string startsEarlyText(long long workingDays, const Task& predecessor);
// A link as the planner writes it: "EB", "BB +5", "EE -2".
std::string linkShortText(const Dependency& link);
// "Begint 2 werkdagen te vroeg: BB +5 na Metselwerk woning 1-2" ("Eindigt …" for EE and BE).
std::string linkEarlyText(long long workingDays, const Dependency& link,
                          const std::string& predecessorName);
// What a broken link says: a finish-to-start link from a task names when that task ends
// ("Begint 3 werkdagen te vroeg: voorganger Storten eindigt vr 12-03-2027"), every other link its
// type and lag (linkEarlyText). `fromTask` is the predecessor when it is a task.
std::string linkConflictText(long long workingDays, const Dependency& link, const Task* fromTask,
                             const std::string& predecessorName);
// "Gestuurd door: Storten (EB +5 wd)"
std::string drivenByText(const Dependency& link, const std::string& predecessorName);
// A lag as the chart and the CSV show it: "+5 wd", "-2 wd"; empty for 0.
std::string lagText(int lag);
// "Speling: 4 wd"
std::string slackText(long long slack);
// For a span without a working day: "0 werkdagen — valt in de bouwvak" (or the day off's
// name); empty when the span holds a working day.
std::string noWorkingDaysText(const WorkCalendar& calendar, IsoDate start, IsoDate end);
// Where the plan's end (the last end of a task or milestone) stands in werkdagen against the
// contract's deadline, or without one the project's end date: "Planning eindigt 7 werkdagen na
// de uiterlijke oplevering", "… 3 werkdagen vóór de einddatum van het project", "… op …". Empty
// for a plan without tasks or milestones.
std::string planEndText(const ProjectFile& file, const WorkCalendar& calendar,
                        std::optional<IsoDate> deadline);
// "+4 opvolgers", "+1 opvolger"; empty for none.
std::string successorsMovingText(std::size_t count);

}  // namespace bw
