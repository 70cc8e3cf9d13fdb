/*
 * Decides what presses, double-clicks, drags, keys, wheel turns and a phase rename mean, and
 * leaves carrying them out to the caller. Most decisions are free functions over the model; the
 * click, drag and rename classes hold the state that must outlive one event. A drag runs begin,
 * then any number of move calls, then end: begin copies the document into base_ and preview_, move
 * recomputes the dates from those at the press and writes them into preview_, and end returns the
 * result and clears the state. rebase swaps in a changed document halfway without ending the drag.
 */
#include "chart/gestures.h"

#include <Qt>
#include <algorithm>
#include <cmath>

#include "document/numbers.h"
#include "timeline/geometry.h"

namespace bw::chart {

// The id is copied into the selection, so the result does not depend on the row list staying
// alive.
std::optional<Selection> selectionOfRow(const ChartModel& model, std::size_t row) {
  if (row >= model.geometry().rows.size()) return std::nullopt;
  const RowRef& ref = model.geometry().rows[row].ref;
  switch (ref.kind) {
    case RowKind::phase: return Selection{SelectionKind::phase, std::string(ref.id)};
    case RowKind::task: return Selection{SelectionKind::task, std::string(ref.id)};
    case RowKind::milestone: return Selection{SelectionKind::milestone, std::string(ref.id)};
    case RowKind::section: return std::nullopt;
  }
  return std::nullopt;
}

// ---- press and double-click ----

namespace {

// Shared by press and double-click, so that both agree on which parts belong to a drag.
bool isDragPart(HitPart part) {
  return part == HitPart::bar || part == HitPart::leftHandle || part == HitPart::rightHandle ||
         part == HitPart::milestoneMarker;
}

}  // namespace

PressOutcome pressAt(const ChartModel& model, const Hit& hit) {
  PressOutcome out;
  if (!hit.row || *hit.row >= model.geometry().rows.size()) return out;
  const RowRef& ref = model.geometry().rows[*hit.row].ref;
  // The chevron is tested before the general selection at the end, which would otherwise select
  // the phase instead of folding it.
  if (hit.part == HitPart::chevron) {
    out.kind = PressOutcome::Kind::toggle;
    out.item = Selection{SelectionKind::phase, std::string(ref.id)};
    return out;
  }
  if (isDragPart(hit.part)) {
    out.kind = PressOutcome::Kind::drag;
    out.item = Selection{hit.part == HitPart::milestoneMarker ? SelectionKind::milestone
                                                              : SelectionKind::task,
                         std::string(ref.id)};
    // Only the two handles change one end; a bar's body and a milestone marker move as a whole.
    out.mode = hit.part == HitPart::leftHandle    ? DragMode::start
               : hit.part == HitPart::rightHandle ? DragMode::end
                                                  : DragMode::move;
    return out;
  }
  if (auto selection = selectionOfRow(model, *hit.row)) {
    out.kind = PressOutcome::Kind::select;
    out.item = std::move(*selection);
  }
  return out;
}

DoubleClickOutcome ClickGesture::doubleClick(const ChartModel& model, const Hit& hit) {
  using Kind = DoubleClickOutcome::Kind;
  DoubleClickOutcome out;
  if (!hit.row || *hit.row >= model.geometry().rows.size()) return out;
  const std::string id(model.geometry().rows[*hit.row].ref.id);
  if (isDragPart(hit.part)) {
    // exchange reads and clears the flag together, so one double-click after a drag is turned into
    // a press and the next one opens the editor. Double-clicks on other parts leave the flag as it
    // is.
    if (std::exchange(afterDrag_, false)) {
      out.kind = Kind::press;
      return out;
    }
    const bool milestone = hit.part == HitPart::milestoneMarker;
    out.kind = milestone ? Kind::openMilestone : Kind::openTask;
    out.item = Selection{milestone ? SelectionKind::milestone : SelectionKind::task, id};
    return out;
  }
  switch (hit.part) {
    case HitPart::taskName:
      return {Kind::openTask, Selection{SelectionKind::task, id}};
    case HitPart::milestoneName:
      return {Kind::openMilestone, Selection{SelectionKind::milestone, id}};
    case HitPart::phaseName:
      return {Kind::renamePhase, Selection{SelectionKind::phase, id}};
    default:
      out.kind = Kind::press;  // the second click of the pair
      return out;
  }
}

// ---- drag ----

int dragDeltaDays(double dx, double dayWidth) {
  // With days 24 pixels wide, 60 pixels is 2.5 and gives 3 days, while -36 pixels is -1.5 and
  // gives -1.
  return static_cast<int>(roundHalfUp(dx / dayWidth));
}

DateSpan draggedSpan(DateSpan span, DragMode mode, int delta, const WorkCalendar* workingDays) {
  if (delta == 0) return span;  // a drag of no days changes nothing
  const DateSpan moved = applyDragDelta(span.start, span.end, mode, delta);
  if (!workingDays) return moved;
  const WorkCalendar& c = *workingDays;
  // The next working day in the drag's direction.
  const auto startOn = [&](IsoDate day) {
    if (c.isWorkingDay(day)) return day;
    return delta > 0 ? c.endAfterWorkingDays(day, 1) : c.workingDayBack(day, 1);
  };
  switch (mode) {
    case DragMode::move: {
      // The count comes from the span before the drag, so days off crossed on the way do not
      // change it. With weekends off, a Thursday to Friday bar holds 2; moved one day it starts on
      // Friday and ends on Monday.
      const long long count = c.workingDaysBetween(span.start, span.end);
      if (count == 0) return moved;  // a bar without working days keeps its calendar days
      const IsoDate start = startOn(moved.start);
      return {start, c.endAfterWorkingDays(start, count)};
    }
    case DragMode::start: {
      const IsoDate start = startOn(moved.start);
      // The next working day can lie past the end, which would turn the span around; the start
      // then stays on the day the drag gave.
      return {start <= span.end ? start : moved.start, span.end};
    }
    case DragMode::end: {
      const IsoDate end = c.isWorkingDay(moved.end) ? moved.end : c.workingDayBack(moved.end, 1);
      // Stepping back over days off can pass the start, so the end is held at the start at the
      // earliest.
      return {span.start, std::max(end, span.start)};
    }
  }
  return moved;
}

namespace {

// The position of the record with `id`: the cached one when it still holds that record (a drag
// moves the same record on every pointer move and never adds or removes one), else found anew.
template <typename Record>
std::optional<std::size_t> positionOf(const RecordList<Record>& list, std::string_view id,
                                      std::optional<std::size_t>& cached) {
  // The bounds test must come before the id test, as a document swapped in during the drag may
  // hold fewer records than the cached position assumes.
  if (cached && *cached < list.size() && list[*cached].id == id) return cached;
  cached.reset();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id == id) return cached = it.index();
  }
  return std::nullopt;
}

}  // namespace

bool DragGesture::begin(const ProjectFile& file, SelectionKind kind, const std::string& id,
                        DragMode mode, double pressX) {
  // A second press leaves the running drag untouched.
  if (item_) return false;
  Item item{kind, id, mode, pressX, {}, {}, {}, {}, {}, {}, {}, {}};
  // One cached position serves tasks and milestones alike, so the previous drag's value is dropped
  // before searching.
  position_.reset();
  if (kind == SelectionKind::task) {
    const auto at = positionOf(file.tasks, id, position_);
    if (!at) return false;
    const Task& t = file.tasks[*at];
    item.start = t.startDate;
    item.end = t.endDate;
    item.phaseId = t.phaseId;
    calendar_ = WorkCalendar(file.project.calendar);
    item.inWorkingDays = file.project.calendar.durationInWorkingDays;
  } else if (kind == SelectionKind::milestone) {
    const auto at = positionOf(file.milestones, id, position_);
    if (!at) return false;
    item.start = item.end = file.milestones[*at].date;
  } else {
    return false;
  }
  item.nowStart = item.start;
  item.nowEnd = item.end;
  // item_ is what makes the gesture active, so it is set only after the record has been found; a
  // failed begin leaves no drag behind.
  item_ = std::move(item);
  base_ = file;
  preview_ = file;
  return true;
}

// Puts the current dates into the preview and tells whether the dragged item's own dates changed
// there. Equal dates return early, which spares a new push for pointer moves within the same day.
bool DragGesture::writePreview() {
  Item& item = *item_;
  if (item.kind == SelectionKind::task) {
    const auto at = positionOf(preview_.tasks, item.id, position_);
    if (!at) return false;
    const Task& t = preview_.tasks[*at];
    if (t.startDate == item.nowStart && t.endDate == item.nowEnd) return false;
    const bool follow = base_.project.calendar.successorsFollow;
    // Successors an earlier move pushed go back to where they were before it is pushed again.
    if (follow && item.pushed > 0) preview_ = base_;
    Task& changed = preview_.tasks.edit(*at);
    changed.startDate = item.nowStart;
    changed.endDate = item.nowEnd;
    item.pushed = 0;
    // Only a start or end later than before the drag can push; dragging earlier leaves the
    // successors where base_ has them.
    if (follow && (item.end < item.nowEnd || item.start < item.nowStart)) pushFrom(item);
    return true;
  }
  const auto at = positionOf(preview_.milestones, item.id, position_);
  if (!at || preview_.milestones[*at].date == item.nowStart) return false;
  const bool follow = base_.project.calendar.successorsFollow;
  if (follow && item.pushed > 0) preview_ = base_;
  preview_.milestones.edit(*at).date = item.nowStart;
  item.pushed = 0;
  if (follow && item.start < item.nowStart) pushFrom(item);
  return true;
}

void DragGesture::pushFrom(Item& item) {
  // The index must follow the preview before the push reads links through it, and the new dates
  // must already be written, as the push starts from the dragged item.
  index_.follow(preview_);
  const Push push = pushSuccessors(preview_, calendar_, index_, {item.id});
  applyMoves(preview_, index_, push.moved);
  item.pushed = push.moved.size();
}

std::optional<DragStep> DragGesture::move(double x, double dayWidth) {
  if (!item_ || dayWidth <= 0) return std::nullopt;
  Item& item = *item_;
  const double dx = x - item.pressX;
  // Once set, this stays set, so returning to the press point still counts as a moved pointer.
  if (std::abs(dx) > 3) item.moved = true;
  const int delta = dragDeltaDays(dx, dayWidth);
  if (item.kind == SelectionKind::task) {
    // The dates at the press are the basis of every move, so rounding does not add up from one
    // move to the next.
    const DateSpan span = draggedSpan({item.start, item.end}, item.mode, delta,
                                      item.inWorkingDays ? &calendar_ : nullptr);
    item.nowStart = span.start;
    item.nowEnd = span.end;
  } else {
    item.nowStart = item.nowEnd = addDays(item.start, delta);
  }
  DragStep step;
  step.changed = writePreview();
  step.start = item.nowStart;
  step.end = item.nowEnd;
  step.phaseId = item.phaseId;
  step.successorsMoving = item.pushed;
  item.changed = item.changed || step.changed;
  return step;
}

void DragGesture::rebase(const ProjectFile& file) {
  if (!item_) return;
  base_ = file;
  preview_ = file;
  // The new document may order its records differently, so the position is looked up again when
  // the dates are written.
  position_.reset();
  writePreview();
}

namespace {

// Lists are compared by whether they share their records, the project and print settings by value.
bool unchangedSince(const ProjectFile& now, const ProjectFile& then) {
  return now.tasks.sharesAllWith(then.tasks) && now.milestones.sharesAllWith(then.milestones) &&
         now.phases.sharesAllWith(then.phases) &&
         now.dependencies.sharesAllWith(then.dependencies) && now.project == then.project &&
         now.print == then.print;
}

}  // namespace

std::optional<DragGesture::End> DragGesture::end(const ProjectFile& current) {
  if (!item_) return std::nullopt;
  End result;
  result.pointerMoved = item_->moved;
  if (item_->changed) {
    // The changed flag, not a comparison of dates, decides whether there is a command, so a drag
    // that came back to its old dates still yields one.
    result.command = ItemDates{item_->kind, item_->id, item_->nowStart, item_->nowEnd, position_};
    // If the document changed since base_ was taken, the preview would lose that change, so only
    // the command is returned. The preview is moved out here, before the members are cleared.
    if (unchangedSince(current, base_)) result.made = std::move(preview_);
  }
  item_.reset();
  base_ = ProjectFile{};
  preview_ = ProjectFile{};
  position_.reset();
  return result;
}

// ---- the drag tip ----

namespace {
constexpr int tipGapX = 14;      // right of the pointer, or left of it near the right edge
constexpr int tipGapBelow = 16;  // below the pointer
constexpr int tipGapAbove = 8;   // above it near the bottom edge
constexpr int tipMargin = 4;     // from the area's edges
}  // namespace

Place placeDragTip(Place pointer, int tipWidth, int tipHeight, int areaWidth, int areaHeight) {
  Place at{pointer.x + tipGapX, pointer.y + tipGapBelow};
  // For a pointer at 780, a tip of 100 and an area of 800, the right side would reach 894, past
  // 796, so the tip goes left to 666.
  if (at.x + tipWidth > areaWidth - tipMargin) at.x = pointer.x - tipGapX - tipWidth;
  if (at.y + tipHeight > areaHeight - tipMargin) at.y = pointer.y - tipGapAbove - tipHeight;
  // clamp needs its upper bound not below the lower one. A tip wider than the area would break
  // that, so the bound is raised to the margin and the tip starts there.
  at.x = std::clamp(at.x, tipMargin, std::max(tipMargin, areaWidth - tipWidth - tipMargin));
  at.y = std::clamp(at.y, tipMargin, std::max(tipMargin, areaHeight - tipHeight - tipMargin));
  return at;
}

// ---- keyboard ----

std::optional<RowKey> rowKeyOf(int key, bool ctrl, bool alt, bool meta) {
  if (ctrl || alt || meta) return std::nullopt;
  switch (key) {
    case Qt::Key_Home: return RowKey::first;
    case Qt::Key_End: return RowKey::last;
    case Qt::Key_Up: return RowKey::up;
    case Qt::Key_Down: return RowKey::down;
    case Qt::Key_PageUp: return RowKey::pageUp;
    case Qt::Key_PageDown: return RowKey::pageDown;
    default: return std::nullopt;
  }
}

std::optional<KeyOutcome> navigate(const ChartModel& model, std::optional<std::size_t> selectedRow,
                                   RowKey key, double visibleRowsHeight) {
  // Whole rows only, and at least one, so that the page keys still move in a view lower than a
  // row.
  const int page = std::max(1, static_cast<int>(visibleRowsHeight) / static_cast<int>(taskRowHeight));
  const auto row = rowAfterKey(model.geometry().rows, selectedRow, key, page);
  if (!row) return std::nullopt;
  auto item = selectionOfRow(model, *row);
  if (!item) return std::nullopt;
  return KeyOutcome{*row, std::move(*item)};
}

std::optional<int> zoomStepOfWheel(int angleDelta) {
  if (angleDelta == 0) return std::nullopt;
  // Only the sign counts: a large turn in one event is still a single step.
  return angleDelta > 0 ? -1 : 1;
}

// ---- the inline rename of a phase ----

namespace {
constexpr double renameFieldHeight = 24;
}

bool PhaseRename::start(const ChartModel& model, const std::string& phaseId) {
  if (active_) return false;
  const auto phase = model.index().phases.find(phaseId);
  // The phase needs a row as well as a record, because the field is placed over that row.
  if (phase == model.index().phases.end() || !model.rowOf(RowKind::phase, phaseId)) return false;
  active_ = true;
  phaseId_ = phaseId;
  original_ = phase->second->name;
  return true;
}

PhaseRename::Field PhaseRename::place(const ChartModel& model, const Viewport& v) const {
  Field field;
  const auto row = model.rowOf(RowKind::phase, phaseId_);
  if (!active_ || !row) {
    field.visible = false;
    return field;
  }
  const LaidOutRow& r = model.geometry().rows[*row];
  const LabelColumns cols = labelColumns(model.geometry().labelWidth);
  const double y = v.yOfContent(r.top);
  field.x = cols.nameX + phaseNameLeft;
  // Centres the field in the row: a row 32 high leaves 4 above and below.
  field.y = y + (r.height - renameFieldHeight) / 2;
  field.width = cols.nameW - phaseNameLeft;
  field.height = renameFieldHeight;
  // The field stays visible until the row's bottom edge has gone under the header, so a partly
  // covered row keeps it.
  field.visible = y + r.height > headerHeight;
  return field;
}

std::optional<PhaseRename::Finish> PhaseRename::finish(bool commit, const std::string& text) {
  if (!active_) return std::nullopt;
  // Cleared first, so a second ending of the same rename, such as losing focus after Enter, gives
  // nothing. The id is moved out and left empty, while original_ keeps its value until the next
  // start.
  active_ = false;
  return Finish{commit, std::exchange(phaseId_, {}), text};
}

}  // namespace bw::chart
