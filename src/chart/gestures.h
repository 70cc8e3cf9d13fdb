#pragma once
// The chart's gestures as plain decisions. Each takes what the pointer or the keyboard did, in
// plain values (the part under the pointer, window pixels, timeline pixels, keys), and answers
// what should happen: a selection, a command for app/commands, a scroll, a dialog to open, a
// place for the drag tip or the rename field. The chart widget only carries the answers out.

#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/commands.h"
#include "chart/chart_model.h"
#include "chart/row_navigation.h"
#include "timeline/chart_layout.h"

namespace bw::chart {

// The item a row shows, as a selection; none for a section row or a row past the end.
std::optional<Selection> selectionOfRow(const ChartModel& model, std::size_t row);

// ---- press and double-click ----

struct PressOutcome {
  enum class Kind {
    none,    // nothing under the pointer that takes a press
    toggle,  // a phase's chevron: fold or unfold it, the selection stays
    drag,    // a bar, a bar's end or a milestone: select it and start dragging it
    select,  // anything else of a row: select the row's item
  };
  Kind kind = Kind::none;
  Selection item;                   // drag, select; the phase's id for toggle
  DragMode mode = DragMode::move;   // drag
};
PressOutcome pressAt(const ChartModel& model, const Hit& hit);

struct DoubleClickOutcome {
  enum class Kind { none, openTask, openMilestone, renamePhase, press };
  Kind kind = Kind::none;
  Selection item;  // selected first, for every kind but press
};

// Press and double-click. The first double-click on a bar after a drag that moved the pointer
// counts as a press only: the drag's own release should not open the editor.
class ClickGesture {
 public:
  PressOutcome press(const ChartModel& model, const Hit& hit) const { return pressAt(model, hit); }
  DoubleClickOutcome doubleClick(const ChartModel& model, const Hit& hit);
  void dragEnded(bool pointerMoved) { afterDrag_ = afterDrag_ || pointerMoved; }

 private:
  bool afterDrag_ = false;
};

// ---- drag ----

// The dragged item's new dates, for app/commands' setItemDates.
struct DragStep {
  bool changed = false;  // the item's dates changed with this move
  IsoDate start, end;    // its span now (a milestone: its date twice)
  std::string phaseId;   // a task's phase, for its summary
  std::size_t successorsMoving = 0;  // successors pushed along when the plan lets them follow
};

// Dragging a bar, one of its ends or a milestone. A moved bar keeps its working days when the
// plan counts durations in working days (a bar without any keeps its calendar days); an end
// dragged changes the count. From the press to the release the document
// stays as it is; the gesture keeps a preview copy (copies share records) with the dragged
// item's dates, which the chart shows. The pointer's distance from the press turns into whole
// days (halves rounded upward); the release gives the one command that makes the drag an undo
// step, when the dates changed at any point (also when they came back: the user moved it).
// When the plan lets successors follow, a task that ends later pushes them in the preview as
// the release will.
class DragGesture {
 public:
  bool active() const { return item_.has_value(); }
  // Starts dragging the task or milestone; false (and nothing started) when it is not there
  // or a drag is going on. `pressX` is in timeline pixels.
  bool begin(const ProjectFile& file, SelectionKind kind, const std::string& id, DragMode mode,
             double pressX);
  // A pointer move to timeline x; none when no drag is going on.
  std::optional<DragStep> move(double x, double dayWidth);
  // The document as the chart shows it during the drag; null outside one.
  const ProjectFile* preview() const { return item_ ? &preview_ : nullptr; }
  // The document changed under the drag: the preview follows it, with the dragged dates.
  void rebase(const ProjectFile& file);

  struct End {
    bool pointerMoved = false;           // more than 3 pixels from the press
    std::optional<ItemDates> command;    // the dates to store, when they changed
    // The document the command makes, when `current` is still the one the preview was made
    // from: the preview itself, which shares its storage with what the chart shows.
    std::optional<ProjectFile> made;
  };
  // Ends the drag once; later calls give none. `current` is the document as it is now.
  std::optional<End> end(const ProjectFile& current);

 private:
  struct Item {
    SelectionKind kind;
    std::string id;
    DragMode mode;
    double pressX;
    IsoDate start, end;  // before the drag
    IsoDate nowStart, nowEnd;
    std::string phaseId;
    bool moved = false;
    bool changed = false;
    bool inWorkingDays = false;  // the plan counts in working days: no end on a day off
    std::size_t pushed = 0;     // successors the preview pushed along
  };
  bool writePreview();
  void pushFrom(Item& item);

  std::optional<Item> item_;
  WorkCalendar calendar_;  // the plan's, while a task is dragged
  ProjectFile base_;       // the document the preview was made from
  ProjectFile preview_;
  std::optional<std::size_t> position_;  // where the dragged record was last found
  PlanIndex index_;  // the links of the dragged plan; kept from drag to drag (cheap to follow)
};

// Whole days for a horizontal distance: halves rounded upward (+0.5 → 1, −0.5 → 0).
int dragDeltaDays(double dx, double dayWidth);
// A task's span dragged `delta` days (0: unchanged, whatever its dates). With the working
// calendar (the plan counts in working days) no start or end is left on a day off: a start
// goes on to the next working day in the drag's direction, a dragged end back to the working
// day before, and a moved bar keeps its working days.
DateSpan draggedSpan(DateSpan span, DragMode mode, int delta, const WorkCalendar* workingDays);

// ---- the drag tip ----

struct Place {
  int x = 0;
  int y = 0;
  friend bool operator==(const Place&, const Place&) = default;
};
// Where the drag tip goes: below right of the pointer, left of or above it near an edge of the
// area, and always inside the area with a small margin.
Place placeDragTip(Place pointer, int tipWidth, int tipHeight, int areaWidth, int areaHeight);

// ---- keyboard ----

// The row key of a key press (Qt::Key), none for other keys and for keys held with Ctrl, Alt
// or Meta (they belong to the window's shortcuts).
std::optional<RowKey> rowKeyOf(int key, bool ctrl, bool alt, bool meta);

struct KeyOutcome {
  std::size_t row = 0;  // to select and bring into view
  Selection item;
};
// The row a key moves the selection to, with a page of the visible rows' height.
std::optional<KeyOutcome> navigate(const ChartModel& model, std::optional<std::size_t> selectedRow,
                                   RowKey key, double visibleRowsHeight);

// The zoom step of Ctrl + wheel: -1 (finer) for a turn away from the user, +1 toward; none for
// no turn.
std::optional<int> zoomStepOfWheel(int angleDelta);

// ---- the inline rename of a phase ----

class PhaseRename {
 public:
  // Starts renaming the phase; false while a rename goes on or when the phase has no row.
  bool start(const ChartModel& model, const std::string& phaseId);
  bool active() const { return active_; }
  const std::string& phaseId() const { return phaseId_; }
  const std::string& original() const { return original_; }

  struct Field {
    double x = 0, y = 0, width = 0, height = 0;
    bool visible = true;
  };
  // Where the field lies in window pixels: over the phase's name; hidden under the header or
  // when the phase lost its row.
  Field place(const ChartModel& model, const Viewport& v) const;

  struct Finish {
    bool commit = false;  // rename the phase to `name` (the command decides whether it changes)
    std::string phaseId;
    std::string name;
  };
  // Ends the rename once: committed (Enter, leaving the field) or cancelled (Escape).
  std::optional<Finish> finish(bool commit, const std::string& text);

 private:
  bool active_ = false;
  std::string phaseId_;
  std::string original_;
};

}  // namespace bw::chart
