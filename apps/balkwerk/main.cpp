// Balkwerk: the planner window.

#include <QApplication>
#include <QTimer>
#include <iostream>

#include "planner/application.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Balkwerk"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
  QApplication::setOrganizationDomain(QStringLiteral("balkwerk.nl"));
  QApplication::setWindowIcon(bw::programIcon());
  qt.setStyleSheet(bw::styleSheet());
  try {
    bw::Application application;
    application.window().placeInitially();
    application.window().show();
    application.start();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::cerr << "balkwerk: " << e.what() << "\n";
    return 1;
  }
}
