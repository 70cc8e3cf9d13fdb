// One paint of the chart at 1440 x 900 for projects of 100, 10 000 and 50 000 tasks at every
// zoom (scrolled to the middle of the project); the chart's refresh after one edit on 10 000;
// a hit test, a drag move and a drag's end on 50 000; and edit + refresh + paint in the whole
// window on 10 000 and 50 000 tasks; the paint of 50 000 tasks followed at a peildatum; the
// paint of one task with thousands of successors in conflict.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <chrono>
#include <map>

#include "fake_host.h"
#include "planner/application.h"
#include "planner/chart_view.h"
#include "planner/main_window.h"
#include "project_generator.h"
#include "qt_bench_main.h"

namespace {

bw::AppState& stateFor(int tasks) {
  static std::map<int, std::unique_ptr<bw::AppState>> states;
  auto& slot = states[tasks];
  if (!slot) {
    slot = std::make_unique<bw::AppState>();
    slot->loadDocument(bwtest::generateProject({tasks, 3, 42}), std::nullopt, true,
                       bw::SaveStatus::saved);
  }
  return *slot;
}

// Shown at 1440 x 900, so that it is laid out at its full size as on screen, and rendered.
void showChart(bw::ChartView& chart) {
  chart.resize(1440, 900);
  chart.show();
  chart.renderPlanner();
}

// The first task row below the header.
std::size_t firstTaskRowInView(const bw::ChartView& chart) {
  const auto& rows = chart.currentGeometry()->rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].ref.kind == bw::RowKind::task && chart.viewportYOfRow(i) > 80) return i;
  }
  return 0;
}

// A left-button event on the chart.
void sendMouse(bw::ChartView& chart, QEvent::Type type, QPointF pos) {
  QMouseEvent e(type, pos, chart.viewport()->mapToGlobal(pos), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(chart.viewport(), &e);
}

// Paints the chart of `app`, scrolled to the middle of the plan, once per iteration.
void paintInTheMiddle(benchmark::State& state, bw::AppState& app) {
  bw::ChartView chart(app);
  showChart(chart);
  chart.horizontalScrollBar()->setValue(chart.horizontalScrollBar()->maximum() / 2);
  chart.verticalScrollBar()->setValue(chart.verticalScrollBar()->maximum() / 2);
  QImage target(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    chart.viewport()->render(&target);
    benchmark::ClobberMemory();
  }
  if (const auto& forecast = chart.model()->forecast()) {
    state.counters["moving"] = static_cast<double>(forecast->moving.size());
  }
}

void BM_ChartPaint(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const auto zoom = static_cast<bw::ZoomLevel>(state.range(1));
  bw::AppState& app = stateFor(tasks);
  app.zoom = zoom;
  paintInTheMiddle(state, app);
}

// The same paint with the plan followed at a peildatum halfway: the basisplanning's bars (a
// tenth of the tasks moved since it was taken), the voorspelling's outlines, the tasks behind
// outlined and the peildatum's line.
void BM_ChartPaintTracked(benchmark::State& state) {
  static std::unique_ptr<bw::AppState> app;
  if (!app) {
    app = std::make_unique<bw::AppState>();
    bw::ProjectFile f = bwtest::generateProject({50000, 3, 42});
    f.project.baseline = bw::takeBaseline(f, "2026-01-05T08:00:00");
    for (std::size_t i = 0; i < f.tasks.size(); i += 10) {
      bw::Task& t = f.tasks.edit(i);
      t.startDate = bw::addDays(t.startDate, 3);
      t.endDate = bw::addDays(t.endDate, 3);
    }
    f.project.statusDate = *bw::IsoDate::parse("2027-07-01");
    app->loadDocument(std::move(f), std::nullopt, true, bw::SaveStatus::saved);
  }
  app->zoom = static_cast<bw::ZoomLevel>(state.range(0));
  paintInTheMiddle(state, *app);
}

void BM_RefreshAfterEdit(benchmark::State& state) {
  bw::AppState& app = stateFor(10000);
  app.zoom = bw::ZoomLevel::week;
  bw::ChartView chart(app);
  showChart(chart);
  QImage target(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++i;
    app.file.tasks.edit(static_cast<std::size_t>(i % 100)).progress = i % 100;
    state.ResumeTiming();
    chart.refreshPlanner();  // row list, layout, lookups
    chart.viewport()->render(&target);
  }
}

// The hit test of one point on the 50 000-task project (a bar in the middle of the plan).
void BM_HitTest(benchmark::State& state) {
  bw::AppState& app = stateFor(50000);
  app.zoom = bw::ZoomLevel::week;
  bw::ChartView chart(app);
  showChart(chart);
  chart.verticalScrollBar()->setValue(chart.verticalScrollBar()->maximum() / 2);
  const bw::chart::Viewport v = chart.viewportValue();
  const bw::ChartModel& model = *chart.model();
  double y = 300;
  long rowsFound = 0;
  for (auto _ : state) {
    y = y >= 880 ? 60 : y + 7;
    const bw::chart::Hit hit = bw::chart::hitTest(v, model.geometry().rows, model.index(),
                                                  model.geometry().rangeStart, model.todayColumn(),
                                                  900, y);
    rowsFound += hit.row.has_value();
    benchmark::DoNotOptimize(hit);
  }
  // Nearly every point lies on a row: a hit test that found nothing measured nothing.
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rowsFound),
                                              benchmark::Counter::kAvgIterations);
}

// One pointer move of a bar drag on 50 000 tasks: the live update of the task, its phase's
// summary and the connectors, and the repaint of the visible chart.
void BM_DragMove(benchmark::State& state) {
  bw::AppState& app = stateFor(50000);
  app.zoom = bw::ZoomLevel::week;
  bw::ChartView chart(app);
  showChart(chart);
  chart.verticalScrollBar()->setValue(chart.verticalScrollBar()->maximum() / 2);
  // The first task row in view, pressed on its bar.
  const std::size_t row = firstTaskRowInView(chart);
  const bw::Task* task = chart.model()->index().tasks.at(chart.currentGeometry()->rows[row].ref.id);
  const int day = bw::daysBetween(chart.currentGeometry()->rangeStart, task->startDate);
  chart.horizontalScrollBar()->setValue(std::max(0, day * 20 - 200));
  const QPointF at(chart.viewportXOfDay(day) + 10, chart.viewportYOfRow(row) + 18);
  QImage target(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const auto send = [&](QEvent::Type type, QPointF pos) { sendMouse(chart, type, pos); };
  send(QEvent::MouseButtonPress, at);
  int step = 0;
  for (auto _ : state) {
    ++step;
    send(QEvent::MouseMove, at + QPointF((step % 2 ? 20 : 40), 0));
    chart.viewport()->render(&target);
  }
  send(QEvent::MouseButtonRelease, at);
  app.undoEdit();
}

// A drag that pushes a chain of 1 000 tasks (successors following, durations in working days)
// laid over a 50 000-task plan: each move ends the head one or two days later, so the preview
// pushes the whole chain again; then the chart is painted.
void BM_DragPushesChain(benchmark::State& state) {
  bw::AppState app;
  bw::ProjectFile f = bwtest::generateProject({50000, 3, 42});
  f.project.calendar.durationInWorkingDays = true;
  f.project.calendar.successorsFollow = true;
  bwtest::appendChain(f, 1000);
  app.loadDocument(std::move(f), std::nullopt, true, bw::SaveStatus::saved);
  app.zoom = bw::ZoomLevel::week;
  bw::ChartView chart(app);
  showChart(chart);
  const std::size_t row = *chart.model()->rowOf(bw::RowKind::task, "chain-0");
  chart.verticalScrollBar()->setValue(static_cast<int>(chart.currentGeometry()->rows[row].top) -
                                      100);
  const bw::Task* head = chart.model()->index().tasks.at("chain-0");
  const int headDay = bw::daysBetween(chart.currentGeometry()->rangeStart, head->startDate);
  chart.horizontalScrollBar()->setValue(std::max(0, headDay * 20 - 200));
  const QPointF at(chart.viewportXOfDay(headDay) + 10, chart.viewportYOfRow(row) + 18);
  QImage target(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  sendMouse(chart, QEvent::MouseButtonPress, at);
  int step = 0;
  for (auto _ : state) {
    ++step;
    sendMouse(chart, QEvent::MouseMove, at + QPointF((step % 2 ? 20 : 40), 0));
    chart.viewport()->render(&target);
  }
  // The last move's preview: how many tasks it pushed.
  std::size_t pushed = 0;
  const bw::ProjectFile& shown = chart.model()->document();
  for (std::size_t i = 0; i < shown.tasks.size(); ++i) {
    if (shown.tasks[i].startDate != app.file.tasks[i].startDate) ++pushed;
  }
  state.counters["moved"] = static_cast<double>(pushed);
  sendMouse(chart, QEvent::MouseButtonRelease, at);
}

// The whole window on the fake host, 1440 x 900, with a generated project loaded and shown.
struct PlannerWindow {
  explicit PlannerWindow(int tasks) {
    auto fake = std::make_unique<bwtest::FakeHost>();
    host = fake.get();
    app = std::make_unique<bw::Application>(std::move(fake));
    app->window().resize(1440, 900);
    app->window().show();
    bool ready = false;
    app->start([&] { ready = true; });
    for (int i = 0; i < 100 && !ready; ++i) host->settle();
    app->state().loadDocument(bwtest::generateProject({tasks, 3, 42}), std::nullopt, true,
                              bw::SaveStatus::saved);
    app->state().zoom = bw::ZoomLevel::week;
    app->state().refreshView();
    QApplication::processEvents();
    bw::ChartView& chart = *app->window().chart();
    chart.verticalScrollBar()->setValue(chart.verticalScrollBar()->maximum() / 2);
    target = QImage(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  }
  bw::AppState& state() { return app->state(); }
  bw::ChartView& chart() { return *app->window().chart(); }
  void paint() { chart().viewport()->render(&target); }

  bwtest::FakeHost* host = nullptr;
  std::unique_ptr<bw::Application> app;
  QImage target;
};

// One undoable edit from the window: the edit with its undo entry, the notification (toolbar,
// header, the chart's refresh) and one paint of the chart. Second argument: 0 changes one
// task's fields, 1 adds a task (rows move), 2 adds a link, 3 deletes a task with its links,
// 4 gives a task another place in its phase, 5 folds or unfolds a phase.
void BM_EditRefreshPaint(benchmark::State& state) {
  PlannerWindow w(static_cast<int>(state.range(0)));
  const std::size_t count = w.state().file.tasks.size();
  const auto kind = state.range(1);
  int i = 0;
  for (auto _ : state) {
    ++i;
    const std::size_t at = static_cast<std::size_t>(i * 7919) % count;
    w.state().applyEdit([&](bw::ProjectFile& f) {
      if (kind == 0) {
        f.tasks.edit(at).progress = i % 101;
      } else if (kind == 1) {
        bw::Task t = f.tasks[at];
        t.id = "added-" + std::to_string(i);
        t.order += 0.5;
        f.tasks.push_back(std::move(t));
      } else if (kind == 3) {
        const std::string id = f.tasks[at % f.tasks.size()].id;
        f.tasks.erase(at % f.tasks.size());
        f.dependencies.eraseIf(
            [&](const bw::Dependency& d) { return d.fromTaskId == id || d.toTaskId == id; });
      } else if (kind == 4) {
        f.tasks.edit(at).order = -i;
      } else if (kind == 5) {
        const std::size_t phase = at % f.phases.size();
        f.phases.edit(phase).collapsed = !f.phases[phase].collapsed;
      } else {
        f.dependencies.push_back({"link-" + std::to_string(i), f.tasks[at].id,
                                  f.tasks[(at + 1) % count].id});
      }
    });
    w.paint();
  }
  state.counters["rows"] = static_cast<double>(w.chart().currentGeometry()->rows.size());
  state.counters["tasks"] = static_cast<double>(w.state().file.tasks.size());
}

// The release of a bar drag on 50 000 tasks: the drag's one undo entry, the refresh and a paint.
void BM_DragEnd(benchmark::State& state) {
  PlannerWindow w(50000);
  bw::ChartView& chart = w.chart();
  const std::string id(chart.currentGeometry()->rows[firstTaskRowInView(chart)].ref.id);
  const bw::Task* task = chart.model()->index().tasks.at(id);
  const int day = bw::daysBetween(chart.currentGeometry()->rangeStart, task->startDate);
  chart.horizontalScrollBar()->setValue(std::max(0, day * 20 - 200));
  const auto send = [&](QEvent::Type type, QPointF pos) { sendMouse(chart, type, pos); };
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int rowNow = static_cast<int>(*chart.model()->rowOf(bw::RowKind::task, id));
    const bw::Task* now = chart.model()->index().tasks.at(id);
    const int dayNow = bw::daysBetween(chart.currentGeometry()->rangeStart, now->startDate);
    const QPointF at(chart.viewportXOfDay(dayNow) + 10, chart.viewportYOfRow(static_cast<std::size_t>(rowNow)) + 18);
    send(QEvent::MouseButtonPress, at);
    send(QEvent::MouseMove, at + QPointF(++step % 2 ? 40 : -40, 0));
    state.ResumeTiming();
    send(QEvent::MouseButtonRelease, at + QPointF(step % 2 ? 40 : -40, 0));
    w.paint();
  }
  state.counters["undo_entries"] = static_cast<double>(w.state().undo.size());
}

// One task with N successors that all start too early for it (dashed links in the warning
// colour), the chart at its top where the predecessor is: every link crosses the view.
// Iterations paint; the counter `first_ms` is the first paint after the model was built.
void BM_ChartPaintLinkFan(benchmark::State& state) {
  const int successors = static_cast<int>(state.range(0));
  static std::map<int, std::unique_ptr<bw::AppState>> states;
  auto& app = states[successors];
  if (!app) {
    bw::ProjectFile f;
    f.project.name = "Waaier";
    f.project.startDate = *bw::IsoDate::parse("2027-03-01");
    f.project.endDate = *bw::IsoDate::parse("2027-07-30");
    f.phases.push_back(bw::Phase{"p", "Ruwbouw", 1, false});
    std::vector<bw::Task> tasks;
    std::vector<bw::Dependency> links;
    for (int i = 0; i <= successors; ++i) {
      bw::Task t;
      t.id = "t" + std::to_string(i);
      t.phaseId = "p";
      t.name = "Taak " + std::to_string(i);
      t.startDate = *bw::IsoDate::parse(i == 0 ? "2027-03-01" : "2027-03-10");
      t.endDate = *bw::IsoDate::parse(i == 0 ? "2027-06-30" : "2027-03-19");
      t.order = i;
      tasks.push_back(std::move(t));
      if (i > 0) links.push_back({"l" + std::to_string(i), "t0", "t" + std::to_string(i), 0});
    }
    f.tasks = bw::RecordList<bw::Task>(std::move(tasks));
    f.dependencies = bw::RecordList<bw::Dependency>(std::move(links));
    app = std::make_unique<bw::AppState>();
    app->loadDocument(std::move(f), std::nullopt, true, bw::SaveStatus::saved);
  }
  bw::ChartView chart(*app);
  showChart(chart);
  QImage target(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const auto first = std::chrono::steady_clock::now();
  chart.viewport()->render(&target);
  state.counters["first_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
  for (auto _ : state) {
    chart.viewport()->render(&target);
    benchmark::ClobberMemory();
  }
  state.counters["links"] = static_cast<double>(chart.model()->links().size());
}

void zooms(benchmark::internal::Benchmark* b) {
  for (int tasks : {100, 10000, 50000}) {
    for (int zoom = 0; zoom < 4; ++zoom) b->Args({tasks, zoom});
  }
}
BENCHMARK(BM_ChartPaint)->Apply(zooms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPaintTracked)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragPushesChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditRefreshPaint)
    ->Args({10000, 0})->Args({50000, 0})->Args({10000, 1})->Args({50000, 1})->Args({50000, 2})
    ->Args({50000, 3})->Args({50000, 4})->Args({50000, 5})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPaintLinkFan)->Arg(7000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BW_QT_BENCH_MAIN(QApplication)
