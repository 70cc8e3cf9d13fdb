// Opening a large project in the real window, from process start to the first paint of the
// chart with the project in it; the longest time the event loop went without a turn meanwhile,
// and the resident memory once it is open.
//
//   bench_open                  writes generated plans of 50 000 and 100 000 tasks to a
//                               temporary folder and opens each in a process of its own
//   bench_open --child FILE     one open (the parent passes its clock in BW_BENCH_T0_NS)
//   bench_open --write FOLDER   only writes the two plans (for profiling one open)
//   bench_open --session FILE   a working session on the opened plan, as a person's pace
//                               allows: 20 field edits, 5 bar drags, 3 new tasks, 2 deletions,
//                               the four zoom levels, the export dialog opened and closed, with
//                               autosaves in between; the longest stall of the event loop and its
//                               99th percentile, with and without the open
//
// The window runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <memory>
#include <QEvent>
#include <QProcess>
#include <QScrollBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <vector>
#include <algorithm>
#include <string>

#include "bench_support.h"
#include "document/calendar.h"
#include "document/file_format.h"
#include "host/system.h"
#include "planner/application.h"
#include "planner/chart_view.h"
#include "planner/dialogs/modal.h"
#include "planner/paper/export_dialog.h"
#include "timeline/chart_layout.h"
#include "project_generator.h"

namespace {

long long monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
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

// The planner as the program starts it, today fixed, its window 1400 x 900 and shown.
class Planner {
 public:
  Planner(int& argc, char** argv) : qt_(argc, argv) {
    bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });
    qt_.setStyleSheet(bw::styleSheet());
    app_ = std::make_unique<bw::Application>();
    app_->window().resize(1400, 900);
    app_->window().show();
  }
  bw::Application& app() { return *app_; }

 private:
  QApplication qt_;
  std::unique_ptr<bw::Application> app_;
};

void sendMouse(QWidget* target, QEvent::Type type, QPointF pos) {
  QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &e);
}

int session(int argc, char** argv, const std::string& file) {
  bw::host::ensureRuntimeFolder();
  Planner planner(argc, argv);
  bw::Application& app = planner.app();
  bwbench::StallWatch watch;
  watch.start();

  // The steps, one every 150 ms (a quick person), with a pause of a second after every fifth
  // so that the autosave (800 ms after the last change) runs between them.
  std::vector<std::function<void()>> steps;
  bw::AppState& state = app.state();
  bw::ChartView& chart = *app.window().chart();
  const auto taskAt = [&](std::size_t i) { return i * 7919 % state.file.tasks.size(); };
  for (int i = 0; i < 20; ++i) {
    steps.push_back([&, i] {
      state.applyEdit([&](bw::ProjectFile& f) {
        bw::Task& t = f.tasks.edit(taskAt(static_cast<std::size_t>(i)));
        t.progress = (t.progress + 10) % 101;
        t.name += " *";
      });
    });
  }
  for (int i = 0; i < 5; ++i) {
    steps.push_back([&, i] {
      // Press on the middle of the first bar in view, move in steps, release.
      const auto& rows = chart.currentGeometry()->rows;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].ref.kind != bw::RowKind::task || chart.viewportYOfRow(r) < 80) continue;
        const bw::Task* task = chart.model()->index().tasks.at(rows[r].ref.id);
        const int day = bw::daysBetween(chart.currentGeometry()->rangeStart, task->startDate);
        chart.horizontalScrollBar()->setValue(std::max(0, day * 20 - 200));
        const QPointF at(chart.viewportXOfDay(day) + 6, chart.viewportYOfRow(r) + 18);
        sendMouse(chart.viewport(), QEvent::MouseButtonPress, at);
        const double way = i % 2 ? 1 : -1;
        for (int step = 1; step <= 4; ++step) {
          sendMouse(chart.viewport(), QEvent::MouseMove, at + QPointF(10.0 * step * way, 0));
        }
        sendMouse(chart.viewport(), QEvent::MouseButtonRelease, at + QPointF(40.0 * way, 0));
        break;
      }
    });
  }
  for (int i = 0; i < 3; ++i) {
    steps.push_back([&, i] {
      state.applyEdit([&](bw::ProjectFile& f) {
        bw::Task t = f.tasks[taskAt(static_cast<std::size_t>(100 + i))];
        t.id = "nieuw-" + std::to_string(i);
        t.name = "Nieuwe taak";
        t.order += 0.5;
        f.tasks.push_back(std::move(t));
      });
    });
  }
  for (int i = 0; i < 2; ++i) {
    steps.push_back([&, i] {
      state.applyEdit([&](bw::ProjectFile& f) {
        const std::size_t at = taskAt(static_cast<std::size_t>(200 + i));
        const std::string id = f.tasks[at].id;
        f.tasks.erase(at);
        f.dependencies.eraseIf(
            [&](const bw::Dependency& d) { return d.fromTaskId == id || d.toTaskId == id; });
      });
    });
  }
  for (const bw::ZoomLevel level : {bw::ZoomLevel::day, bw::ZoomLevel::month,
                                    bw::ZoomLevel::quarter, bw::ZoomLevel::week}) {
    steps.push_back([&, level] { app.commands().setZoom(level); });
  }
  steps.push_back([&] { app.exportDialog().open(); });
  steps.push_back([&] { app.window().modal()->closeDialog(); });

  std::size_t next = 0;
  std::size_t stepMark = 0;
  const bool verbose = qEnvironmentVariableIsSet("BW_BENCH_VERBOSE");
  QTimer pace;
  pace.setSingleShot(true);
  QObject::connect(&pace, &QTimer::timeout, [&] {
    if (next == steps.size()) {
      const auto [all, all99] = watch.figures(0);
      const auto [after, after99] = watch.figures(watch.marked());
      std::printf("session on %zu tasks: longest stall %lld ms, 99th percentile %lld ms; "
                  "with the open: %lld ms, %lld ms; %zu undo steps, saved: %s\n",
                  state.file.tasks.size(), static_cast<long long>(after),
                  static_cast<long long>(after99), static_cast<long long>(all),
                  static_cast<long long>(all99), state.undo.size(),
                  state.saveStatus == bw::SaveStatus::saved ? "ja" : "nee");
      std::fflush(stdout);
      QCoreApplication::exit(0);
      return;
    }
    if (verbose && next > 0) {
      std::printf("  step %zu: longest stall %lld ms\n", next - 1,
                  static_cast<long long>(watch.figures(stepMark).first));
    }
    stepMark = watch.size();
    steps[next++]();
    // A second's pause after every fifth step lets the autosave run; at the end, too.
    pace.start(next % 5 == 0 || next == steps.size() ? 1200 : 150);
  });
  app.start([&] {
    watch.mark();  // from here on the session
    pace.start(300);
  }, file);
  return QApplication::exec();
}

int child(int argc, char** argv, const std::string& file) {
  bw::host::ensureRuntimeFolder();
  const long long t0 = qEnvironmentVariableIsSet("BW_BENCH_T0_NS")
                           ? qEnvironmentVariable("BW_BENCH_T0_NS").toLongLong()
                           : monotonicNs();
  Planner planner(argc, argv);
  bw::Application& app = planner.app();
  bwbench::StallWatch stalls;
  stalls.start();

  PaintWatch watch;
  app.window().chart()->viewport()->installEventFilter(&watch);
  std::size_t tasks = 0;
  watch.painted = [&] {
    const double ms = static_cast<double>(monotonicNs() - t0) / 1e6;
    stalls.stop();
    const qint64 longest = stalls.figures(0).first;
    tasks = app.state().file.tasks.size();
    std::printf("%-26s %8zu tasks  open+paint %7.0f ms  longest stall %4lld ms  RSS %4ld MB\n",
                QFileInfo(QString::fromStdString(file)).fileName().toUtf8().constData(), tasks,
                ms, static_cast<long long>(longest), bwbench::statusKilobytes("VmRSS:") / 1024);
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
  if (argc == 3 && std::string(argv[1]) == "--session") return session(argc, argv, argv[2]);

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
  // Each run in a process of its own, with a data folder of its own: no last project, no other
  // planner running.
  int run = 0;
  const auto runSelf = [&](const QString& mode, const QString& path) {
    QProcess one;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"),
               folder.filePath(QStringLiteral("data-%1").arg(++run)));
    env.insert(QStringLiteral("BW_BENCH_T0_NS"), QString::number(monotonicNs()));
    one.setProcessEnvironment(env);
    one.setProcessChannelMode(QProcess::ForwardedChannels);
    one.start(QCoreApplication::applicationFilePath(), {mode, path});
    one.waitForFinished(-1);
  };
  for (int round = 0; round < 3; ++round) {
    for (const QString& path : files) runSelf(QStringLiteral("--child"), path);
  }
  // The session writes its plan: it works on a copy.
  const QString copy = folder.filePath(QStringLiteral("sessie.bwproj"));
  QFile::copy(files.front(), copy);
  runSelf(QStringLiteral("--session"), copy);
  return 0;
}
