#pragma once
// The one-at-a-time modal framework: an overlay in the window's modal region that dims the
// window, centres one dialog panel, and takes every click and key meant for the window behind
// it. Escape closes the dialog; Enter in a single-line field or choice list submits it.

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QKeyEvent;
class QScrollArea;

namespace bw {

// The dialog panel; assistive technology sees it as a modal dialog named by its heading.
class DialogPanel : public QFrame {
  Q_OBJECT
 public:
  explicit DialogPanel(QWidget* parent);
};

class ModalHost : public QObject {
  Q_OBJECT
 public:
  // True when the form was valid, applied and closed; false when it shows a message.
  using Submit = std::function<bool()>;

  explicit ModalHost(QWidget* modalRoot);

  // Shows the dialog, replacing any open one; `submit` may be empty (a dialog without a
  // submit of its own). The focus goes to the first field. `width` is the panel's width when
  // the window is wide enough.
  // `height`, when given, is the panel's height when the window is tall enough (a dialog whose
  // body fills the space it is given); otherwise the body's own height decides.
  DialogPanel* openDialog(const QString& title, QWidget* body, QWidget* actions, Submit submit,
                          int width = 560, int height = 0);
  void closeDialog();
  bool isDialogOpen() const { return panel_ != nullptr; }
  // True when there is no submit; otherwise its result.
  bool submitOpenDialog();
  DialogPanel* panel() const { return panel_; }

  // Escape and Enter aimed at a widget inside the dialog; true when the key was used.
  bool handleKey(QWidget* target, QKeyEvent* event);
  // Tab and Shift+Tab cycle inside the dialog only.
  bool focusNextInDialog(bool next);
  // Centres the panel in the window (after a resize).
  void place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* root_;
  QPointer<DialogPanel> panel_;
  QPointer<QScrollArea> scroll_;
  QPointer<QWidget> focusBefore_;  // gets the focus back when the dialog closes
  Submit submit_;
  int width_ = 560;
  int height_ = 0;
};

// True when the widget takes typed text or is a choice list: Enter there submits a form, and
// the document's undo keys leave it alone.
bool isTypingTarget(const QWidget* widget);
// Single-line fields and choice lists: Enter submits.
bool isSingleLineField(const QWidget* widget);

}  // namespace bw
