// Paper from the window: refreshing the export dialog's preview (plan and the visible pages at
// 640 pixels), printing the sample to a PDF-file printer, and the longest stall of the
// user-interface thread while a large plan's PDF is rendered in the background.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPrinter>
#include <QTimer>
#include <malloc.h>
#include <map>

#include "bench_support.h"
#include "app/app_state.h"
#include "document/sample.h"
#include "planner/dialogs/modal.h"
#include "planner/paper/export_dialog.h"
#include "planner/paper/exports.h"
#include "planner/paper/print_preview.h"
#include "print/layout.h"
#include "fake_host.h"
#include "modal_window.h"
#include "project_generator.h"
#include "qt_bench_main.h"

namespace {

const bw::ProjectFile& project(int tasks) {
  static std::map<int, bw::ProjectFile> cache;
  auto it = cache.find(tasks);
  if (it == cache.end()) it = cache.emplace(tasks, bwtest::generateProject({tasks, 3, 42})).first;
  return it->second;
}

void BM_PreviewRefresh(benchmark::State& state) {
  bw::ProjectFile file = project(static_cast<int>(state.range(0)));
  if (state.range(1) == 1) {
    // About 20 000 pages: every day a column of its own at actual scale over five years.
    file.print.fitMode = bw::FitMode::actual;
    file.print.multiPage = bw::MultiPageMode::automatic;
  }
  bw::PrintPreview preview;
  preview.resize(640 + 2, 700);
  preview.show();
  QImage target(preview.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  std::size_t pages = 0;
  for (auto _ : state) {
    bw::PrintPlan plan = bw::buildPrintPlan(file, file.print);
    pages = plan.pages.size();
    preview.showPlan(file, std::move(plan));
    preview.viewport()->render(&target);
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PreviewRefresh)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

void BM_PrintSampleToPdfPrinter(benchmark::State& state) {
  const bw::ProjectFile file = bw::sampleProject();
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/tmp/bw-bench-print.pdf"));
    benchmark::DoNotOptimize(bw::printPlan(printer, file, bw::buildPrintPlan(file)));
  }
}
BENCHMARK(BM_PrintSampleToPdfPrinter)->Unit(benchmark::kMillisecond);

// The export of 10 000 tasks from the window: how long the event loop goes without a turn.
void BM_PdfExportLongestStall(benchmark::State& state) {
  bw::AppState app;
  app.loadDocument(bw::ProjectFile(project(10000)), std::nullopt, true, bw::SaveStatus::saved);
  bwtest::NullHost host;
  host.saveAnswer = "/tmp/plan.pdf";  // the write itself does nothing
  QWidget window;
  bw::Exports exports(app, host, {}, &window);
  double worst = 0;
  for (auto _ : state) {
    bool finished = false;
    bwbench::StallWatch watch;
    watch.start();
    exports.exportPdf([&](std::optional<std::string>) { finished = true; });
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    watch.stop();
    worst = std::max(worst, static_cast<double>(watch.longest()));
  }
  state.counters["longest_stall_ms"] = worst;
}
BENCHMARK(BM_PdfExportLongestStall)->Unit(benchmark::kMillisecond)->Iterations(3);

// The export dialog opened on the 10 000-task project whose period runs from 1000-01-01 to
// 9999-12-31 (millions of pages): the time until it shows its preview, and the memory it holds.
void BM_OpenExportDialogOnMillionsOfPages(benchmark::State& state) {
  bw::AppState app;
  bw::ProjectFile f = project(10000);
  f.project.startDate = *bw::IsoDate::parse("1000-01-01");
  f.project.endDate = *bw::IsoDate::parse("9999-12-31");
  app.loadDocument(std::move(f), std::nullopt, true, bw::SaveStatus::saved);
  bwtest::NullHost host;
  bwtest::ModalWindow shown;
  bw::ModalHost& modal = shown.modal;
  bw::Exports exports(app, host, {}, &shown.window);
  bw::ExportDialog dialog(app, modal, exports);
  std::size_t held = 0;
  std::size_t pages = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    dialog.open();
    QApplication::processEvents();
    held = std::max(held, mallinfo2().uordblks - before);
    pages = dialog.preview()->plan()->pages.size();
    state.PauseTiming();
    modal.closeDialog();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["held_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenExportDialogOnMillionsOfPages)->Unit(benchmark::kMillisecond);

}  // namespace

BW_QT_BENCH_MAIN(QApplication)
