#pragma once
// The window-wide keyboard shortcuts as a plain decision: which command a key press runs, given
// whether it is aimed at a text field and whether a dialog is open.

namespace bw {

enum class ShortcutAction {
  none,
  save,
  saveAs,
  open,
  newProject,
  undo,
  redo,
  deleteSelection,
  openSelection,
  recalculate
};

struct KeyPress {
  int key = 0;               // Qt::Key
  bool command = false;      // Ctrl or Meta
  bool shift = false;
  bool typing = false;       // aimed at a text field, a choice list or other editable text
  bool dialogOpen = false;
};

struct ShortcutDecision {
  ShortcutAction action = ShortcutAction::none;
  bool suppressDefault = false;  // the key's own effect is cancelled
};

ShortcutDecision decideShortcut(const KeyPress& press);

}  // namespace bw
