// Opening the task form of an existing task on projects of 1 000 to 50 000 tasks: the form with
// its predecessor list of every other task.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <map>

#include "planner/dialogs/forms.h"
#include "planner/dialogs/modal.h"
#include "fake_host.h"
#include "modal_window.h"
#include "project_generator.h"
#include "qt_bench_main.h"

namespace {

void BM_OpenTaskForm(benchmark::State& state) {
  bw::AppState app;
  app.loadDocument(bwtest::generateProject({static_cast<int>(state.range(0)), 3, 42}), std::nullopt,
                   true, bw::SaveStatus::saved);
  bwtest::ModalWindow shown;
  bw::ModalHost& modal = shown.modal;
  bwtest::NullHost host;
  bw::EditorDialogs dialogs(app, modal, host);
  const std::string id = app.file.tasks[app.file.tasks.size() / 2].id;
  for (auto _ : state) {
    dialogs.openTaskDialog(id, std::nullopt);
    QApplication::processEvents();  // laid out and shown
    state.PauseTiming();
    modal.closeDialog();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTaskForm)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BW_QT_BENCH_MAIN(QApplication)
