#pragma once
// What one render of the chart knows: the timeline range and scale, the laid-out rows, the
// records by id with the phases' summaries, the rows by item, and the drawable links indexed by
// blocks of rows. Views into the live document: valid until the document changes other than by
// a drag, which only moves dates (the model's summaries are then refreshed per phase).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/app_state.h"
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
  std::string markerId = "dep-arrow";
};

struct ChartLink {
  std::size_t fromRow;
  std::size_t toRow;
  const Task* from;
  const Task* to;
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
  void build(const ProjectFile& file, ZoomLevel zoom, IsoDate today);

  const ChartGeometry& geometry() const { return geometry_; }
  const DocumentIndex& index() const { return index_; }
  const ScreenScale& scale() const { return scale_; }
  double bodyHeight() const { return bodyHeight_; }
  // Today's column when it lies inside the range.
  std::optional<int> todayColumn() const { return todayColumn_; }
  IsoDate today() const { return today_; }

  std::optional<std::size_t> rowOf(RowKind kind, std::string_view id) const;
  const std::vector<ChartLink>& links() const { return links_; }
  // The links that may cross the rows [first, last), each once, in document order.
  std::vector<std::size_t> linksNear(std::size_t first, std::size_t last) const;

  // After a drag moved a task: the summary of its phase again.
  void refreshPhaseSummary(std::string_view phaseId);

 private:
  ChartGeometry geometry_;
  DocumentIndex index_;
  ScreenScale scale_;
  double bodyHeight_ = 0;
  std::optional<int> todayColumn_;
  IsoDate today_;
  std::unordered_map<std::string_view, std::size_t> taskRow_, milestoneRow_, phaseRow_;
  std::unordered_map<std::string_view, std::vector<const Task*>> phaseTasks_;
  std::vector<ChartLink> links_;
  std::vector<std::vector<std::size_t>> linkBlocks_;
  std::vector<std::size_t> longLinks_;
};

}  // namespace bw
