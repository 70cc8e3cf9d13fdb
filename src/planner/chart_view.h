#pragma once
// The Gantt chart's input. This class only translates: Qt's events become plain values for the
// chart's gestures (chart/gestures), and their answers become selections, commands
// (app/commands), scrolls, the cursor, the drag tip and the rename field. What is shown and
// where is the canvas's.

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <string>

#include "chart/gestures.h"
#include "chart/scroll_rules.h"
#include "planner/chart/chart_canvas.h"

class QLabel;

namespace bw {

class ChartView : public ChartCanvas {
  Q_OBJECT
 public:
  explicit ChartView(AppState& state, QWidget* parent = nullptr);
  ~ChartView() override;

  // Rebuilds from AppState (during a drag: from the drag's preview) with the current zoom.
  void renderPlanner();
  // renderPlanner with the scroll rules: keep, anchor date, opening position.
  void refreshPlanner();
  bool dragging() const { return drag_.active(); }

  // Replaces the phase's name by a text field; Enter or leaving the field commits, Escape
  // cancels. Nothing happens when the phase has no row.
  void startPhaseRename(const std::string& phaseId);
  QLineEdit* renameField() const { return renameField_; }
  QWidget* renameWidget() const override { return renameField_; }

  // Hooks the window fills in.
  std::function<void(int direction)> zoomStep;  // Ctrl + wheel: -1 finer, +1 coarser
  std::function<void(const std::string& taskId)> openTaskDialog;
  std::function<void(const std::string& milestoneId)> openMilestoneDialog;
  QLabel* dragTip = nullptr;

 protected:
  void rendered() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The document on screen: the plan (or the drag's preview of it), or with "Alleen
  // vooruitblik" only its tasks in the vooruitblik.
  const ProjectFile& shown() const;
  void press(const chart::Hit& hit);
  void dragTo(QPointF pos);
  // While a drag holds the pointer near or past an edge of the chart, the chart scrolls that
  // way, faster the further past; the dragged item follows.
  void autoScroll();
  chart::RowsArea rowsArea() const;
  void finishDrag();
  void finishRename(bool commit);
  void placeRenameField();

  chart::ClickGesture clicks_;
  chart::DragGesture drag_;
  int dragGeneration_ = 0;  // the document the drag began in
  QPointF dragPos_;
  class QTimer* autoScroll_ = nullptr;
  chart::PhaseRename rename_;
  QPointer<QLineEdit> renameField_;
  mutable std::optional<ProjectFile> filtered_;
};

}  // namespace bw
