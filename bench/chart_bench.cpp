// One paint of the chart at 1440 x 900 for projects of 100, 10 000 and 50 000 tasks at every
// zoom (scrolled to the middle of the project), and the full refresh after one edit on 10 000.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <map>

#include "planner/chart_view.h"
#include "project_generator.h"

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

void BM_ChartPaint(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const auto zoom = static_cast<bw::ZoomLevel>(state.range(1));
  bw::AppState& app = stateFor(tasks);
  app.zoom = zoom;
  bw::ChartView chart(app);
  chart.resize(1440, 900);
  chart.renderPlanner();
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
  chart.resize(1440, 900);
  chart.renderPlanner();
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

void zooms(benchmark::internal::Benchmark* b) {
  for (int tasks : {100, 10000, 50000}) {
    for (int zoom = 0; zoom < 4; ++zoom) b->Args({tasks, zoom});
  }
}
BENCHMARK(BM_ChartPaint)->Apply(zooms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterEdit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
