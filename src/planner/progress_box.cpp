/*
 * Builds a progress dialog with a bar made here, so that the bar can carry an accessible name.
 */
#include "planner/progress_box.h"

#include <QProgressBar>

#include "document/messages.h"
#include "print/qt_text.h"

namespace bw {

QProgressDialog* makeProgressBox(QWidget* parent, const QString& title) {
  auto* box = new QProgressDialog(parent);
  box->setWindowTitle(title);
  box->setLabelText(title + QStringLiteral("…"));
  auto* bar = new QProgressBar(box);
  bar->setAccessibleName(title);
  box->setBar(bar);
  box->setCancelButtonText(qs(msg(Msg::cancel)));
  box->setWindowModality(Qt::NonModal);
  box->setAutoClose(false);
  // Left on, this would reset the box as soon as the bar reached its maximum.
  box->setAutoReset(false);
  box->setMinimumDuration(0);
  return box;
}

}  // namespace bw
