#pragma once
// Planning in working days: the rule a link sets for its successor (with its lag), how early a
// successor starts against it, how much room a task has before it holds up its successors
// (its speling) and which tasks decide the end, durations that keep their working days when a
// task moves, and successors pushed forward along their chains. Pure rules on the document and
// the working calendar; the chart, the forms, the paper and the command line only show them.

#include <cstddef>
#include <cstdint>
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

 private:
  bool covers(IsoDate date) const { return tabled_ && first_ <= date && date <= last_; }
  long long upTo(IsoDate date) const;  // working days from first_ through date
  IsoDate nth(long long n) const;      // the n-th working day from first_ on (1: the first)

  const WorkCalendar& calendar_;
  bool tabled_ = false;
  IsoDate first_, last_;
  std::vector<std::int32_t> running_;  // working days from first_ through each day
  std::vector<std::int32_t> days_;     // the n-th working day's distance from first_, by n - 1
};

// The links of a plan resolved to the places of their tasks, with the links out of each task.
// Following the next version of the document costs a look at what changed between the two:
// found again only when a task's id or a link's tasks changed, or records came or went.
class PlanIndex {
 public:
  static constexpr std::uint32_t none = static_cast<std::uint32_t>(-1);
  struct Ends {
    std::uint32_t from = none;  // predecessor's place; none when the link names no task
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

  // By the links' places.
  const std::vector<Ends>& ends() const { return ends_; }
  // The places of the links out of the task at `place`.
  std::pair<const std::uint32_t*, const std::uint32_t*> linksFrom(std::size_t place) const {
    return {outLinks_.data() + outStart_[place], outLinks_.data() + outStart_[place + 1]};
  }
  std::optional<std::size_t> placeOf(std::string_view taskId) const;
  // Whether it was made for a plan of this many tasks and links (the rules that take an index
  // check it, and make their own for any other plan).
  bool fits(const ProjectFile& file) const {
    return built_ && outStart_.size() == file.tasks.size() + 1 &&
           ends_.size() == file.dependencies.size();
  }

 private:
  bool unchanged(const ProjectFile& file) const;
  std::vector<std::string> ids_;  // the tasks' ids by place, the keys of places_
  IdMap<std::size_t> places_;     // the first task of each id
  RecordList<Task> tasks_;        // what was resolved: copies sharing the document's
  RecordList<Dependency> dependencies_;
  bool built_ = false;
  std::vector<Ends> ends_;
  std::vector<std::uint32_t> outStart_;  // by task place, one more at the end
  std::vector<std::uint32_t> outLinks_;
};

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

// What the rules say of a whole plan.
struct TaskPlanning {
  long long workingDays = 0;
  long long early = 0;    // working days it starts too early for its predecessor (0: none)
  long long slack = 0;    // speling: working days it may end later (negative: too late)
  bool critical = false;  // slack <= 0
};
struct PlanAnalysis {
  std::vector<TaskPlanning> tasks;   // by the tasks' places in the document
  std::vector<long long> linkEarly;  // by the links' places: working days too early, 0 when not
  std::size_t conflicts = 0;         // links whose successor starts too early
};
// The latest end of a task without successors is the project's end. `index` follows `file`.
PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar);
PlanAnalysis analysePlan(const ProjectFile& file, const WorkCalendar& calendar,
                         const PlanIndex& index);

// Successors pushed forward after the tasks `changed` ended later: each just enough for its
// link, keeping its length (working days when the calendar counts them, else calendar days),
// along whole chains; never earlier. A cycle among the tasks the push reaches stops it: nothing
// moves and the cycle's task names are given.
struct Push {
  std::vector<std::pair<std::size_t, DateSpan>> moved;  // task places with their new spans
  std::vector<std::string> cycle;
  // A task would be pushed onto 31-12-9999, the last day a plan can hold: the edit that asks
  // for it is refused (pushMessage).
  bool beyondCalendar = false;
};
Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar,
                    const std::vector<std::string>& changed);
Push pushSuccessors(const ProjectFile& file, const WorkCalendar& calendar, const PlanIndex& index,
                    const std::vector<std::string>& changed);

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
// A lag as the chart and the CSV show it: "+5 wd", "-2 wd"; empty for 0.
std::string lagText(int lag);
// "Speling: 4 wd"
std::string slackText(long long slack);
// For a span without a working day: "0 werkdagen — valt in de bouwvak" (or the day off's
// name); empty when the span holds a working day.
std::string noWorkingDaysText(const WorkCalendar& calendar, IsoDate start, IsoDate end);
// "+4 opvolgers", "+1 opvolger"; empty for none.
std::string successorsMovingText(std::size_t count);

}  // namespace bw
