/*
 * Handles the chart's input on top of the canvas: pointer, wheel, keys and the inline phase
 * rename. A pointer position becomes a hit, clicks_ turns the hit into an outcome, and press acts
 * on it, which may start a drag that runs through dragTo until finishDrag. While drag_ has a
 * preview the chart shows that in place of the document, and finishDrag hands the resulting dates
 * to setItemDates. dragGeneration_ tells whether the document is still the one the drag began on.
 */
#include "planner/chart_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "app/commands.h"
#include "chart/chart_tooltips.h"
#include "document/messages.h"
#include "planner/chart/rename_field.h"
#include "print/qt_text.h"

namespace bw {

using chart::Hit;

ChartView::ChartView(AppState& state, QWidget* parent) : ChartCanvas(state, parent) {
  setObjectName(QStringLiteral("planner"));
  setAccessibleName(qs(msg(Msg::planning)));
  autoScroll_ = new QTimer(this);
  autoScroll_->setInterval(chart::autoScrollTickMs);
  connect(autoScroll_, &QTimer::timeout, this, [this] { autoScroll(); });
}

ChartView::~ChartView() {
  // The override cursor belongs to the whole application, so a view destroyed in mid-drag has to
  // give it back.
  if (drag_.active()) QApplication::restoreOverrideCursor();
}

// ---- rendering ----

const ProjectFile& ChartView::shown() const {
  // The result refers to the preview, the state's file or filtered_, so use it at once: the next
  // call clears or replaces filtered_. The lookahead filter works on the preview too.
  const ProjectFile& plan = drag_.preview() ? *drag_.preview() : state_.file;
  if (!state_.lookaheadOnly) {
    filtered_.reset();
    return plan;
  }
  filtered_ = lookaheadDocument(plan, statusDateOf(plan));
  return *filtered_;
}

void ChartView::renderPlanner() { render(shown(), state_.zoom); }

// A render can move the phase's row, so an open rename field is placed again.
void ChartView::rendered() { placeRenameField(); }

void ChartView::refreshPlanner() {
  if (drag_.active()) {
    // The document changed under a drag: the drag goes on over it, or ends with a new document.
    if (state_.documentGeneration != dragGeneration_) {
      // finishDrag sees another generation and so stores nothing and does not refresh; the render
      // below shows the new document.
      finishDrag();
    } else {
      // The render after this keeps the model's zoom, not the state's, so that the day width stays
      // the same through the drag. finishDrag catches up with a changed zoom.
      drag_.rebase(state_.file);
      render(shown(), model_.zoom(), true);
      return;
    }
  }
  renderScrolled(shown(), state_.zoom);
}

// ---- pointer ----

void ChartView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // A secondary button neither selects nor drags.
  if (event->button() != Qt::LeftButton || !rendered_) return;
  setFocus(Qt::MouseFocusReason);
  // Set before press, which reads it as the starting point of a drag.
  dragPos_ = event->position();
  press(hitAt(event->position()));
}

void ChartView::press(const Hit& hit) {
  using Kind = chart::PressOutcome::Kind;
  const chart::PressOutcome out = clicks_.press(model_, hit);
  switch (out.kind) {
    case Kind::none: return;
    case Kind::toggle: toggleCollapsed(state_, out.item.id); return;
    case Kind::select: selectItem(out.item); return;
    case Kind::drag: break;
  }
  // Selected before the drag begins, so the item is selected even when no drag can start.
  selectItem(out.item);
  // Positions in the timeline, not the window: the chart may scroll while the drag goes on.
  if (!drag_.begin(state_.file, out.item.kind, out.item.id, out.mode,
                   dragPos_.x() + horizontalScrollBar()->value())) {
    return;
  }
  dragGeneration_ = state_.documentGeneration;
  // Undone once for each drag, by finishDrag or by the destructor.
  QApplication::setOverrideCursor(Qt::SizeHorCursor);
}

void ChartView::dragTo(QPointF pos) {
  dragPos_ = pos;
  // Adding the scroll value lets a still pointer drag on: at x 300 a scroll from 100 to 140 takes
  // the position from 400 to 440, which is two days at 20 pixels a day.
  const auto step = drag_.move(pos.x() + horizontalScrollBar()->value(), model_.geometry().px);
  if (!step) return;
  if (step->changed) {
    // The moved item, its phase's summary and its links; a milestone keeps its row until the
    // drag ends.
    render(shown(), model_.zoom(), true);
  }
  if (dragTip) {
    dragTip->setText(
        qs(dragTipText(step->start, step->end, model_.calendar(), step->successorsMoving)));
    // The tip takes the size of its new text first, because the placing below depends on its width
    // and height.
    dragTip->adjustSize();
    QWidget* parent = dragTip->parentWidget();
    const QPoint pointer = viewport()->mapTo(parent, pos.toPoint());
    const QSize area = parent ? parent->size() : dragTip->size();
    const chart::Place at = chart::placeDragTip({pointer.x(), pointer.y()}, dragTip->width(),
                                                dragTip->height(), area.width(), area.height());
    dragTip->move(at.x, at.y);
    dragTip->show();
    dragTip->raise();
  }
  // A pointer resting near an edge sends no move events, so the timer carries the drag on from
  // there.
  if (chart::inAutoScrollZone(pos.x(), pos.y(), rowsArea()) && !autoScroll_->isActive()) {
    autoScroll_->start();
  }
}

chart::RowsArea ChartView::rowsArea() const {
  return {model_.geometry().labelWidth, chart::headerHeight,
          static_cast<double>(viewport()->width()), static_cast<double>(viewport()->height())};
}

void ChartView::autoScroll() {
  if (!drag_.active()) {
    autoScroll_->stop();
    return;
  }
  const chart::ScrollPosition d = chart::autoScrollDelta(dragPos_.x(), dragPos_.y(), rowsArea());
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  const int oldH = h->value();
  const int oldV = v->value();
  h->setValue(oldH + static_cast<int>(std::lround(d.h)));
  v->setValue(oldV + static_cast<int>(std::lround(d.v)));
  if (h->value() == oldH && v->value() == oldV) {
    // Out of the zone, or at the end of the chart.
    if (d.h == 0 && d.v == 0) autoScroll_->stop();
    // With a pull that moved nothing the timer runs on, so scrolling resumes as soon as the
    // pointer pulls towards a side that still has room.
    return;
  }
  // The chart moved under the pointer, so the same viewport position now stands for another place
  // in the timeline.
  dragTo(dragPos_);
}

void ChartView::finishDrag() {
  // Release, hiding, deactivation and a lost grab can all lead here; an empty result means the
  // drag is already over, and the cursor is not restored twice.
  auto ended = drag_.end(state_.file);
  if (!ended) return;
  QApplication::restoreOverrideCursor();
  if (dragTip) dragTip->hide();
  autoScroll_->stop();
  clicks_.dragEnded(ended->pointerMoved);
  // A change rebuilds the chart through the notification. Without one the chart still shows
  // the document, unless the zoom changed. (A document replaced during the drag is rendered by
  // the refresh that ended the drag.)
  const bool sameDocument = state_.documentGeneration == dragGeneration_;
  std::string note;
  if (ended->command && sameDocument) {
    const bool stored =
        setItemDates(state_, *ended->command, ended->made ? &*ended->made : nullptr, &note);
    // The note is shown whether or not the dates were stored.
    if (!note.empty() && toast) toast(note);
    if (stored) return;
  }
  // A command that was not stored leaves the preview on screen, so the chart is drawn again from
  // the document.
  if (sameDocument && (ended->command || model_.zoom() != state_.zoom)) refreshPlanner();
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  using Kind = chart::DoubleClickOutcome::Kind;
  event->accept();
  if (event->button() != Qt::LeftButton || !rendered_) return;
  const Hit hit = hitAt(event->position());
  const chart::DoubleClickOutcome out = clicks_.doubleClick(model_, hit);
  if (out.kind == Kind::none) return;
  // Some double clicks count as a second press, which can start a drag, so the position is set as
  // in mousePressEvent.
  if (out.kind == Kind::press) {
    dragPos_ = event->position();
    press(hit);
    return;
  }
  selectItem(out.item);
  if (out.kind == Kind::openTask && openTaskDialog) openTaskDialog(out.item.id);
  if (out.kind == Kind::openMilestone && openMilestoneDialog) openMilestoneDialog(out.item.id);
  if (out.kind == Kind::renamePhase) startPhaseRename(out.item.id);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_.active()) {
    dragTo(event->position());
    event->accept();
    return;
  }
  updateHover(event->position());
  QAbstractScrollArea::mouseMoveEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_.active() && event->button() == Qt::LeftButton) {
    finishDrag();
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void ChartView::leaveEvent(QEvent* event) {
  // A drag goes on outside the chart, so its hover marks are left alone until it ends.
  if (!drag_.active()) clearHover();
  QAbstractScrollArea::leaveEvent(event);
}

bool ChartView::event(QEvent* event) {
  // The window losing the pointer ends a drag like a release.
  if ((event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) && drag_.active()) {
    finishDrag();
  }
  return QAbstractScrollArea::event(event);
}

bool ChartView::viewportEvent(QEvent* event) {
  const bool lost = event->type() == QEvent::UngrabMouse || event->type() == QEvent::TouchCancel;
  // Once the grab is lost no release may follow, and the drag would stay active. After an ordinary
  // release there is no drag left to finish.
  if (lost && drag_.active()) finishDrag();
  return ChartCanvas::viewportEvent(event);
}

void ChartView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  event->accept();
  if (const auto step = chart::zoomStepOfWheel(event->angleDelta().y()); step && zoomStep) zoomStep(*step);
}

// ---- keyboard ----

void ChartView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers();
  const auto key = chart::rowKeyOf(event->key(), m & Qt::ControlModifier, m & Qt::AltModifier,
                                   m & Qt::MetaModifier);
  if (!key) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  // Accepted even when the selection cannot move, so that a row key does not scroll the chart
  // instead.
  event->accept();
  if (!rendered_) return;
  // The pinned header covers the top of the viewport, so the height left for rows is smaller by
  // that much.
  const auto to = chart::navigate(model_, selectedRow(), *key,
                                  viewport()->height() - chart::headerHeight);
  if (!to) return;
  selectItem(to->item);
  revealRow(to->row);
}

// ---- inline rename ----

void ChartView::startPhaseRename(const std::string& phaseId) {
  if (!rendered_ || !rename_.start(model_, phaseId)) return;
  auto* field = new RenameField(viewport(), [this] { finishRename(false); });
  field->setText(qs(rename_.original()));
  field->onLeave = [this] {
    // Commit after one turn, so that a command that took the focus sees the new name.
    QTimer::singleShot(0, this, [this] { finishRename(true); });
  };
  renameField_ = field;
  // Revealing may scroll, so it comes before the field is placed over the row.
  if (const auto row = model_.rowOf(RowKind::phase, phaseId)) revealRow(*row);
  placeRenameField();
  field->show();
  field->selectAll();
  field->setFocus(Qt::OtherFocusReason);
}

void ChartView::placeRenameField() {
  if (!renameField_ || !rendered_) return;
  const chart::PhaseRename::Field f = rename_.place(model_, viewportValue());
  renameField_->setGeometry(static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.width),
                            static_cast<int>(f.height));
  renameField_->setVisible(f.visible);
}

void ChartView::finishRename(bool commit) {
  if (!renameField_) return;
  QLineEdit* field = renameField_;
  // Cleared before hide, which takes the focus from the field and so calls onLeave; the delayed
  // finishRename then finds no field and returns. Without this a cancelled rename would be
  // finished a second time as a commit.
  renameField_ = nullptr;
  const auto done = rename_.finish(commit, field->text().toStdString());
  // Read before hide, after which the field no longer has the focus.
  const bool hadFocus = field->hasFocus();
  field->hide();
  // Escape calls this from the field's own key handler, so the field must outlive the call.
  field->deleteLater();
  // renamePhase runs only for a commit; a cancelled or refused rename ends in a plain refresh.
  if (!done || !done->commit || !renamePhase(state_, done->phaseId, done->name)) state_.refreshView();
  // The chart takes the focus back only from the field or from nobody, so a widget the user has
  // moved on to keeps it.
  if (hadFocus || !QApplication::focusWidget()) setFocus(Qt::OtherFocusReason);
}

}  // namespace bw
