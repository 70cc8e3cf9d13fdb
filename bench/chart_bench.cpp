// One paint of the chart at 1440 x 900 for projects of 100, 10 000 and 50 000 tasks at every
// zoom (scrolled to the middle of the project), and the full refresh after one edit on 10 000.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <map>

#include "planner/chart_view.h"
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

void BM_ChartPaint(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const auto zoom = static_cast<bw::ZoomLevel>(state.range(1));
  bw::AppState& app = stateFor(tasks);
  app.zoom = zoom;
  bw::ChartView chart(app);
  showChart(chart);
  chart.horizontalScrollBar()->setValue(chart.horizontalScrollBar()->maximum() / 2);
  chart.verticalScrollBar()->setValue(chart.verticalScrollBar()->maximum() / 2);
  QImage target(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    chart.viewport()->render(&target);
    benchmark::ClobberMemory();
  }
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
    app.file.tasks[static_cast<std::size_t>(i % 100)].progress = i % 100;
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
  const auto& rows = chart.currentGeometry()->rows;
  std::size_t row = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].ref.kind == bw::RowKind::task && chart.viewportYOfRow(i) > 80) {
      row = i;
      break;
    }
  }
  const bw::Task* task = chart.model()->index().tasks.at(rows[row].ref.id);
  const int day = bw::daysBetween(chart.currentGeometry()->rangeStart, task->startDate);
  chart.horizontalScrollBar()->setValue(std::max(0, day * 20 - 200));
  const QPointF at(chart.viewportXOfDay(day) + 10, chart.viewportYOfRow(row) + 18);
  QImage target(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const auto send = [&](QEvent::Type type, QPointF pos) {
    QMouseEvent e(type, pos, chart.viewport()->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart.viewport(), &e);
  };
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

void zooms(benchmark::internal::Benchmark* b) {
  for (int tasks : {100, 10000, 50000}) {
    for (int zoom = 0; zoom < 4; ++zoom) b->Args({tasks, zoom});
  }
}
BENCHMARK(BM_ChartPaint)->Apply(zooms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

}  // namespace

BW_QT_BENCH_MAIN(QApplication)
