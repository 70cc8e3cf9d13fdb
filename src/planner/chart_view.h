#pragma once
// The Gantt chart: one custom-painted scroll area. A 52-pixel header (column titles and the
// two-row timescale) is pinned to the top and the 560-pixel label column to the left; only the
// rows and days that are visible are painted, so a paint costs the same for any project size.
// This class only translates: Qt's events become plain values for the chart's gestures
// (chart/gestures), and their answers become selections, commands (app/commands), scrolls,
// cursors and the drag tip; the model holds what a render knows and the painter draws it.

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "chart/chart_model.h"
#include "chart/chart_painter.h"
#include "chart/gestures.h"
#include "chart/scroll_rules.h"
#include "planner/chart/chart_accessible.h"
#include "timeline/chart_layout.h"

class QLabel;

namespace bw {

class ChartView : public QAbstractScrollArea, public ChartSurface {
  Q_OBJECT
 public:
  explicit ChartView(AppState& state, QWidget* parent = nullptr);
  ~ChartView() override;

  // Rebuilds from AppState (during a drag: from the drag's preview) with the current zoom.
  void renderPlanner();
  // The hover text at a position of the viewport (empty for none).
  std::string tooltipAt(QPoint pos) const;
  // renderPlanner with the scroll rules: keep, anchor date, opening position.
  void refreshPlanner();
  // The geometry of the last render, or null before the first.
  const ChartGeometry* currentGeometry() const { return rendered_ ? &model_.geometry() : nullptr; }
  const ChartModel* model() const override { return rendered_ ? &model_ : nullptr; }
  bool dragging() const { return drag_.active(); }

  std::optional<IsoDate> leftEdgeDate() const;
  void scrollToDate(IsoDate date);
  void scrollToOpening();
  // False (and no scroll) when today lies outside the range.
  bool scrollToToday();
  int visibleChartWidth() const;

  // Sets the selection and repaints the marks; no change notification.
  void selectItem(const Selection& selection);
  void refreshSelectionMarks();
  // Replaces the phase's name by a text field; Enter or leaving the field commits, Escape
  // cancels. Nothing happens when the phase has no row.
  void startPhaseRename(const std::string& phaseId);
  QLineEdit* renameField() const { return renameField_; }

  // Hooks the window fills in.
  std::function<void(const std::string&)> toast;  // "Vandaag" outside the timeline
  std::function<void(int direction)> zoomStep;    // Ctrl + wheel: -1 finer, +1 coarser
  std::function<void(const std::string& taskId)> openTaskDialog;
  std::function<void(const std::string& milestoneId)> openMilestoneDialog;
  QLabel* dragTip = nullptr;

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
  QWidget* renameWidget() const override { return renameField_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  const ProjectFile& shown() const { return drag_.preview() ? *drag_.preview() : state_.file; }
  void updateScrollBars();
  void press(const chart::Hit& hit);
  void dragTo(QPointF pos);
  // While a drag holds the pointer near or past an edge of the chart, the chart scrolls that
  // way, faster the further past; the dragged item follows.
  void autoScroll();
  chart::RowsArea rowsArea() const;
  void finishDrag();
  void updateHover(QPointF pos);
  void revealRow(std::size_t row);
  void finishRename(bool commit);
  void placeRenameField();
  void announceSelection();

  AppState& state_;
  ChartModel model_;
  bool rendered_ = false;
  ChartPainter painter_;
  chart::ClickGesture clicks_;
  chart::DragGesture drag_;
  int dragGeneration_ = 0;  // the document the drag began in
  QPointF dragPos_;
  class QTimer* autoScroll_ = nullptr;
  std::optional<std::size_t> hoverRow_;
  bool hoverBar_ = false;
  chart::PhaseRename rename_;
  QPointer<QLineEdit> renameField_;
};

}  // namespace bw
