// The persistence with the real file services and timers, on large and hostile files: the
// longest time the event loop went without a turn while a file was read or an autosave ran,
// and the peak memory of the process.
//
//   bench_persistence                 writes the files to a temporary folder and runs itself on
//                                     each, then measures the autosaves
//   bench_persistence FILE            opens one file and prints one line
//   bench_persistence FILE --gui-thread   the same with the text parsed on the event loop's thread
//   bench_persistence FILE --close-after MS   a close request that long into the read
//   bench_persistence --autosave TASKS [--gui-thread]   ten autosaves of a generated plan
//
// Each file runs in a process of its own, so that each peak is that file's alone.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "app/persistence.h"
#include "document/calendar.h"
#include "document/file_format.h"
#include "fake_ui.h"
#include "host/desktop_file_services.h"
#include "project_generator.h"

namespace {

// The real file operations; the dialogs and the window are never asked for here.
class FileHost : public bw::host::DesktopFileServices {
 public:
  void openFileDialog(bw::host::OpenDialogOptions,
                      bw::host::Callback<std::optional<std::string>>) override {}
  void saveFileDialog(bw::host::SaveDialogOptions,
                      bw::host::Callback<std::optional<std::string>>) override {}
  void chooseImageFile(bw::host::OpenDialogOptions, std::size_t,
                       bw::host::Callback<std::optional<bw::host::ChosenImage>>) override {}
  void setWindowTitle(std::string, bw::host::Callback<bw::host::Done>) override {}
  void registerCloseHandler(bw::host::CloseHandler) override {}
  void destroyWindow() override {}
};


// A close request `closeAfterMs` into the read: how long until it is answered, and until the
// worker has let go of the file, once the persistence is gone.
int closeDuringRead(const std::string& path, int closeAfterMs) {
  bw::AppState state;
  FileHost host;
  bwtest::FakeUi ui;
  std::unique_ptr<bw::Scheduler> clock = bw::makeQtScheduler();
  auto persistence = std::make_unique<bw::Persistence>(state, host, ui, *clock);
  bool readEnded = false;
  persistence->openPath(path, [&] { readEnded = true; });
  QElapsedTimer sinceClose;
  qint64 answered = -1;
  QTimer::singleShot(closeAfterMs, [&] {
    sinceClose.start();
    persistence->closeRequestHandler({}, [&] {
      answered = sinceClose.elapsed();
      QCoreApplication::quit();
    });
  });
  QCoreApplication::exec();
  const bool stillReading = !readEnded;
  persistence.reset();
  QThreadPool::globalInstance()->waitForDone();
  std::printf("close %d ms into the read of %s: answered in %lld ms, the worker done %lld ms after "
              "the request%s\n",
              closeAfterMs, QFileInfo(QString::fromStdString(path)).fileName().toUtf8().constData(),
              static_cast<long long>(answered), static_cast<long long>(sinceClose.elapsed()),
              stillReading ? "" : " (the read had ended before)");
  return 0;
}

// Ten edits of a generated plan, each followed by its autosave: the longest stall of the event
// loop from the edit until the save is done.
int autosaves(int tasks, bool onGuiThread) {
  bw::AppState state;
  FileHost host;
  bwtest::FakeUi ui;
  std::unique_ptr<bw::Scheduler> clock = bw::makeQtScheduler();
  bw::Persistence persistence(state, host, ui, *clock);
  persistence.installHooks();
  if (onGuiThread) persistence.backgroundSaveRecords = SIZE_MAX;
  state.loadDocument(bwtest::generateProject({tasks, 3, 42}), std::nullopt, true,
                     bw::SaveStatus::saved);
  bwbench::StallWatch watch;
  qint64 longest = 0;
  for (int i = 0; i < 10; ++i) {
    watch.clear();
    state.applyEdit([i](bw::ProjectFile& f) { f.project.name = "Plan " + std::to_string(i); });
    watch.start();
    while (state.saveStatus != bw::SaveStatus::saved) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    watch.stop();
    if (qEnvironmentVariableIsSet("BW_BENCH_VERBOSE")) {
      std::printf("  save %d: %lld ms\n", i, static_cast<long long>(watch.longest()));
    }
    longest = std::max(longest, watch.longest());
  }
  std::printf("autosave of %d tasks%s: longest stall %lld ms\n", tasks,
              onGuiThread ? " (text made on the event loop's thread)" : "",
              static_cast<long long>(longest));
  return 0;
}

int openOne(const std::string& path, bool onGuiThread) {
  bw::AppState state;
  FileHost host;
  bwtest::FakeUi ui;
  std::unique_ptr<bw::Scheduler> clock = bw::makeQtScheduler();
  bw::Persistence persistence(state, host, ui, *clock);
  if (onGuiThread) persistence.backgroundParseBytes = SIZE_MAX;

  bwbench::StallWatch watch;
  QElapsedTimer total;
  total.start();
  watch.start();
  bool finished = false;
  persistence.openPath(path, [&] {
    finished = true;
    QCoreApplication::quit();
  });
  if (!finished) QCoreApplication::exec();
  watch.stop();
  const qint64 longest = watch.longest();
  std::printf("%-28s %9.1f MB %8lld ms %8lld ms %8ld MB  %s\n",
              QFileInfo(QString::fromStdString(path)).fileName().toUtf8().constData(),
              static_cast<double>(QFileInfo(QString::fromStdString(path)).size()) / 1e6,
              static_cast<long long>(total.elapsed()), static_cast<long long>(longest),
              bwbench::peakKilobytes() / 1024,
              ui.toasts.empty() ? std::to_string(state.file.tasks.size()).append(" taken").c_str()
                                : ui.toasts.back().c_str());
  return 0;
}

void write(const QString& path, const std::string& text) {
  std::ofstream(path.toStdString(), std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });
  if (argc >= 3 && std::string(argv[1]) == "--autosave") {
    return autosaves(std::stoi(argv[2]), argc == 4 && std::string(argv[3]) == "--gui-thread");
  }
  if (argc == 4 && std::string(argv[2]) == "--close-after") {
    return closeDuringRead(argv[1], std::stoi(argv[3]));
  }
  if (argc >= 2) return openOne(argv[1], argc == 3 && std::string(argv[2]) == "--gui-thread");

  QTemporaryDir folder;
  const std::size_t n = 100'000'000;
  const std::string head = R"({"project":{"name":"x"},)";
  std::string text;
  const auto file = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };
  write(file("brackets-100mb.bwproj"), std::string(n, '['));
  text = head + R"("tasks":[)";
  while (text.size() < n) text += "{},";
  text += "{}]}";
  write(file("empty-tasks-100mb.bwproj"), text);
  text = head + R"("phases":[)";
  while (text.size() < n) text += "1e999,";
  text += "1]}";
  write(file("huge-numbers-100mb.bwproj"), text);
  text = R"({"project":{"name":")" + std::string(n, 'a') + R"("}})";
  write(file("long-name-100mb.bwproj"), text);
  text.clear();
  for (int tasks : {50'000, 100'000}) {
    write(file(tasks == 50'000 ? "plan-50000-tasks.bwproj" : "plan-100000-tasks.bwproj"),
          bw::serializeProject(bwtest::generateProject({tasks, 3, 42})));
  }
  std::printf("%-28s %12s %11s %11s %11s  %s\n", "file", "size", "open", "stall", "peak",
              "outcome");
  std::fflush(stdout);
  for (const QString& name : QDir(folder.path()).entryList(QDir::Files, QDir::Name)) {
    QProcess one;
    // The session record the open writes goes to the temporary folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    one.setProcessEnvironment(env);
    one.setProcessChannelMode(QProcess::ForwardedChannels);
    one.start(QCoreApplication::applicationFilePath(), {folder.filePath(name)});
    one.waitForFinished(-1);
  }
  const auto runSelf = [&](const QStringList& arguments) {
    QProcess one;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    one.setProcessEnvironment(env);
    one.setProcessChannelMode(QProcess::ForwardedChannels);
    one.start(QCoreApplication::applicationFilePath(), arguments);
    one.waitForFinished(-1);
  };
  for (int ms : {200, 1000, 3000}) {
    runSelf({file("huge-numbers-100mb.bwproj"), QStringLiteral("--close-after"),
             QString::number(ms)});
  }
  for (const char* mode : {"", "--gui-thread"}) {
    QStringList arguments{QStringLiteral("--autosave"), QStringLiteral("50000")};
    if (*mode) arguments << QString::fromLatin1(mode);
    runSelf(arguments);
  }
  return 0;
}
