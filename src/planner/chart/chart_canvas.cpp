/*
 * A scroll area that shows the project as a chart and translates between viewport points, rows,
 * days and dates. A full render() lays the file out in model_, sets the scroll ranges and drops
 * what referred to the old rows. Painting, hit tests, tooltips and row rectangles then combine
 * that model with a fresh viewportValue(). Until that first full render rendered_ is false, and
 * the queries guarded by it give empty or zero results. Selection and display switches are read
 * from state_ at each paint, so changing them needs a repaint but no new layout.
 */
#include "planner/chart/chart_canvas.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/commands.h"
#include "chart/chart_tooltips.h"
#include "chart/row_facts.h"
#include "chart/scroll_rules.h"
#include "document/messages.h"
#include "print/qt_text.h"
#include "timeline/palette.h"

namespace bw {

using chart::Hit;

ChartCanvas::ChartCanvas(AppState& state, QWidget* parent) : QAbstractScrollArea(parent), state_(state) {
  // Must come before anything asks Qt for this widget's interface: Qt caches the one it makes for
  // an object, so a factory added later would not be asked.
  installChartAccessibility();
  setFrameShape(QFrame::NoFrame);
  // Without tracking, move events arrive only while a button is held, and hovering would go
  // unnoticed.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(static_cast<int>(taskRowHeight));
}

// With keepRows the model is updated and repainted, but scroll ranges, hover and accessible items
// stay as they are, so it suits only changes that leave the rows and the chart's size alone. It
// does not set rendered_ either: the first render has to be a full one.
void ChartCanvas::render(const ProjectFile& file, ZoomLevel zoom, bool keepRows) {
  model_.update(file, zoom, todayIso(), keepRows);
  if (keepRows) {
    viewport()->update();
    return;
  }
  // Set before updateScrollBars(), which returns at once while this is false.
  rendered_ = true;
  // The hovered row is an index into the previous rows and could now point at another row or past
  // the end.
  hoverRow_.reset();
  hoverBar_ = false;
  updateScrollBars();
  rendered();
  viewport()->update();
  if (auto* accessible = dynamic_cast<ChartAccessible*>(QAccessible::queryAccessibleInterface(this))) {
    // The old items go before the event is sent, so a client that reads the list in response gets
    // new ones.
    accessible->reset();
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
  }
}

// The offsets are read before render(), because new ranges may clamp them. An anchor date goes
// first, since a pixel offset means another day after a zoom: 400 is day 20 at 20 pixels a day,
// but day 80 at 5. A pending opening scroll is not asked for in that case and stays for a later
// render. With neither, both pixel offsets are put back.
void ChartCanvas::renderScrolled(const ProjectFile& file, ZoomLevel zoom) {
  const int h = horizontalScrollBar()->value();
  const int v = verticalScrollBar()->value();
  render(file, zoom);
  if (const std::optional<IsoDate> anchor = state_.takeScrollAnchor()) {
    scrollToDate(*anchor);
    verticalScrollBar()->setValue(v);
    return;
  }
  if (state_.takePendingScrollOpening()) {
    // The timer has this canvas as its context, so the second scroll is dropped if the canvas is
    // destroyed first.
    scrollToOpening();
    // Once more when the window has its final size.
    QTimer::singleShot(0, this, [this] { scrollToOpening(); });
    return;
  }
  horizontalScrollBar()->setValue(h);
  verticalScrollBar()->setValue(v);
}

void ChartCanvas::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
  rendered();
}

// The distances are ignored and the whole viewport is repainted: the header and label column share
// it with the rows, so shifting its pixels would move them too.
void ChartCanvas::scrollContentsBy(int, int) {
  rendered();
  viewport()->update();
}

// The repaint shows the focused look of the marks; the announcement is needed because the focus
// lands, for assistive technology, on the selected row.
void ChartCanvas::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
  announceSelection();
}

void ChartCanvas::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

// Tooltip events count as handled even without a text, so the base class never sees them. In that
// case a tooltip left from an earlier spot is hidden.
bool ChartCanvas::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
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

// Built anew at each call, so it matches the scroll bars at that moment. Before the first full
// render the three layout values keep their defaults.
chart::Viewport ChartCanvas::viewportValue() const {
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

// For 100 days of 12 pixels, a viewport 1000 wide and labels of 300, the timeline is 1200, the
// visible part 700 and the range 0 to 500. Rounding up keeps the last partial pixel reachable. A
// shrinking range can clamp the current value, which reaches scrollContentsBy() and so calls
// rendered() before the caller does.
void ChartCanvas::updateScrollBars() {
  if (!rendered_) return;
  const ChartGeometry& g = model_.geometry();
  const int timeline = static_cast<int>(std::ceil(g.dayCount * g.px));
  const int visibleW = std::max(0, viewport()->width() - static_cast<int>(g.labelWidth));
  const int visibleH = std::max(0, viewport()->height() - static_cast<int>(chart::headerHeight));
  horizontalScrollBar()->setRange(0, std::max(0, timeline - visibleW));
  horizontalScrollBar()->setPageStep(std::max(1, visibleW));
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(model_.bodyHeight())) - visibleH));
  verticalScrollBar()->setPageStep(std::max(1, visibleH));
}

int ChartCanvas::visibleChartWidth() const {
  return static_cast<int>(viewportValue().visibleChartWidth());
}

std::optional<IsoDate> ChartCanvas::leftEdgeDate() const {
  if (!rendered_) return std::nullopt;
  return chart::dateAtScrollX(model_.geometry(), horizontalScrollBar()->value());
}

// The scroll bar clamps the value: with a range up to 500, a date at 650 stops at 500 and does not
// reach the left edge.
void ChartCanvas::scrollToDate(IsoDate date) {
  if (!rendered_) return;
  horizontalScrollBar()->setValue(static_cast<int>(chart::scrollXOfDate(model_.geometry(), date)));
}

void ChartCanvas::scrollToOpening() {
  if (!rendered_) return;
  const double x = chart::openingScrollX(model_.geometry(), state_.file.project, todayIso(),
                                         visibleChartWidth());
  horizontalScrollBar()->setValue(static_cast<int>(x));
}

// False has two causes: nothing rendered yet, which is silent, and today outside the chart, which
// shows a message if toast is set.
bool ChartCanvas::scrollToToday() {
  if (!rendered_) return false;
  const auto x = chart::todayScrollX(model_.geometry(), todayIso(), visibleChartWidth());
  if (!x) {
    if (toast) toast(std::string(msg(Msg::todayOutside)));
    return false;
  }
  horizontalScrollBar()->setValue(static_cast<int>(*x));
  return true;
}

double ChartCanvas::viewportXOfDay(int dayIndex) const {
  if (!rendered_) return 0;
  return viewportValue().xOfDay(dayIndex);
}

double ChartCanvas::viewportYOfRow(std::size_t rowIndex) const {
  if (!rendered_ || rowIndex >= model_.geometry().rows.size()) return 0;
  return viewportValue().yOfContent(model_.geometry().rows[rowIndex].top);
}

// Spans the full viewport width, labels included, and may lie above or below the visible part. The
// accessible row items take their place and offscreen state from it.
QRect ChartCanvas::rowRect(std::size_t row) const {
  if (!rendered_ || row >= model_.geometry().rows.size()) return {};
  const LaidOutRow& r = model_.geometry().rows[row];
  return QRect(0, static_cast<int>(viewportYOfRow(row)), viewport()->width(), static_cast<int>(r.height));
}

// Only the height of the point counts, so a label and a bar in the same row give the same answer.
std::optional<std::size_t> ChartCanvas::rowAtPoint(QPoint p) const {
  if (!rendered_) return std::nullopt;
  return chart::rowAtY(viewportValue(), model_.geometry().rows, p.y());
}

Hit ChartCanvas::hitAt(QPointF p) const {
  if (!rendered_) return {};
  return chart::hitTest(viewportValue(), model_.geometry().rows, model_.index(),
                        model_.geometry().rangeStart, model_.todayColumn(), p.x(), p.y());
}

// ---- painting ----

void ChartCanvas::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  if (!rendered_) {
    p.fillRect(viewport()->rect(), qcolor(Palette::white));
    return;
  }
  ChartMarks marks;
  marks.selection = state_.selection;
  marks.hoverRow = hoverRow_;
  marks.hoverBar = hoverBar_;
  marks.focused = hasFocus();
  marks.showCritical = state_.showCritical;
  marks.showBaseline = state_.showBaseline;
  painter_.paint(p, model_, viewportValue(), marks);
}

// ---- selection ----

std::optional<std::size_t> ChartCanvas::selectedRow() const {
  return rendered_ ? chart::selectedRowOf(model_, state_.selection) : std::nullopt;
}

bool ChartCanvas::isSelectedRow(std::size_t row) const {
  return rendered_ && chart::rowFacts(model_, state_.selection, row).selected;
}

bool ChartCanvas::isCollapsedPhase(std::size_t row) const {
  return rendered_ && chart::rowFacts(model_, state_.selection, row).collapsed;
}

// The state changes first, because both the repaint and the announcement read the selection from
// it.
void ChartCanvas::selectItem(const Selection& selection) {
  bw::select(state_, selection);
  refreshSelectionMarks();
}

void ChartCanvas::refreshSelectionMarks() {
  viewport()->update();
  announceSelection();
}

// Leaves early when no assistive technology is active, which saves making interfaces nobody reads.
// child() makes the row item if a render has just dropped it. The focus event follows only when
// the chart has the focus, in line with the item's focused state.
void ChartCanvas::announceSelection() {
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

// Expects a rendered chart and a row of its model. Width and height are the parts beside the
// labels and below the header, where a row or bar can really be seen.
void ChartCanvas::revealRow(std::size_t row) {
  const chart::ScrollPosition now{static_cast<double>(horizontalScrollBar()->value()),
                                  static_cast<double>(verticalScrollBar()->value())};
  const double width = std::max(0, viewport()->width() - static_cast<int>(model_.geometry().labelWidth));
  const double height = std::max(0.0, viewport()->height() - chart::headerHeight);
  const chart::ScrollPosition to =
      chart::revealRow(model_.geometry(), model_.index(), row, now, width, height);
  if (to.v != now.v) verticalScrollBar()->setValue(static_cast<int>(to.v));
  if (to.h != now.h) horizontalScrollBar()->setValue(static_cast<int>(to.h));
}

// Move events come in quick succession, so a repaint follows only when the row or the on-a-bar
// flag changes. Moving along one bar may change the cursor without repainting.
void ChartCanvas::updateHover(QPointF pos) {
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

void ChartCanvas::clearHover() {
  hoverRow_.reset();
  hoverBar_ = false;
  viewport()->update();
}

// An empty result makes viewportEvent() hide the tooltip.
std::string ChartCanvas::tooltipAt(QPoint pos) const {
  chart::TooltipContext context{state_.showCritical};
  return chart::tooltipFor(model_, hitAt(pos), viewportValue(), pos.x(), pos.y(), context);
}

}  // namespace bw
