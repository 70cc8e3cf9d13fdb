#pragma once
// The one place that changes the document during a drag: from the press to the release it
// turns the pointer's distance from the press into whole days and writes the dragged item's new
// dates through AppState's drag interface; the release makes the whole drag one undo step.

#include <optional>
#include <string>

#include "app/app_state.h"
#include "timeline/geometry.h"

namespace bw {

// The tip's text: one date for a one-day span, else "{start} – {end} · {duration}".
std::string dragTipText(IsoDate start, IsoDate end);
// Whole days for a horizontal distance: halves rounded upward (+0.5 → 1, −0.5 → 0).
int dragDeltaDays(double dx, double dayWidth);

class DragController {
 public:
  explicit DragController(AppState& state) : state_(state) {}

  bool active() const { return item_.has_value(); }
  // Starts a drag of the task or milestone; false (and nothing started) when it is not there.
  bool begin(SelectionKind kind, const std::string& id, DragMode mode, double pressX);

  struct Move {
    bool changed = false;   // the item's dates changed with this move
    IsoDate start, end;     // the item's span now (a milestone: its date twice)
    std::string phaseId;    // a task's phase, for its summary
  };
  // A pointer move to window x; nothing when no drag is active.
  std::optional<Move> move(double x, double dayWidth);

  struct End {
    bool moved = false;    // the pointer went more than 3 pixels from the press
    bool changed = false;  // at least one move changed the item
  };
  // Ends the drag once: one undo entry when something changed. Later calls do nothing.
  std::optional<End> end();


 private:
  struct Item {
    SelectionKind kind;
    std::string id;
    DragMode mode;
    double pressX;
    IsoDate start, end;
    std::string phaseId;
    bool changed = false;
    bool moved = false;
  };
  AppState& state_;
  std::optional<Item> item_;
};

}  // namespace bw
