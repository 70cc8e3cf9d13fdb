#pragma once
// What one render of the chart knows: the timeline range and scale, the laid-out rows, the
// records by id with the phases' summaries, the rows by item, and the drawable links indexed by
// blocks of rows. The model keeps its own copy of the document it shows (copies share records),
// so its views stay valid whatever happens to the live document until the next update.
//
// An update after an edit does work in proportion to what changed: records whose fields changed
// without moving a row are looked up in place (the copies share every untouched leaf of
// records); tasks added, removed or moved to another place, and phases folded or unfolded,
// rebuild the rows of their phases only and shift the rest; any other change of rows (phases
// or milestones added, removed or reordered) builds everything again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "planning/forecast.h"
#include "planning/network.h"
#include "timeline/chart_layout.h"
#include "timeline/geometry.h"

namespace bw {

// The geometry of the last render.
struct ChartGeometry {
  IsoDate rangeStart;
  IsoDate rangeEnd;
  int dayCount = 1;
  double px = 20;
  double labelWidth = chart::labelWidth;
  std::vector<LaidOutRow> rows;
};

struct ChartLink {
  std::size_t fromRow;
  std::size_t toRow;
  const Task* from;  // null where the end is a milestone
  const Task* to;
  std::size_t dependency;  // its place in the document's links
};

// The kind of row an item of this kind stands in.
inline RowKind rowKindOf(SelectionKind kind) {
  switch (kind) {
    case SelectionKind::phase: return RowKind::phase;
    case SelectionKind::task: return RowKind::task;
    case SelectionKind::milestone: return RowKind::milestone;
  }
  return RowKind::task;
}

class ChartModel {
 public:
  // Builds everything from `file`.
  void build(const ProjectFile& file, ZoomLevel zoom, IsoDate today);
  // Shows `file`: patched from the last one where only record fields changed, else built.
  // Returns whether it was patched. During a drag (`keepRows`) a milestone keeps its row when
  // its date changes; the first update after the drag sorts the rows again.
  bool update(const ProjectFile& file, ZoomLevel zoom, IsoDate today, bool keepRows = false);

  const ChartGeometry& geometry() const { return geometry_; }
  const DocumentIndex& index() const { return index_; }
  const ScreenScale& scale() const { return scale_; }
  ZoomLevel zoom() const { return zoom_; }
  double bodyHeight() const { return bodyHeight_; }
  // Today's column when it lies inside the range.
  std::optional<int> todayColumn() const { return todayColumn_; }
  IsoDate today() const { return today_; }
  // The working calendar of the document shown.
  const WorkCalendar& calendar() const { return calendar_; }
  // What the chart marks of the plan's contract term: the contractual deadline, the expected
  // one when it differs, and the days of the register. None without a contract.
  struct TermMarks {
    IsoDate deadline;
    std::optional<IsoDate> expected;
    std::vector<UnworkableDay> days;  // in date order
  };
  const std::optional<TermMarks>& termMarks() const { return termMarks_; }
  // The register's entries on a day (usually one), for its hover text.
  std::vector<const UnworkableDay*> unworkableOn(IsoDate day) const;

  std::optional<std::size_t> rowOf(RowKind kind, std::string_view id) const;
  const std::vector<ChartLink>& links() const { return links_; }
  // The links that may cross the rows [first, last), each once, in document order.
  std::vector<std::size_t> linksNear(std::size_t first, std::size_t last) const;
  // The window points of a link's line, from its predecessor's end to its successor's start.
  std::vector<Point> linkLine(const chart::Viewport& v, const ChartLink& link) const;
  // The drawn link whose line passes within a few pixels of the window point, if any.
  std::optional<std::size_t> linkAt(const chart::Viewport& v, double x, double y) const;

  // What the planning rules say of the plan shown: the links that start their successor too
  // early, every task's speling.
  const PlanAnalysis& planning() const { return analyser_.analysis(); }
  // Working days the link's successor starts too early (0: in time).
  long long linkEarly(const ChartLink& link) const;
  // A link's end: its task's or milestone's name, and its dates (a milestone's date is both).
  const std::string& linkEndName(const ChartLink& link, bool from) const;
  // A task's or milestone's name by its id; empty for none.
  const std::string& itemName(std::string_view id) const;
  DateSpan linkEndSpan(const ChartLink& link, bool from) const;
  // What the rules say of a task or milestone.
  const TaskPlanning* planningOf(std::string_view itemId) const;
  // The document shown.
  const ProjectFile& document() const { return doc_; }

  // A plan that keeps a peildatum or a basisplanning is followed at its peildatum: the
  // voorspelling, what is behind and what is at risk. None for any other plan.
  const std::optional<Forecast>& forecast() const { return forecast_; }
  // The peildatum shown: the plan's own, else today.
  IsoDate statusDate() const { return doc_.project.statusDate.value_or(today_); }
  const TaskForecast* forecastOf(std::string_view taskId) const;
  const MilestoneForecast* milestoneForecastOf(std::string_view milestoneId) const;

 private:
  void buildAll();
  void setRange(const TimelineRange& range);
  // The rows of the tasks of links [first, last) into linkEnds_ (read-only but for that).
  void resolveLinks(std::size_t first, std::size_t last);
  std::size_t itemRow(std::string_view id) const;  // a task's or milestone's row, or none
  // The links from linkEnds_; `resolved` when linkEnds_ is current.
  void buildLinks(bool resolved = false);
  // Checks and applies a patch from `old` to doc_; false (nothing changed) when rows move.
  bool patch(const ProjectFile& old, bool keepRows);
  // Rebuilds the rows of the phases whose tasks came, went or moved, or that were folded or
  // unfolded, and shifts the other rows; false (nothing changed) for any other change of rows.
  bool patchRows(const ProjectFile& old);
  // What such a patch changes: found by the checks, then filled in by the two steps.
  struct RowPatch {
    std::vector<std::pair<const Phase*, const Phase*>> phases;  // (old, new) records
    std::vector<std::pair<const Milestone*, const Milestone*>> milestones;
    std::vector<const Task*> came, gone;  // tasks in storage of their own, and those that went
    std::vector<std::size_t> cameAt;       // the places of those that came in the list
    std::vector<std::string_view> touched;  // the phases whose rows are made again, sorted
    std::vector<std::vector<const Task*>> groups;  // their tasks, in document order
    std::vector<std::size_t> remap;  // old row to new row, outside the touched phases
    bool rowsGained = false;         // a task that had no row has one now
  };
  // The checks: none when the change is not one these rows can follow.
  std::optional<RowPatch> checkRowPatch(const ProjectFile& old) const;
  // The index: the tasks by id and by phase, and the touched phases' summaries.
  void patchTaskIndex(RowPatch& patch);
  // The rows: the touched phases' blocks made again, the rest moved, heights and tops.
  void patchRowBlocks(RowPatch& patch);

  // linkEnds_ for doc_'s links from those of `old`'s links: a link both lists hold keeps its
  // rows, through `remap` (old row to new, or none) when rows moved; the others are looked up,
  // and so are the tasks without a row before when `rowsGained`.
  void carryLinkRows(const RecordList<Dependency>& old, const std::vector<std::size_t>* remap,
                     bool rowsGained);

  // Sets the range again when the document's dates moved it.
  void followRange();
  // The index and the rows name the phases and milestones that moved to storage of their own
  // (same id, `first` the old record, `second` the new) by the new records.
  void followMovedRecords(
      const std::vector<std::pair<const Phase*, const Phase*>>& phases,
      const std::vector<std::pair<const Milestone*, const Milestone*>>& milestones);

  // Follows the document's calendar settings (kept when they did not change), and the marks of
  // its contract term with them.
  void syncCalendar();
  // The planning rules over the document shown.
  void analyse();

  ProjectFile doc_;
  WorkCalendar calendar_;
  std::optional<ContractTerm> markedTerm_;  // the contract termMarks_ were made for
  std::optional<TermMarks> termMarks_;
  bool built_ = false;
  bool uniqueIds_ = true;  // no two records of one kind share an id (patching needs it)
  bool unsorted_ = false;  // a milestone kept its row while its date changed
  ZoomLevel zoom_ = ZoomLevel::week;
  ChartGeometry geometry_;
  DocumentIndex index_;
  ScreenScale scale_;
  double bodyHeight_ = 0;
  std::optional<int> todayColumn_;
  IsoDate today_;
  IdMap<std::size_t> taskRow_, milestoneRow_, phaseRow_;
  std::vector<const Task*> rowTasks_;  // the task of each row (null for other rows)
  std::vector<std::pair<std::size_t, std::size_t>> linkEnds_;  // rows of each link's tasks
  std::vector<ChartLink> links_;
  PlanIndex planIndex_;
  PlanAnalyser analyser_;  // the plan's analysis, followed from edit to edit
  std::optional<Forecast> forecast_;
  IdMap<std::size_t> milestonePlace_;  // while there is a forecast
  std::vector<std::vector<std::size_t>> linkBlocks_;
  std::vector<std::size_t> longLinks_;
};

}  // namespace bw
