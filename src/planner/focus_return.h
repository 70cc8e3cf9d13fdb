#pragma once
// Gives the keyboard focus back after a system dialog or message box (file dialogs, the print
// dialog, a question). Qt hands the focus of the window behind such a dialog to whatever it
// finds first when the dialog closes, often the toolbar's first button, where the next Enter
// would run "Nieuw project"; this puts it back where it was.

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace bw {

class FocusReturn {
 public:
  // `window` is the window behind the dialog. When the widget that had the focus is gone or
  // hidden by the time the dialog closes, the chart gets it.
  explicit FocusReturn(QWidget* window)
      : window_(window),
        fallback_(window ? window->window()->findChild<QWidget*>(QStringLiteral("planner")) : nullptr) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused && window) focused = window->focusWidget();
    if (focused && window && focused->window() == window->window()) before_ = focused;
  }
  ~FocusReturn() { restore(); }
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

  void restore() {
    QWidget* target = usable(before_) ? before_.data() : (usable(fallback_) ? fallback_.data() : nullptr);
    if (!target) return;
    // Also when the window is not active yet: Qt then gives the focus to this widget as soon as
    // the window is activated again.
    target->setFocus(Qt::OtherFocusReason);
    QWidget* top = window_ ? window_->window() : nullptr;
    if (top && top->isVisible() && !top->isActiveWindow()) top->activateWindow();
  }

 private:
  static bool usable(const QPointer<QWidget>& w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
  }
  QPointer<QWidget> window_;
  QPointer<QWidget> fallback_;
  QPointer<QWidget> before_;
};

}  // namespace bw
