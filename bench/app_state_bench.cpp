// One undoable edit on the 10 000-task project with a 2 MB logo, and the memory that 100 undo
// steps hold (measured with the allocator's own statistics).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "app/app_state.h"
#include "project_generator.h"

namespace {

bw::ProjectFile withLogo() {
  bw::ProjectFile f = bwtest::generateProject({10000, 3, 42});
  f.project.logo = bw::SharedText("data:image/png;base64," + std::string(2 * 1024 * 1024, 'A'));
  return f;
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

// Steady state: the history is full, so every edit also drops the oldest snapshot and the
// allocator reuses its memory.
void BM_ApplyEdit(benchmark::State& state) {
  bw::AppState app;
  app.loadDocument(withLogo(), std::nullopt, true, bw::SaveStatus::saved);
  int i = 0;
  for (int k = 0; k < 100; ++k) app.applyEdit([&](bw::ProjectFile& f) { f.tasks.edit(0).progress = k; });
  for (auto _ : state) {
    app.applyEdit([&](bw::ProjectFile& f) { f.tasks.edit(0).progress = ++i % 100; });
  }
}
BENCHMARK(BM_ApplyEdit)->Unit(benchmark::kMillisecond);

// The first 100 edits of a session (the time shown is for all 100): every snapshot takes memory
// the process has not touched before, so the figure includes the system's cost of handing out
// fresh pages.
void BM_ApplyEditFillingHistory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      bw::AppState app;
      app.loadDocument(withLogo(), std::nullopt, true, bw::SaveStatus::saved);
      state.ResumeTiming();
      for (int k = 0; k < 100; ++k) {
        app.applyEdit([&](bw::ProjectFile& f) { f.tasks.edit(0).progress = k; });
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ApplyEditFillingHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HundredUndoStepsMemory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t base = heapInUse();
    std::size_t documentBytes = 0;
    std::size_t held = 0;
    {
      bw::AppState app;
      app.undo.clear();
      const std::size_t beforeLoad = heapInUse();
      app.loadDocument(withLogo(), std::nullopt, true, bw::SaveStatus::saved);
      const std::size_t loaded = heapInUse();
      {
        const std::size_t before = heapInUse();
        const bw::ProjectFile copy = bw::cloneProject(app.file);
        documentBytes = heapInUse() - before;  // one copy: the logo is shared, not copied
      }
      const std::size_t beforeEdits = heapInUse();
      state.ResumeTiming();
      for (int i = 0; i < 100; ++i) {
        app.applyEdit([i](bw::ProjectFile& f) { f.tasks.edit(0).progress = i; });
      }
      state.PauseTiming();
      held = heapInUse() - beforeEdits;
      state.counters["document_without_logo_MB"] = static_cast<double>(documentBytes) / 1e6;
      state.counters["live_document_with_logo_MB"] = static_cast<double>(loaded - beforeLoad) / 1e6;
      state.counters["held_by_100_steps_MB"] = static_cast<double>(held) / 1e6;
      state.counters["held_per_step_vs_copy"] =
          static_cast<double>(held) / 100.0 / static_cast<double>(documentBytes);
    }
    (void)base;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HundredUndoStepsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
