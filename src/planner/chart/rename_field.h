#pragma once
// The text field of the chart's inline phase rename.

#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <limits>
#include <utility>

#include "chart/chart_painter.h"
#include "document/messages.h"
#include "print/qt_text.h"

namespace bw {

// The text field of the inline rename: Enter commits by leaving the field, Escape cancels.
class RenameField : public QLineEdit {
 public:
  RenameField(QWidget* parent, std::function<void()> cancel)
      : QLineEdit(parent), cancel_(std::move(cancel)) {
    setMaxLength(std::numeric_limits<int>::max());  // a long name is kept whole, never cut
    setObjectName(QStringLiteral("phase-input"));
    setProperty("class", QStringLiteral("phase-input"));
    setAccessibleName(qmsg(Msg::phase));
    // As the phase's name is painted: small capitals of the interface font.
    QFont font = ChartPainter::uiFont(12, 650, 0.04);
    font.setCapitalization(QFont::AllUppercase);
    setFont(font);
  }
  std::function<void()> onLeave;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->accept();
      if (hasFocus()) {
        clearFocus();  // commits through leaving the field
      } else if (onLeave) {
        onLeave();
      }
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      event->accept();
      if (cancel_) cancel_();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    if (onLeave) onLeave();
  }

 private:
  std::function<void()> cancel_;
};

}  // namespace bw
