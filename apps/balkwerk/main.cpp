// Balkwerk: the planner window.

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <memory>

#include "planner/application.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Balkwerk"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
  QApplication::setOrganizationDomain(QStringLiteral("balkwerk.nl"));
  QApplication::setWindowIcon(bw::programIcon());
  qt.setStyleSheet(bw::styleSheet());
  std::unique_ptr<bw::Application> application;
  std::unique_ptr<QLabel> failure;
  try {
    application = std::make_unique<bw::Application>();
    application->window().placeInitially();
    application->window().show();
    application->start();
  } catch (const std::exception& e) {
    // A failure that escapes start-up: the window shows its message, and the log has it.
    qCritical("balkwerk: start-up failed: %s", e.what());
    if (application) {
      application->window().showStartupFailure(QString::fromUtf8(e.what()));
    } else {
      failure = std::make_unique<QLabel>(QString::fromUtf8(e.what()));
      failure->setWindowTitle(QStringLiteral("Balkwerk"));
      failure->setMargin(16);
      failure->resize(640, 200);
      failure->show();
    }
  }
  return QApplication::exec();
}
