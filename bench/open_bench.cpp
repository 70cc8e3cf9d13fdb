// Opening a large project in the real window, from process start to the first paint of the
// chart with the project in it; the longest time the event loop went without a turn meanwhile,
// and the resident memory once it is open.
//
//   bench_open                  writes generated plans of 50 000 and 100 000 tasks to a
//                               temporary folder and opens each in a process of its own
//   bench_open --child FILE     one open (the parent passes its clock in BW_BENCH_T0_NS)
//   bench_open --write FOLDER   only writes the two plans (for profiling one open)
//
// The window runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "document/calendar.h"
#include "document/file_format.h"
#include "host/runtime_folder.h"
#include "planner/application.h"
#include "planner/chart_view.h"
#include "project_generator.h"

namespace {

long long monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// Calls `painted` at the first paint of the chart after `armed` is set.
class PaintWatch : public QObject {
 public:
  bool armed = false;
  std::function<void()> painted;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (armed && e->type() == QEvent::Paint && painted) {
      armed = false;
      // After the paint itself has run.
      QTimer::singleShot(0, this, painted);
    }
    return false;
  }
};

int child(int argc, char** argv, const std::string& file) {
  bw::host::ensureRuntimeFolder();
  const long long t0 = qEnvironmentVariableIsSet("BW_BENCH_T0_NS")
                           ? qEnvironmentVariable("BW_BENCH_T0_NS").toLongLong()
                           : monotonicNs();
  QApplication qt(argc, argv);
  bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });
  qt.setStyleSheet(bw::styleSheet());
  bw::Application app;
  app.window().resize(1400, 900);
  app.window().show();

  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longest = std::max(longest, sinceTick.restart()); });
  sinceTick.start();
  ticker.start(1);

  PaintWatch watch;
  app.window().chart()->viewport()->installEventFilter(&watch);
  std::size_t tasks = 0;
  watch.painted = [&] {
    const double ms = static_cast<double>(monotonicNs() - t0) / 1e6;
    longest = std::max(longest, sinceTick.elapsed());
    ticker.stop();
    tasks = app.state().file.tasks.size();
    std::printf("%-26s %8zu tasks  open+paint %7.0f ms  longest stall %4lld ms  RSS %4ld MB\n",
                QFileInfo(QString::fromStdString(file)).fileName().toUtf8().constData(), tasks,
                ms, static_cast<long long>(longest), statusKilobytes("VmRSS:") / 1024);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  };
  app.start([&] {
    watch.armed = true;
    app.window().chart()->viewport()->update();
  }, file);
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && std::string(argv[1]) == "--child") return child(argc, argv, argv[2]);

  QCoreApplication app(argc, argv);
  bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });
  QTemporaryDir temporary;
  const QDir folder(argc == 3 && std::string(argv[1]) == "--write" ? QString::fromLocal8Bit(argv[2])
                                                                   : temporary.path());
  std::vector<QString> files;
  for (int tasks : {50'000, 100'000}) {
    const QString path = folder.filePath(QStringLiteral("plan-%1-tasks.bwproj").arg(tasks));
    std::ofstream(path.toStdString(), std::ios::binary)
        << bw::serializeProject(bwtest::generateProject({tasks, 3, 42}));
    files.push_back(path);
  }
  if (argc == 3) return 0;
  int run = 0;
  for (int round = 0; round < 3; ++round) {
    for (const QString& path : files) {
      QProcess one;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      // A data folder of its own: no last project, no other planner running.
      env.insert(QStringLiteral("XDG_DATA_HOME"),
                 folder.filePath(QStringLiteral("data-%1").arg(++run)));
      env.insert(QStringLiteral("BW_BENCH_T0_NS"), QString::number(monotonicNs()));
      one.setProcessEnvironment(env);
      one.setProcessChannelMode(QProcess::ForwardedChannels);
      one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path});
      one.waitForFinished(-1);
    }
  }
  return 0;
}
