#pragma once
// Where a plan stands at its peildatum: each task against the basisplanning (in working days),
// the progress it should have by now, and what the plan would look like if everything went on
// as it goes (the voorspelling), worked out along the links. The dates themselves move only
// when the user applies the voorspelling (Doorschuiven). Pure rules on the document and the
// working calendar; the chart, the paper and the command line only show them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/calendar.h"
#include "document/model.h"
#include "planning/network.h"
#include "planning/work_calendar.h"

namespace bw {

// A task more than this many percentage points below its expected progress is behind.
inline constexpr int kBehindPoints = 10;
// The vooruitblik's weeks.
inline constexpr int kDefaultLookaheadWeeks = 4;
inline constexpr int kMaxLookaheadWeeks = 52;

// The plan's peildatum: its own, else today.
IsoDate statusDateOf(const ProjectFile& file);
// A task is done when its status says so or its progress is 100.
bool isFinished(const Task& task);

// A date against the basisplanning's, in working days: late, the working days after the
// baseline date through the current one; early (negative), those after the current date
// through the baseline one.
long long varianceDays(const WorkingDayTable& days, IsoDate baseline, IsoDate current);
// The percentage a task should have done at the peildatum: its working days from its start
// through the peildatum (at most all of them) of all its working days, rounded half up. A task
// without working days is due whole once its end has passed.
int expectedProgress(const WorkingDayTable& days, DateSpan span, IsoDate statusDate);

struct TaskForecast {
  std::optional<long long> startVariance;  // none: the task has no basisplanning
  std::optional<long long> endVariance;
  int expected = 0;      // percent at the peildatum
  int behindBy = 0;      // percentage points behind when `behind`, else 0
  bool behind = false;   // started, not finished, more than kBehindPoints behind
  bool inCycle = false;  // its links run in a circle: left as it is
  DateSpan forecast;     // its dates in the voorspelling
};
struct MilestoneForecast {
  std::optional<long long> variance;  // none: the milestone has no basisplanning
  // A task that ends on or before it is expected to end after it, or its predecessors' links
  // push it later.
  bool atRisk = false;
  // The day its predecessors' voorspelling allows, when that is later than its date.
  std::optional<IsoDate> pushedTo;
};
struct Forecast {
  IsoDate statusDate;
  std::vector<TaskForecast> tasks;            // by the tasks' places in the document
  std::vector<MilestoneForecast> milestones;  // by the milestones' places
  std::vector<std::size_t> moving;            // places of the tasks whose dates would move
  std::vector<std::string> cycle;             // names of the tasks left alone, in plan order
  std::size_t behind = 0;
  std::size_t atRisk = 0;
  std::optional<IsoDate> end;  // the last forecast end or milestone date; none for an empty plan
};

// The voorspelling at `statusDate`, in the order of the links: a finished task keeps its dates;
// one not begun (its start after the peildatum, or passed with 0 % reported) starts on the
// latest of its own start, the first day its predecessors' forecast ends allow and, when its
// start has passed, the first working day after the peildatum, keeping its working days; one
// under way (started, progress reported) keeps its start, and what is left is done in the
// working days after the peildatum at the pace so far — never ending before its own end. A
// milestone keeps its date. Tasks whose links run in a circle keep their dates and are named.
// Applying the voorspelling to the plan (Doorschuiven) gives a plan whose voorspelling moves
// nothing. `index` follows `file`.
Forecast forecastPlan(const ProjectFile& file, const WorkCalendar& calendar, IsoDate statusDate);
Forecast forecastPlan(const ProjectFile& file, const WorkCalendar& calendar, IsoDate statusDate,
                      const PlanIndex& index);

// The document with the voorspelling's dates (Doorschuiven): only the tasks that move change.
// `forecast` was made for this version of the document.
ProjectFile applyForecast(const ProjectFile& file, const Forecast& forecast);
void moveToForecast(ProjectFile& file, const Forecast& forecast);

// A basisplanning of the plan as it stands: every task's and milestone's dates.
Baseline takeBaseline(const ProjectFile& file, std::string moment);

// The vooruitblik: the tasks that run in the `weeks` weeks from the Monday after the
// peildatum, with every task that should have ended by the peildatum and is not finished, in
// chart order.
struct Lookahead {
  IsoDate from;  // the Monday after the peildatum
  IsoDate to;    // the Sunday `weeks` weeks on
  std::vector<const Task*> tasks;
};
IsoDate lookaheadStart(IsoDate statusDate);
bool inLookahead(const Task& task, IsoDate statusDate, IsoDate from, IsoDate to);
Lookahead lookahead(const ProjectFile& file, IsoDate statusDate, int weeks);

// ---- in words ----
// "+2 wd", "−1 wd", "0 wd"
std::string varianceText(long long days);
// "Peildatum 19-03-2027"
std::string statusDateLabel(IsoDate date);
// "Basisplanning van 01-03-2027 09:30"; "Basisplanning" when the moment is not known.
std::string baselineLabel(const Baseline& baseline);
// "Achter: 25 procentpunt (verwacht 60%, gereed 35%)"
std::string behindText(const TaskForecast& f, int progress);
// "Voorspelling: di 13-04-2027 – vr 23-04-2027"
std::string forecastSpanText(DateSpan span);
// "Voorspelling laat in een kring staan: Taak b, Taak c."
std::string forecastCycleMessage(const std::vector<std::string>& names);

}  // namespace bw
