#pragma once
// The window-wide input rules: the keyboard shortcuts (as decided by decideShortcut), Escape
// and Enter inside a dialog, and the outside-press rule that closes the export menu.

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace bw {

class ModalHost;
class Toolbar;

class InputRules : public QObject {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void(bool saveAs)> save;
    std::function<void()> open, newProject, undo, redo, deleteSelection, openSelection, recalculate;
  };
  InputRules(QWidget& window, ModalHost& modal, Toolbar& toolbar, Handlers handlers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool onKey(QWidget* target, QKeyEvent* event);
  QWidget& window_;
  ModalHost& modal_;
  Toolbar& toolbar_;
  Handlers handlers_;
};

}  // namespace bw
