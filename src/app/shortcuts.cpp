/*
 * Tests the key combinations in turn and returns at the first match; no match, or one held back by
 * typing or an open dialog, gives the empty decision, which leaves the key its own effect.
 */
#include "app/shortcuts.h"

#include <QtCore/qnamespace.h>

namespace bw {

ShortcutDecision decideShortcut(const KeyPress& k) {
  // Letter keys arrive as Qt::Key_A ... Key_Z whatever Shift and Caps Lock say.
  const bool quiet = k.typing || k.dialogOpen;
  if (k.command && k.key == Qt::Key_S) {
    return {k.shift ? ShortcutAction::saveAs : ShortcutAction::save, true};
  }
  if (k.command && k.key == Qt::Key_O) return {ShortcutAction::open, true};
  if (k.command && k.key == Qt::Key_N) return {ShortcutAction::newProject, true};
  if (k.command && k.key == Qt::Key_Z && !k.shift) {
    return quiet ? ShortcutDecision{} : ShortcutDecision{ShortcutAction::undo, true};
  }
  // Shift decides for Z: Ctrl+Z was taken above, Ctrl+Shift+Z lands here. Y redoes with or without
  // Shift.
  if (k.command && (k.key == Qt::Key_Y || (k.key == Qt::Key_Z && k.shift))) {
    return quiet ? ShortcutDecision{} : ShortcutDecision{ShortcutAction::redo, true};
  }
  if (k.key == Qt::Key_Delete) {
    return quiet ? ShortcutDecision{} : ShortcutDecision{ShortcutAction::deleteSelection, true};
  }
  // F9: Planning doorrekenen, outside dialogs.
  if (k.key == Qt::Key_F9 && !k.command && !k.shift) {
    // Typing does not hold this one back.
    return k.dialogOpen ? ShortcutDecision{} : ShortcutDecision{ShortcutAction::recalculate, true};
  }
  if (k.key == Qt::Key_Return || k.key == Qt::Key_Enter) {
    // The one match that keeps the key's own effect.
    return quiet ? ShortcutDecision{} : ShortcutDecision{ShortcutAction::openSelection, false};
  }
  return {};
}

}  // namespace bw
