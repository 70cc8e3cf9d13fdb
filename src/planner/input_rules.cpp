/*
 * Filters the whole application's events for one window's keys and for presses outside the open
 * toolbar menu. A key goes from eventFilter() to onKey(), where the modal host has first refusal;
 * what it leaves becomes a KeyPress for decideShortcut(), and the chosen action runs its handler.
 * Returning true ends the key there, false lets it reach the widget.
 */
#include "planner/input_rules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/shortcuts.h"
#include "planner/dialogs/modal.h"
#include "planner/toolbar.h"

namespace bw {

InputRules::InputRules(QWidget& window, ModalHost& modal, Toolbar& toolbar, Handlers handlers)
    : QObject(&window), window_(window), modal_(modal), toolbar_(toolbar),
      handlers_(std::move(handlers)) {
  // Installed on the application, since a filter on the window alone would miss events sent to its
  // child widgets.
  qApp->installEventFilter(this);
}

bool InputRules::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress) {
    if (widget->window() != &window_) return false;
    // A key travels up from the focused widget when nobody takes it: act on its first stop.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != widget && widget->isAncestorOf(focus)) return false;
    return onKey(widget, static_cast<QKeyEvent*>(event));
  }
  if (type == QEvent::MouseButtonPress && toolbar_.menuOpen()) {
    const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    const auto inside = [&](QWidget* w) {
      return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(global));
    };
    // Compared in global coordinates because the press may land on any widget. It is not consumed,
    // so the widget under the pointer still gets it.
    if (!inside(toolbar_.menu()) && !inside(toolbar_.menuPopup())) toolbar_.setMenuOpen(false);
  }
  return false;
}

bool InputRules::onKey(QWidget* target, QKeyEvent* event) {
  if (modal_.handleKey(target, event)) return true;
  KeyPress press;
  press.key = event->key();
  // Ctrl and Meta count alike, so either one makes a command key.
  press.command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  press.shift = event->modifiers() & Qt::ShiftModifier;
  press.typing = isTypingTarget(target);
  press.dialogOpen = modal_.isDialogOpen();
  const ShortcutDecision decision = decideShortcut(press);
  const auto run = [](const std::function<void()>& fn) {
    if (fn) fn();
  };
  switch (decision.action) {
    case ShortcutAction::none: return false;
    case ShortcutAction::save:
    case ShortcutAction::saveAs:
      // One handler serves both actions: it gets true for saveAs, false for save.
      if (handlers_.save) handlers_.save(decision.action == ShortcutAction::saveAs);
      break;
    case ShortcutAction::open: run(handlers_.open); break;
    case ShortcutAction::newProject: run(handlers_.newProject); break;
    case ShortcutAction::undo: run(handlers_.undo); break;
    case ShortcutAction::redo: run(handlers_.redo); break;
    case ShortcutAction::deleteSelection: run(handlers_.deleteSelection); break;
    case ShortcutAction::recalculate:
      run(handlers_.recalculate);
      break;
    case ShortcutAction::openSelection:
      // Enter on a focused button activates that button and nothing else.
      if (qobject_cast<QAbstractButton*>(target)) return false;
      run(handlers_.openSelection);
      break;
  }
  // Also reached when the handler is unset: the decision alone settles whether the widget still
  // sees the key.
  return decision.suppressDefault;
}

}  // namespace bw
