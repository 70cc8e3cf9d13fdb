// Balkwerk: the planner window.
//   balkwerk [BESTAND]    opens the planner, with BESTAND instead of the last project
//   balkwerk --help | --version

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "desktop/single_instance.h"
#include "desktop/window_place.h"
#include "document/calendar.h"
#include "document/messages.h"
#include "host/file_ops.h"
#include "host/system.h"
#include "planner/application.h"

namespace {

constexpr const char* kVersion = "1.0.0";
}  // namespace

int main(int argc, char** argv) {
  bw::host::prepareConsole();
  const std::vector<std::string> arguments = bw::host::programArguments(argc, argv);
  std::optional<std::string> file;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const char* a = arguments[i].c_str();
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::cout << bw::msg(bw::Msg::appUsage);
      return 0;
    }
    if (!std::strcmp(a, "-v") || !std::strcmp(a, "--version")) {
      std::cout << "balkwerk " << kVersion << "\n";
      return 0;
    }
    if (a[0] == '-' && a[1] != '\0' && std::strcmp(a, "--") != 0) {
      std::cerr << "balkwerk: " << bw::msgWith(bw::Msg::cliUnknownOption, {{"optie", a}}) << "\n"
                << bw::msg(bw::Msg::appUsage);
      return 2;
    }
    if (!std::strcmp(a, "--")) {
      if (i + 1 < arguments.size()) file = arguments[i + 1];
      break;
    }
    if (file) {
      std::cerr << "balkwerk: " << bw::msg(bw::Msg::appOneFile) << "\n" << bw::msg(bw::Msg::appUsage);
      return 2;
    }
    file = a;
  }
  // A fixed date for "today" (demonstrations and the journeys): BALKWERK_TODAY=JJJJ-MM-DD.
  if (const char* fixed = std::getenv("BALKWERK_TODAY")) {
    if (const auto date = bw::IsoDate::parse(fixed)) {
      bw::setTodaySource([d = *date] { return d; });
    }
  }
  bw::host::ensureRuntimeFolder();

  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Balkwerk"));
  QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  QApplication::setOrganizationDomain(QStringLiteral("balkwerk.nl"));
  QApplication::setDesktopFileName(QStringLiteral("nl.balkwerk.planner"));
  QApplication::setWindowIcon(bw::programIcon());
  // Qt's own dialogs (files, printing, message boxes) speak Dutch like the rest.
  bw::installDutchTranslations(qt);
  qt.setStyleSheet(bw::styleSheet());

  // A relative path means the folder the program was started in.
  std::optional<std::string> absolute;
  if (file) {
    absolute = QFileInfo(QString::fromStdString(*file)).absoluteFilePath().toStdString();
  }
  bw::ClaimOutcome outcome = bw::ClaimOutcome::owner;
  const QString dataFolder = QString::fromStdString(bw::host::roamingDataFolder() + "/" +
                                                    std::string(bw::host::kApplicationId));
  std::unique_ptr<bw::SingleInstance> instance = bw::SingleInstance::claim(
      dataFolder, absolute ? QString::fromStdString(*absolute) : QString(), &outcome);
  if (outcome == bw::ClaimOutcome::handedOver) return 0;  // the running planner takes it from here
  if (outcome == bw::ClaimOutcome::unreachable) {
    // Another planner holds the data folder: a second writer would overwrite its work.
    QMessageBox::warning(nullptr, QStringLiteral("Balkwerk"),
                         QString::fromUtf8(bw::msg(bw::Msg::alreadyRunning).data(),
                                           static_cast<int>(bw::msg(bw::Msg::alreadyRunning).size())));
    return 1;
  }
  const std::string windowPlacePath = dataFolder.toStdString() + "/venster.json";
  // The only planner on this data folder: what a killed write left behind can go.
  if (outcome == bw::ClaimOutcome::owner) bw::host::removeStaleTempFiles(dataFolder.toStdString());

  std::unique_ptr<bw::Application> application;
  std::unique_ptr<QLabel> failure;
  try {
    application = std::make_unique<bw::Application>();
    const auto remembered = bw::host::readTextFileNow(windowPlacePath);
    application->window().placeInitially(
        remembered.ok() ? bw::windowPlaceFromText(*remembered.value) : std::nullopt);
    application->window().showPlaced();
    application->start({}, absolute);
    if (instance) {
      bw::Application* app = application.get();
      instance->setRequestHandler([app](const QString& path) { app->handleRequest(path.toStdString()); });
    }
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
  const int code = QApplication::exec();
  // Where the window was is where the next start opens it.
  if (application && outcome == bw::ClaimOutcome::owner) {
    const auto written = bw::host::replaceFile(
        windowPlacePath, bw::windowPlaceText(application->window().currentPlace()));
    if (!written.ok()) qWarning("balkwerk: window place not kept: %s", written.error.c_str());
  }
  // The window is gone and pending work was written before the loop returned. The process ends
  // now, whatever a worker thread is still doing (a read that was stopped but has not looked
  // yet): the planner never lives on unseen. The lock and the hand-over channel go first.
  instance.reset();
  std::fflush(nullptr);
  std::_Exit(code);
}
