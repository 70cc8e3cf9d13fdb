#pragma once
// A 1440 x 900 window with the "modal-root" overlay and its modal host, shown: what the
// window gives the dialogs, for benchmarks that open them without the whole program.

#include <QWidget>

#include "planner/dialogs/modal.h"

namespace bwtest {

struct ModalWindow {
  ModalWindow() : root(makeRoot(window)), modal(root) { window.show(); }

  QWidget window;
  QWidget* root;
  bw::ModalHost modal;

 private:
  static QWidget* makeRoot(QWidget& window) {
    window.resize(1440, 900);
    auto* r = new QWidget(&window);
    r->setObjectName(QStringLiteral("modal-root"));
    r->resize(1440, 900);
    return r;
  }
};

}  // namespace bwtest
