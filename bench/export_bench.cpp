// The PDF of the sample and of the 10 000-task project, and the CSV of 50 000 tasks.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "bench_support.h"
#include "document/sample.h"
#include "print/csv_export.h"
#include "print/layout.h"
#include "print/pdf_renderer.h"
#include "project_generator.h"
#include "qt_bench_main.h"

namespace {

// Times the PDF renderer on two projects and the CSV writer on a third, each project built before
// its loop so that only the export is measured. The larger PDF run takes its page count from a
// print plan built apart from the rendering. Its size and memory figures are gathered once the
// loop is over.
void BM_PdfSample(benchmark::State& state) {
  const bw::ProjectFile f = bw::sampleProject();
  for (auto _ : state) benchmark::DoNotOptimize(bw::renderPdf(f));
}
BENCHMARK(BM_PdfSample)->Unit(benchmark::kMillisecond);

void BM_Pdf10000Tasks(benchmark::State& state) {
  const bw::ProjectFile f = bwtest::generateProject({10000, 3, 42});
  const std::size_t pages = bw::buildPrintPlan(f).pages.size();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string pdf = bw::renderPdf(f);
    bytes = pdf.size();
  }
  state.counters["pages"] = static_cast<double>(pages);
  // Scaled by the iterations before dividing by the time: 300 pages at 2 s an iteration give 150
  // per second.
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pdf_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(bwbench::peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_Pdf10000Tasks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Csv50000Tasks(benchmark::State& state) {
  const bw::ProjectFile f = bwtest::generateProject({50000, 5, 42});
  for (auto _ : state) benchmark::DoNotOptimize(bw::buildCsv(f));
}
BENCHMARK(BM_Csv50000Tasks)->Unit(benchmark::kMillisecond);

}  // namespace

BW_QT_BENCH_MAIN(QGuiApplication)
