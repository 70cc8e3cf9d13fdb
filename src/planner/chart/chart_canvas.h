#pragma once
// The chart's scroll area: one custom-painted viewport. A 52-pixel header (column titles and the
// two-row timescale) is pinned to the top and the 560-pixel label column to the left; only the
// rows and days that are visible are painted, so a paint costs the same for any project size.
// The canvas shows a render of the model, scrolls by the chart's scroll rules, answers where
// things lie, and tells assistive technology about the selection. Input is the view's.

#include <QAbstractScrollArea>
#include <functional>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "chart/chart_model.h"
#include "chart/chart_painter.h"
#include "planner/chart/chart_accessible.h"
#include "timeline/chart_layout.h"

namespace bw {

class ChartCanvas : public QAbstractScrollArea, public ChartSurface {
 public:
  explicit ChartCanvas(AppState& state, QWidget* parent = nullptr);

  // The geometry of the last render, or null before the first.
  const ChartGeometry* currentGeometry() const { return rendered_ ? &model_.geometry() : nullptr; }
  const ChartModel* model() const override { return rendered_ ? &model_ : nullptr; }
  // The hover text at a position of the viewport (empty for none).
  std::string tooltipAt(QPoint pos) const;

  std::optional<IsoDate> leftEdgeDate() const;
  void scrollToDate(IsoDate date);
  void scrollToOpening();
  // False (and no scroll) when today lies outside the range.
  bool scrollToToday();
  int visibleChartWidth() const;

  // Sets the selection and repaints the marks; no change notification.
  void selectItem(const Selection& selection);
  void refreshSelectionMarks();

  std::function<void(const std::string&)> toast;  // "Vandaag" outside the timeline

  // For tests, benchmarks and the accessible rows: positions in viewport pixels.
  double viewportXOfDay(int dayIndex) const;
  double viewportYOfRow(std::size_t rowIndex) const;
  QRect rowRect(std::size_t row) const override;
  std::optional<std::size_t> rowAtPoint(QPoint viewportPoint) const override;
  chart::Hit hitAt(QPointF viewportPoint) const;
  chart::Viewport viewportValue() const;
  std::optional<std::size_t> selectedRow() const;
  bool isSelectedRow(std::size_t row) const;
  bool isCollapsedPhase(std::size_t row) const;
  const std::optional<Selection>& currentSelection() const override { return state_.selection; }
  QWidget* rowsWidget() const override { return viewport(); }

 protected:
  // Shows `file`; `keepRows` during a drag (only the dragged item's rows change, nothing else
  // of the view is reset).
  void render(const ProjectFile& file, ZoomLevel zoom, bool keepRows = false);
  // render, then the scroll the state asks for: its anchor date at the left edge, the opening
  // position, else where it was.
  void renderScrolled(const ProjectFile& file, ZoomLevel zoom);
  // After every full render.
  virtual void rendered() {}
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void updateScrollBars();
  void updateHover(QPointF pos);
  void clearHover();
  void revealRow(std::size_t row);
  void announceSelection();

  AppState& state_;
  ChartModel model_;
  bool rendered_ = false;

 private:
  ChartPainter painter_;
  std::optional<std::size_t> hoverRow_;
  bool hoverBar_ = false;
};

}  // namespace bw
