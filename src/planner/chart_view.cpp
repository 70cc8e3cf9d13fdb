#include "planner/chart_view.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/commands.h"
#include "document/messages.h"
#include "document/text.h"
#include "planner/chart/chart_accessible.h"
#include "chart/chart_tooltips.h"
#include "planner/chart/rename_field.h"
#include "chart/row_navigation.h"
#include "chart/scroll_rules.h"
#include "print/qt_text.h"

namespace bw {

using chart::Hit;
using chart::HitPart;

namespace {

chart::RowKey rowKeyOf(int key) {
  switch (key) {
    case Qt::Key_Home: return chart::RowKey::first;
    case Qt::Key_End: return chart::RowKey::last;
    case Qt::Key_Up: return chart::RowKey::up;
    case Qt::Key_Down: return chart::RowKey::down;
    case Qt::Key_PageUp: return chart::RowKey::pageUp;
    default: return chart::RowKey::pageDown;
  }
}

}  // namespace

ChartView::ChartView(AppState& state, QWidget* parent)
    : QAbstractScrollArea(parent), state_(state), drag_(state) {
  installChartAccessibility();
  setObjectName(QStringLiteral("planner"));
  setAccessibleName(qs(msg(Msg::planning)));
  setFrameShape(QFrame::NoFrame);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(static_cast<int>(taskRowHeight));
  autoScroll_ = new QTimer(this);
  autoScroll_->setInterval(chart::autoScrollTickMs);
  connect(autoScroll_, &QTimer::timeout, this, [this] { autoScroll(); });
}

ChartView::~ChartView() {
  if (drag_.active()) QApplication::restoreOverrideCursor();
}

// ---- rendering and scrolling ----

chart::Viewport ChartView::viewportValue() const {
  chart::Viewport v;
  v.width = viewport()->width();
  v.height = viewport()->height();
  v.hOffset = horizontalScrollBar()->value();
  v.vOffset = verticalScrollBar()->value();
  if (rendered_) {
    v.labelWidth = model_.geometry().labelWidth;
    v.dayWidth = model_.geometry().px;
    v.dayCount = model_.geometry().dayCount;
  }
  return v;
}

void ChartView::renderPlanner() {
  model_.update(state_.file, state_.zoom, todayIso());
  rendered_ = true;
  hoverRow_.reset();
  hoverBar_ = false;
  updateScrollBars();
  placeRenameField();
  viewport()->update();
  if (auto* accessible = dynamic_cast<ChartAccessible*>(QAccessible::queryAccessibleInterface(this))) {
    accessible->reset();
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
  }
}

void ChartView::updateScrollBars() {
  if (!rendered_) return;
  const ChartGeometry& g = model_.geometry();
  const int timeline = static_cast<int>(std::ceil(g.dayCount * g.px));
  const int visibleW = std::max(0, viewport()->width() - static_cast<int>(g.labelWidth));
  const int visibleH = std::max(0, viewport()->height() - kHeaderHeight);
  horizontalScrollBar()->setRange(0, std::max(0, timeline - visibleW));
  horizontalScrollBar()->setPageStep(std::max(1, visibleW));
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(model_.bodyHeight())) - visibleH));
  verticalScrollBar()->setPageStep(std::max(1, visibleH));
}

void ChartView::refreshPlanner() {
  if (state_.dragging) return;
  const int h = horizontalScrollBar()->value();
  const int v = verticalScrollBar()->value();
  renderPlanner();
  if (const std::optional<IsoDate> anchor = state_.takeScrollAnchor()) {
    scrollToDate(*anchor);
    verticalScrollBar()->setValue(v);
    return;
  }
  if (state_.takePendingScrollOpening()) {
    scrollToOpening();
    // Once more when the window has its final size.
    QTimer::singleShot(0, this, [this] { scrollToOpening(); });
    return;
  }
  horizontalScrollBar()->setValue(h);
  verticalScrollBar()->setValue(v);
}

int ChartView::visibleChartWidth() const {
  return static_cast<int>(viewportValue().visibleChartWidth());
}

std::optional<IsoDate> ChartView::leftEdgeDate() const {
  if (!rendered_) return std::nullopt;
  return chart::dateAtScrollX(model_.geometry(), horizontalScrollBar()->value());
}

void ChartView::scrollToDate(IsoDate date) {
  if (!rendered_) return;
  horizontalScrollBar()->setValue(static_cast<int>(chart::scrollXOfDate(model_.geometry(), date)));
}

void ChartView::scrollToOpening() {
  if (!rendered_) return;
  const double x = chart::openingScrollX(model_.geometry(), state_.file.project, todayIso(),
                                         visibleChartWidth());
  horizontalScrollBar()->setValue(static_cast<int>(x));
}

bool ChartView::scrollToToday() {
  if (!rendered_) return false;
  const auto x = chart::todayScrollX(model_.geometry(), todayIso(), visibleChartWidth());
  if (!x) {
    if (toast) toast(std::string(msg(Msg::todayOutside)));
    return false;
  }
  horizontalScrollBar()->setValue(static_cast<int>(*x));
  return true;
}

double ChartView::viewportXOfDay(int dayIndex) const {
  if (!rendered_) return 0;
  return viewportValue().xOfDay(dayIndex);
}

double ChartView::viewportYOfRow(std::size_t rowIndex) const {
  if (!rendered_ || rowIndex >= model_.geometry().rows.size()) return 0;
  return viewportValue().yOfContent(model_.geometry().rows[rowIndex].top);
}

QRect ChartView::rowRect(std::size_t row) const {
  if (!rendered_ || row >= model_.geometry().rows.size()) return {};
  const LaidOutRow& r = model_.geometry().rows[row];
  return QRect(0, static_cast<int>(viewportYOfRow(row)), viewport()->width(), static_cast<int>(r.height));
}

std::optional<std::size_t> ChartView::rowAtPoint(QPoint p) const {
  if (!rendered_) return std::nullopt;
  return chart::rowAtY(viewportValue(), model_.geometry().rows, p.y());
}

Hit ChartView::hitAt(QPointF p) const {
  if (!rendered_) return {};
  return chart::hitTest(viewportValue(), model_.geometry().rows, model_.index(),
                        model_.geometry().rangeStart, model_.todayColumn(), p.x(), p.y());
}

void ChartView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
  placeRenameField();
}

void ChartView::scrollContentsBy(int, int) {
  placeRenameField();
  viewport()->update();
}

// ---- painting ----

void ChartView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  if (!rendered_) {
    p.fillRect(viewport()->rect(), Qt::white);
    return;
  }
  ChartMarks marks;
  marks.selection = state_.selection;
  marks.hoverRow = hoverRow_;
  marks.hoverBar = hoverBar_;
  marks.focused = hasFocus();
  painter_.paint(p, model_, viewportValue(), marks);
}

// ---- selection ----

std::optional<Selection> ChartView::selectionOfRow(std::size_t row) const {
  if (!rendered_ || row >= model_.geometry().rows.size()) return std::nullopt;
  const RowRef& ref = model_.geometry().rows[row].ref;
  switch (ref.kind) {
    case RowKind::phase: return Selection{SelectionKind::phase, std::string(ref.id)};
    case RowKind::task: return Selection{SelectionKind::task, std::string(ref.id)};
    case RowKind::milestone: return Selection{SelectionKind::milestone, std::string(ref.id)};
    case RowKind::section: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::size_t> ChartView::selectedRow() const {
  if (!rendered_ || !state_.selection) return std::nullopt;
  const Selection& s = *state_.selection;
  return model_.rowOf(rowKindOf(s.kind), s.id);
}

bool ChartView::isSelectedRow(std::size_t row) const {
  return rendered_ && row < model_.geometry().rows.size() &&
         isSelectedRowRef(state_.selection, model_.geometry().rows[row].ref);
}

bool ChartView::isCollapsedPhase(std::size_t row) const {
  if (!rendered_ || row >= model_.geometry().rows.size()) return false;
  const RowRef& ref = model_.geometry().rows[row].ref;
  auto p = model_.index().phases.find(ref.id);
  return ref.kind == RowKind::phase && p != model_.index().phases.end() && p->second->collapsed;
}

void ChartView::selectItem(const Selection& selection) {
  select(state_, selection);
  refreshSelectionMarks();
}

void ChartView::refreshSelectionMarks() {
  viewport()->update();
  announceSelection();
}

void ChartView::announceSelection() {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this);
  const auto row = selectedRow();
  if (!self || !row) return;
  QAccessibleInterface* item = self->child(static_cast<int>(*row));
  if (!item) return;
  QAccessibleEvent selected(item, QAccessible::Selection);
  QAccessible::updateAccessibility(&selected);
  if (hasFocus()) {
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
}

// ---- pointer ----

void ChartView::mousePressEvent(QMouseEvent* event) {
  // A secondary button neither selects nor drags.
  if (event->button() != Qt::LeftButton || !rendered_) {
    event->accept();
    return;
  }
  setFocus(Qt::MouseFocusReason);
  press(hitAt(event->position()), event);
}

void ChartView::press(const Hit& hit, QMouseEvent* event) {
  event->accept();
  if (!hit.row) return;
  const RowRef ref = model_.geometry().rows[*hit.row].ref;
  if (hit.part == HitPart::chevron) {
    // The click flips the phase and does not reach the row: the selection stays.
    toggleCollapsed(state_, std::string(ref.id));
    return;
  }
  switch (hit.part) {
    case HitPart::bar:
    case HitPart::leftHandle:
    case HitPart::rightHandle:
    case HitPart::milestoneMarker:
      startDrag(hit, event);
      return;
    default:
      break;
  }
  if (auto selection = selectionOfRow(*hit.row)) selectItem(*selection);
}

void ChartView::startDrag(const Hit& hit, QMouseEvent* event) {
  const RowRef ref = model_.geometry().rows[*hit.row].ref;
  const bool milestone = hit.part == HitPart::milestoneMarker;
  const SelectionKind kind = milestone ? SelectionKind::milestone : SelectionKind::task;
  const DragMode mode = hit.part == HitPart::leftHandle    ? DragMode::start
                        : hit.part == HitPart::rightHandle ? DragMode::end
                                                           : DragMode::move;
  const std::string id(ref.id);
  selectItem(Selection{kind, id});
  // Positions in the timeline, not the window: the chart may scroll while the drag goes on.
  if (!drag_.begin(kind, id, mode, event->position().x() + horizontalScrollBar()->value())) return;
  dragPos_ = event->position();
  QApplication::setOverrideCursor(Qt::SizeHorCursor);
  if (QWidget* app = window()->findChild<QWidget*>(QStringLiteral("app"))) {
    app->setProperty("class", QStringLiteral("dragging"));
  }
}

void ChartView::dragTo(QPointF pos) {
  dragPos_ = pos;
  const auto moved = drag_.move(pos.x() + horizontalScrollBar()->value(), model_.geometry().px);
  if (!moved) return;
  if (moved->changed) {
    // The moved item, its phase's summary and its links; a milestone keeps its row until the
    // drag ends.
    model_.update(state_.file, state_.zoom, todayIso(), true);
    viewport()->update();
  }
  if (dragTip) {
    dragTip->setText(qs(dragTipText(moved->start, moved->end, model_.calendar())));
    dragTip->adjustSize();
    // Beside the pointer, and always inside the window: left of or above it near an edge.
    const QPoint pointer = viewport()->mapTo(dragTip->parentWidget(), pos.toPoint());
    const QSize area = dragTip->parentWidget() ? dragTip->parentWidget()->size() : dragTip->size();
    QPoint at = pointer + QPoint(14, 16);
    if (at.x() + dragTip->width() > area.width() - 4) at.setX(pointer.x() - 14 - dragTip->width());
    if (at.y() + dragTip->height() > area.height() - 4) at.setY(pointer.y() - 8 - dragTip->height());
    at.setX(std::clamp(at.x(), 4, std::max(4, area.width() - dragTip->width() - 4)));
    at.setY(std::clamp(at.y(), 4, std::max(4, area.height() - dragTip->height() - 4)));
    dragTip->move(at);
    dragTip->show();
    dragTip->raise();
  }
  if (chart::inAutoScrollZone(pos.x(), pos.y(), rowsArea()) && !autoScroll_->isActive()) {
    autoScroll_->start();
  }
}

chart::RowsArea ChartView::rowsArea() const {
  return {model_.geometry().labelWidth, static_cast<double>(kHeaderHeight),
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
    return;
  }
  dragTo(dragPos_);
}

void ChartView::finishDrag() {
  if (!drag_.active()) return;
  QApplication::restoreOverrideCursor();
  if (QWidget* app = window()->findChild<QWidget*>(QStringLiteral("app"))) {
    app->setProperty("class", QVariant());
  }
  if (dragTip) dragTip->hide();
  autoScroll_->stop();
  const auto ended = drag_.end();  // a change rebuilds the chart through the notification
  if (ended && ended->moved) suppressDoubleClick_ = true;
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !rendered_) {
    event->accept();
    return;
  }
  const Hit hit = hitAt(event->position());
  event->accept();
  if (!hit.row) return;
  const RowRef ref = model_.geometry().rows[*hit.row].ref;
  const std::string id(ref.id);
  switch (hit.part) {
    case HitPart::bar:
    case HitPart::leftHandle:
    case HitPart::rightHandle:
    case HitPart::milestoneMarker:
      if (suppressDoubleClick_) {
        // The first double-click after a drag only clears the flag; its press still counts.
        suppressDoubleClick_ = false;
        press(hit, event);
        return;
      }
      selectItem(Selection{hit.part == HitPart::milestoneMarker ? SelectionKind::milestone
                                                                : SelectionKind::task, id});
      if (hit.part == HitPart::milestoneMarker) {
        if (openMilestoneDialog) openMilestoneDialog(id);
      } else if (openTaskDialog) {
        openTaskDialog(id);
      }
      return;
    case HitPart::taskName:
      selectItem(Selection{SelectionKind::task, id});
      if (openTaskDialog) openTaskDialog(id);
      return;
    case HitPart::milestoneName:
      selectItem(Selection{SelectionKind::milestone, id});
      if (openMilestoneDialog) openMilestoneDialog(id);
      return;
    case HitPart::phaseName:
      selectItem(Selection{SelectionKind::phase, id});
      startPhaseRename(id);
      return;
    default:
      press(hit, event);  // the second click of the pair
      return;
  }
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

void ChartView::updateHover(QPointF pos) {
  const Hit hit = hitAt(pos);
  const Qt::CursorShape shape = chart::cursorFor(hit.part);
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
  const bool overBar = chart::isBarPart(hit.part);
  if (hit.row != hoverRow_ || overBar != hoverBar_) {
    hoverRow_ = hit.row;
    hoverBar_ = overBar;
    viewport()->update();
  }
}

void ChartView::leaveEvent(QEvent* event) {
  if (!drag_.active()) {
    hoverRow_.reset();
    hoverBar_ = false;
    viewport()->update();
  }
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
  switch (event->type()) {
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      const std::string text = tooltipAt(help->pos());
      if (text.empty()) {
        QToolTip::hideText();
        event->ignore();
      } else {
        QToolTip::showText(help->globalPos(), qs(text), viewport());
      }
      return true;
    }
    case QEvent::UngrabMouse:
    case QEvent::TouchCancel:
      if (drag_.active()) finishDrag();
      break;
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void ChartView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    const int steps = event->angleDelta().y();
    if (steps != 0 && zoomStep) zoomStep(steps > 0 ? -1 : 1);  // away from the user: finer
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

std::string ChartView::tooltipAt(QPoint pos) const {
  return chart::tooltipFor(model_, hitAt(pos), viewportValue(), pos.x());
}

// ---- keyboard ----

void ChartView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) break;
      moveSelection(event->key());
      event->accept();
      return;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void ChartView::moveSelection(int key) {
  if (!rendered_) return;
  const int page = std::max(1, (viewport()->height() - kHeaderHeight) /
                                  static_cast<int>(taskRowHeight));
  const std::optional<std::size_t> row =
      chart::rowAfterKey(model_.geometry().rows, selectedRow(), rowKeyOf(key), page);
  if (!row) return;
  if (auto selection = selectionOfRow(*row)) {
    selectItem(*selection);
    revealRow(*row);
  }
}

void ChartView::revealRow(std::size_t row) {
  const chart::ScrollPosition now{static_cast<double>(horizontalScrollBar()->value()),
                                  static_cast<double>(verticalScrollBar()->value())};
  const double width = std::max(0, viewport()->width() - static_cast<int>(model_.geometry().labelWidth));
  const double height = std::max(0, viewport()->height() - kHeaderHeight);
  const chart::ScrollPosition to =
      chart::revealRow(model_.geometry(), model_.index(), row, now, width, height);
  if (to.v != now.v) verticalScrollBar()->setValue(static_cast<int>(to.v));
  if (to.h != now.h) horizontalScrollBar()->setValue(static_cast<int>(to.h));
}

void ChartView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
  announceSelection();
}

void ChartView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

// ---- inline rename ----

void ChartView::startPhaseRename(const std::string& phaseId) {
  if (!rendered_ || renameField_) return;
  const auto phase = model_.index().phases.find(phaseId);
  const auto row = model_.rowOf(RowKind::phase, phaseId);
  if (phase == model_.index().phases.end() || !row) return;
  renamePhaseId_ = phaseId;
  renameOriginal_ = phase->second->name;
  auto* field = new RenameField(viewport(), [this] { finishRename(false); });
  field->setObjectName(QStringLiteral("phase-input"));
  field->setProperty("class", QStringLiteral("phase-input"));
  field->setAccessibleName(qs(msg(Msg::phase)));
  field->setFont(ChartPainter::uiFont(12, 650, 0.04));
  QFont f = field->font();
  f.setCapitalization(QFont::AllUppercase);
  field->setFont(f);
  field->setText(qs(renameOriginal_));
  field->onLeave = [this] {
    // Commit after one turn, so that a command that took the focus sees the new name.
    QTimer::singleShot(0, this, [this] { finishRename(true); });
  };
  renameField_ = field;
  revealRow(*row);
  placeRenameField();
  field->show();
  field->selectAll();
  field->setFocus(Qt::OtherFocusReason);
}

void ChartView::placeRenameField() {
  if (!renameField_ || !rendered_) return;
  const auto row = model_.rowOf(RowKind::phase, renamePhaseId_);
  if (!row) {
    renameField_->hide();
    return;
  }
  const LaidOutRow& r = model_.geometry().rows[*row];
  const chart::LabelColumns cols = chart::labelColumns(model_.geometry().labelWidth);
  const double y = viewportYOfRow(*row);
  const int h = 24;
  renameField_->setGeometry(static_cast<int>(cols.nameX + chart::phaseNameLeft),
                            static_cast<int>(y + (r.height - h) / 2),
                            static_cast<int>(cols.nameW - chart::phaseNameLeft), h);
  renameField_->setVisible(y + r.height > kHeaderHeight);
}

void ChartView::finishRename(bool commit) {
  if (!renameField_) return;  // finishes once
  QLineEdit* field = renameField_;
  renameField_ = nullptr;
  const std::string text = field->text().toStdString();
  const bool hadFocus = field->hasFocus();
  field->hide();
  field->deleteLater();
  if (!commit || !renamePhase(state_, renamePhaseId_, text)) state_.refreshView();
  if (hadFocus || !QApplication::focusWidget()) setFocus(Qt::OtherFocusReason);
}

}  // namespace bw
