/*
 * Outlines the control that took the focus from the keyboard or from code. An application-wide
 * event filter hands each FocusIn of this window to follow(), which sets or clears target_, and
 * place() lays the ring over that target. While target_ is set, place() runs again when the target
 * or a widget around it moves, resizes, shows or hides.
 */
#include "timeline/palette.h"
#include "print/qt_text.h"
#include "planner/focus_ring.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace bw {
namespace {

bool takesRing(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

}  // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("focus-ring"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  qApp->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() == parentWidget()) follow(w, static_cast<QFocusEvent*>(event)->reason());
  } else if (event->type() == QEvent::FocusOut && watched == target_) {
    // Cleared as well as hidden, or the next move or resize would bring the ring back.
    target_ = nullptr;
    hide();
  } else if (target_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                         event->type() == QEvent::Hide || event->type() == QEvent::Show) &&
             watched->isWidgetType() &&
             (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_))) {
    place();
  }
  return QObject::eventFilter(watched, event);
}

void FocusRing::follow(QWidget* w, Qt::FocusReason reason) {
  // setFocus() without a reason gives OtherFocusReason, so focus set by code counts too.
  const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                        reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
  // A field inside a composite (the date field's edit) carries the ring itself.
  if (!keyboard || !takesRing(w)) {
    target_ = nullptr;
    hide();
    return;
  }
  target_ = w;
  place();
}

void FocusRing::place() {
  if (!target_ || !target_->isVisible()) {
    hide();
    return;
  }
  const QRect r(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size());
  // A 100 x 30 button gets a 106 x 36 ring. The clipping below reads the new rect() and pos(), so
  // this comes first.
  setGeometry(r.adjusted(-3, -3, 3, 3));
  // A field half scrolled out of a form shows the ring only where the form shows the field.
  QRegion visible(rect());
  for (QWidget* a = target_->parentWidget(); a && a != parentWidget(); a = a->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(a)) {
      const QWidget* port = area->viewport();
      const QRect shown(port->mapTo(parentWidget(), QPoint(0, 0)) - pos(), port->size());
      // Grown by the same 3 pixels, so a field flush with the viewport's edge keeps its whole
      // outline.
      visible &= QRegion(shown.adjusted(-3, -3, 3, 3));
    }
  }
  if (visible == QRegion(rect())) {
    clearMask();
  } else {
    setMask(visible);
  }
  show();
  raise();
  update();
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(qcolor(Palette::accent));
  pen.setWidth(2);
  p.setPen(pen);
  // Inset by half the pen's width, so the 2-pixel stroke is not cut off at the widget's edge.
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
}

}  // namespace bw
