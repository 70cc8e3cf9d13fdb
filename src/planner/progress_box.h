#pragma once
// The box of a long job that leaves the window usable: not modal, its bar named for screen
// readers, open until its owner closes it, with "Annuleren".

#include <QProgressDialog>
#include <QString>

namespace bw {

// `title` names the window and the bar; the label reads "title…".
QProgressDialog* makeProgressBox(QWidget* parent, const QString& title);

}  // namespace bw
