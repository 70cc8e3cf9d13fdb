/*
 * Carries one drag from press to release. begin copies the item's dates, move derives every new
 * span from those copies, and end closes the drag and reports what happened. The writes to
 * AppState lie between its beginDrag and endDrag.
 */
#include "planner/chart/drag_controller.h"

#include <cmath>

#include "document/messages.h"

namespace bw {

std::string dragTipText(IsoDate start, IsoDate end) {
  if (start == end) return formatDate(start);
  return formatDayMonth(start) + " – " + formatDayMonth(end) + " · " +
         daysLabel(inclusiveDays(start, end));
}

int dragDeltaDays(double dx, double dayWidth) {
  // With days 20 pixels wide, 30 pixels to the right give 1.5 and so 2 days. The width must not be
  // zero; move checks that first.
  return static_cast<int>(roundHalfUp(dx / dayWidth));
}

bool DragController::begin(SelectionKind kind, const std::string& id, DragMode mode, double pressX) {
  if (item_) return false;
  Item item{kind, id, mode, pressX, {}, {}, {}};
  bool found = false;
  if (kind == SelectionKind::task) {
    for (const Task& t : state_.file.tasks) {
      if (t.id == id) {
        item.start = t.startDate;
        item.end = t.endDate;
        item.phaseId = t.phaseId;
        found = true;
        break;
      }
    }
  } else if (kind == SelectionKind::milestone) {
    for (const Milestone& m : state_.file.milestones) {
      if (m.id == id) {
        item.start = item.end = m.date;
        found = true;
        break;
      }
    }
  }
  // AppState hears of the drag only once the item is found, so a false return needs no end.
  if (!found) return false;
  item_ = std::move(item);
  state_.beginDrag();
  return true;
}

std::optional<DragController::Move> DragController::move(double x, double dayWidth) {
  if (!item_ || dayWidth <= 0) return std::nullopt;
  Item& item = *item_;
  // Measured from the press and not from the previous move, so rounding errors do not add up over
  // many small moves.
  const double dx = x - item.pressX;
  if (std::abs(dx) > 3) item.moved = true;
  const int delta = dragDeltaDays(dx, dayWidth);
  Move result;
  result.phaseId = item.phaseId;
  if (item.kind == SelectionKind::task) {
    const DateSpan span = applyDragDelta(item.start, item.end, item.mode, delta);
    result.changed = state_.dragTaskTo(item.id, span.start, span.end);
    result.start = span.start;
    result.end = span.end;
  } else {
    const IsoDate date = addDays(item.start, delta);
    result.changed = state_.dragMilestoneTo(item.id, date);
    result.start = result.end = date;
  }
  item.changed = item.changed || result.changed;
  return result;
}

std::optional<DragController::End> DragController::end() {
  if (!item_) return std::nullopt;
  // Copied before reset clears the item; active() is already false while AppState closes the drag.
  const End result{item_->moved, item_->changed};
  item_.reset();
  state_.endDrag(result.changed);
  return result;
}

}  // namespace bw
