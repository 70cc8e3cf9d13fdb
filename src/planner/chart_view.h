#pragma once
// The Gantt chart: one custom-painted scroll area. A 52-pixel header (column titles and the
// two-row timescale) is pinned to the top and the 560-pixel label column to the left; only the
// rows and days that are visible are painted, so a paint costs the same for any project size.

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app_state.h"
#include "timeline/geometry.h"

namespace bw {

// The geometry of the last render.
struct ChartGeometry {
  IsoDate rangeStart;
  IsoDate rangeEnd;
  int dayCount = 1;
  double px = 20;
  double labelWidth = 560;
  std::vector<LaidOutRow> rows;
  std::string markerId = "dep-arrow";
};

inline constexpr int kHeaderHeight = 52;
inline constexpr int kBandHeight = 26;
inline constexpr double kLabelWidth = 560;

// A hover text for a task: "{name} · {start} – {end} · {duration} · {progress}%".
std::string taskTooltip(const Task& task);

class ChartView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit ChartView(AppState& state, QWidget* parent = nullptr);

  // Rebuilds from AppState with the current zoom (renderPlanner).
  void renderPlanner();
  // renderPlanner with the scroll rules: keep, anchor date, opening position.
  void refreshPlanner();
  const std::optional<ChartGeometry>& currentGeometry() const { return geometry_; }

  std::optional<IsoDate> leftEdgeDate() const;
  void scrollToDate(IsoDate date);
  void scrollToOpening();
  // False (and no scroll) when today lies outside the range.
  bool scrollToToday();
  int visibleChartWidth() const;

  // Shown by scrollToToday when today is outside the timeline.
  std::function<void(const std::string&)> toast;
  // Ctrl + wheel: one zoom level finer (-1) or coarser (+1).
  std::function<void(int direction)> zoomStep;

  // Replaces the phase's name by a text field; Enter or leaving the field commits, Escape
  // cancels. Nothing happens when the phase has no row.
  void startPhaseRename(const std::string& phaseId);
  QLineEdit* renameField() const { return renameField_; }

  // For tests and benchmarks: the content position of a date's left edge and a row's top,
  // in viewport pixels at the current scroll offsets.
  double viewportXOfDay(int dayIndex) const;
  double viewportYOfRow(std::size_t rowIndex) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  struct RowData;
  void updateScrollBars();
  void paintHeader(class QPainter& p, int width) const;
  void paintBody(class QPainter& p, int width, int height) const;
  void paintLabels(class QPainter& p, int height) const;
  std::optional<std::size_t> rowAt(double viewportY) const;
  bool isSelected(const RowRef& row) const;
  // The rows that reach into a viewport of this height at the current scroll offset.
  std::pair<std::vector<LaidOutRow>::const_iterator, std::vector<LaidOutRow>::const_iterator>
  visibleRows(int height) const;
  std::string tooltipAt(QPoint pos) const;

  AppState& state_;
  std::optional<ChartGeometry> geometry_;
  ScreenScale scale_;
  IsoDate today_;
  // Lookups built at each render (views into the live document).
  DocumentIndex index_;
  std::unordered_map<std::string_view, std::size_t> taskRow_;
  // Dependencies that can be drawn, indexed by blocks of rows for the visible-area query.
  struct Link {
    std::size_t fromRow;
    std::size_t toRow;
    const Task* from;
    const Task* to;
  };
  std::vector<Link> links_;
  std::vector<std::vector<std::size_t>> linkBlocks_;
  std::vector<std::size_t> longLinks_;
  double bodyHeight_ = 0;
  void finishRename(bool commit);
  void placeRenameField();

  QPointer<QLineEdit> renameField_;
  std::string renamePhaseId_;
  std::string renameOriginal_;
  std::optional<std::size_t> hoverRow_;
  bool hoverBar_ = false;
};

}  // namespace bw
