#pragma once
// The arithmetic behind the chart and the printed pages: the days the timeline covers, the
// rows and their order, bar positions, phase summaries, drag arithmetic, weekend and month
// positions, screen timescale cells and connector routes. Pure functions: no drawing, no state.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/id_map.h"
#include "document/model.h"
#include "planning/work_calendar.h"

namespace bw {

inline constexpr double taskRowHeight = 36;
inline constexpr double phaseRowHeight = 34;

double zoomPixelsPerDay(ZoomLevel zoom);

struct TimelineRange {
  IsoDate start;
  IsoDate end;
  int dayCount = 1;
  friend bool operator==(const TimelineRange&, const TimelineRange&) = default;
};

enum class RowKind { phase, task, section, milestone };
std::string_view toText(RowKind kind);
inline double rowHeightOf(RowKind kind) {
  return kind == RowKind::task || kind == RowKind::milestone ? taskRowHeight : phaseRowHeight;
}

// One chart row. The id views a string of the document the row list was built from (or the
// literal "milestones" for the section row): valid while that document is unchanged.
struct RowRef {
  RowKind kind = RowKind::phase;
  std::string_view id;
  friend bool operator==(const RowRef&, const RowRef&) = default;
};

struct LaidOutRow {
  RowRef ref;
  double top = 0;
  double height = 0;
};

struct PixelSpan {
  double x = 0;
  double w = 0;
  friend bool operator==(const PixelSpan&, const PixelSpan&) = default;
};

struct PhaseSummary {
  IsoDate start;
  IsoDate end;
  int progress = 0;
  friend bool operator==(const PhaseSummary&, const PhaseSummary&) = default;
};


enum class DragMode { move, start, end };

struct ScaleCell {
  std::string label;
  double x = 0;
  double width = 0;
  IsoDate iso;
  bool weekend = false;
  bool today = false;
  bool weekStart = false;
};

struct ScreenScale {
  std::vector<ScaleCell> top;
  std::vector<ScaleCell> bottom;
  // At the day and week zooms: one cell per ISO week ("wk 30"), shown in the top band beside
  // the month's name where it fits.
  std::vector<ScaleCell> weeks;
};

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

TimelineRange computeTimelineRange(const ProjectFile& file);
// With `rowTasks`, that gets each row's task (null for the other rows).
std::vector<RowRef> buildRowList(const ProjectFile& file,
                                 std::vector<const Task*>* rowTasks = nullptr);
// Milestones by date, then by name in Dutch collation; equal ones keep their document order.
std::vector<const Milestone*> sortedMilestones(const ProjectFile& file);
std::vector<LaidOutRow> layoutRows(std::span<const RowRef> rows);
// The same into `out`, reusing its storage.
void layoutRows(std::span<const RowRef> rows, std::vector<LaidOutRow>& out);
PixelSpan barGeometry(IsoDate rangeStart, IsoDate start, IsoDate end, double dayWidth);
std::optional<PhaseSummary> summarizePhase(std::span<const Task* const> tasks);
std::optional<PhaseSummary> summarizePhase(std::span<const Task> tasks);
DateSpan applyDragDelta(IsoDate start, IsoDate end, DragMode mode, int delta);
std::vector<PixelSpan> weekendRuns(const TimelineRange& range, double dayWidth);
// The runs of weekdays in the range that are no working day of the calendar.
std::vector<PixelSpan> dayOffRuns(const TimelineRange& range, double dayWidth,
                                  const WorkCalendar& calendar);
std::vector<double> monthStartOffsets(const TimelineRange& range, double dayWidth);
ScreenScale screenScaleBands(const TimelineRange& range, double dayWidth, ZoomLevel zoom);

// Groups consecutive days with equal keys into cells. Keys are compared for equality only.
using DayKey = std::function<long long(IsoDate)>;
using DayLabel = std::function<std::string(IsoDate)>;
std::vector<ScaleCell> groupScaleCells(std::span<const IsoDate> days, double dayWidth,
                                       const DayKey& key, const DayLabel& label);

// Calls fn(first, end) for every run [first, end) of consecutive days with equal keys.
template <typename Key, typename Fn>
void forEachKeyRun(std::span<const IsoDate> days, const Key& key, Fn fn) {
  std::size_t i = 0;
  while (i < days.size()) {
    const auto k = key(days[i]);
    std::size_t j = i + 1;
    while (j < days.size() && key(days[j]) == k) ++j;
    fn(i, j);
    i = j;
  }
}

// Grouping keys as numbers: equal exactly for days of the same month, quarter, ISO week or year.
long long monthKeyNumber(IsoDate date);
long long quarterKeyNumber(IsoDate date);
long long weekKeyNumber(IsoDate date);
long long yearKeyNumber(IsoDate date);

// The document's records by id (the first of equal ids), the tasks by phase, and every phase's
// summary over all of its tasks. Views into the document: valid while it is unchanged.
struct DocumentIndex {
  IdMap<const Phase*> phases;
  IdMap<const Task*> tasks;
  IdMap<const Milestone*> milestones;
  IdMap<std::optional<PhaseSummary>> summaries;
  // Every task under the phase id it names (also ids no phase has), in document order.
  IdMap<std::vector<const Task*>> tasksByPhase;
};
DocumentIndex indexDocument(const ProjectFile& file);
// The same into an index made before, reusing its tables.
void indexDocument(const ProjectFile& file, DocumentIndex& index);

std::vector<Point> connectorPoints(double x1, double y1, double x2, double y2);

// The part of a line of horizontal and vertical segments that lies inside a rectangle: one
// piece per segment that crosses it, each with the length of the line before it (so that a
// dashed piece keeps the dashes of the whole line). A line wholly outside gives nothing.
struct LinePiece {
  Point from;
  Point to;
  double before = 0;  // the line's length from its first point to `from`
  friend bool operator==(const LinePiece&, const LinePiece&) = default;
};
struct ClipRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};
std::vector<LinePiece> clipLine(const std::vector<Point>& line, const ClipRect& clip);
// Whether the line lies wholly inside the rectangle.
bool lineInside(const std::vector<Point>& line, const ClipRect& clip);
std::string connectorPath(double x1, double y1, double x2, double y2);

// A number with exactly one decimal, halves rounded away from zero ("150.0", "-3.5").
std::string formatOneDecimal(double value);

}  // namespace bw
