// One undoable edit on projects of 10 000 and 50 000 tasks with a 2 MB logo, and the memory
// that 100 undo steps hold (measured with the allocator's own statistics), also with a register
// of 10 000 days; Doorschuiven with its undo step.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "app/app_state.h"
#include "app/commands.h"
#include "project_generator.h"

namespace {

bw::ProjectFile withLogo(int tasks) {
  bw::ProjectFile f = bwtest::generateProject({tasks, 3, 42});
  f.project.logo = bw::SharedText("data:image/png;base64," + std::string(2 * 1024 * 1024, 'A'));
  return f;
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

// The task an edit changes: spread over the whole list, as a user's edits are.
std::size_t taskOf(int step, std::size_t count) {
  return static_cast<std::size_t>(step) * 7919 % count;
}

// Steady state: the history is full, so every edit also drops the oldest step.
void BM_ApplyEdit(benchmark::State& state) {
  bw::AppState app;
  app.loadDocument(withLogo(static_cast<int>(state.range(0))), std::nullopt, true,
                   bw::SaveStatus::saved);
  const std::size_t count = app.file.tasks.size();
  int i = 0;
  for (; i < 100; ++i) {
    app.applyEdit([&](bw::ProjectFile& f) { f.tasks.edit(taskOf(i, count)).progress = i % 101; });
  }
  for (auto _ : state) {
    ++i;
    app.applyEdit([&](bw::ProjectFile& f) { f.tasks.edit(taskOf(i, count)).progress = i % 101; });
  }
}
BENCHMARK(BM_ApplyEdit)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What 100 steps that each change one task hold, against what the document itself takes (its
// records, without the logo, which every copy shares).
void BM_HundredUndoStepsMemory(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bw::AppState app;
    const std::string logo = "data:image/png;base64," + std::string(2 * 1024 * 1024, 'A');
    const std::size_t beforeDocument = heapInUse();
    bw::ProjectFile document = bwtest::generateProject({tasks, 3, 42});
    const std::size_t documentBytes = heapInUse() - beforeDocument;
    document.project.logo = bw::SharedText(logo);
    app.loadDocument(std::move(document), std::nullopt, true, bw::SaveStatus::saved);
    const std::size_t count = app.file.tasks.size();
    const std::size_t beforeEdits = heapInUse();
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) {
      app.applyEdit([&](bw::ProjectFile& f) { f.tasks.edit(taskOf(i, count)).progress = i % 101; });
    }
    state.PauseTiming();
    const std::size_t held = heapInUse() - beforeEdits;
    state.counters["document_MB"] = static_cast<double>(documentBytes) / 1e6;
    state.counters["held_by_100_steps_MB"] = static_cast<double>(held) / 1e6;
    state.counters["held_vs_document"] = static_cast<double>(held) / static_cast<double>(documentBytes);
    state.counters["undo_entries"] = static_cast<double>(app.undo.size());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HundredUndoStepsMemory)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A contract term whose register holds 10 000 days with 2 000-byte remarks (some 20 MB), then
// 100 peildatum edits: what the steps hold. Each step shares the register with the document.
void BM_PeildatumEditsWithALargeRegister(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bw::AppState app;
    bw::ProjectFile document = bwtest::generateProject({1000, 3, 42});
    bw::ContractTerm term;
    term.start = document.project.startDate;
    std::vector<bw::UnworkableDay>& days = term.register_.edit();
    for (int i = 0; i < 10000; ++i) {
      bw::UnworkableDay day;
      day.date = bw::addDays(term.start, i);
      day.remark = std::string(2000, static_cast<char>('a' + i % 26));
      days.push_back(std::move(day));
    }
    document.project.contract = std::move(term);
    app.loadDocument(std::move(document), std::nullopt, true, bw::SaveStatus::saved);
    const std::size_t beforeEdits = heapInUse();
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) {
      bw::setStatusDate(app, bw::addDays(app.file.project.startDate, i + 1));
    }
    state.PauseTiming();
    state.counters["held_by_100_steps_MB"] = static_cast<double>(heapInUse() - beforeEdits) / 1e6;
    state.counters["undo_entries"] = static_cast<double>(app.undo.size());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PeildatumEditsWithALargeRegister)->Unit(benchmark::kMillisecond)->Iterations(1);

// Doorschuiven on 50 000 tasks followed at a peildatum halfway: the voorspelling, the tasks
// moved and the one undo step; and what that step holds against the document.
void BM_ShiftToForecast(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  std::size_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bw::AppState app;
    const std::size_t beforeDocument = heapInUse();
    bw::ProjectFile document = bwtest::generateProject({tasks, 3, 42});
    document.project.calendar.region = bw::BouwvakRegion::midden;
    document.project.baseline = bw::takeBaseline(document, "2026-01-05T08:00:00");
    document.project.statusDate = *bw::IsoDate::parse("2026-07-01");
    const std::size_t documentBytes = heapInUse() - beforeDocument;
    app.loadDocument(std::move(document), std::nullopt, true, bw::SaveStatus::saved);
    app.planIndex.follow(app.file);
    const std::size_t beforeShift = heapInUse();
    state.ResumeTiming();
    moved = bw::shiftToForecast(app);
    state.PauseTiming();
    const std::size_t held = heapInUse() - beforeShift;
    state.counters["moved"] = static_cast<double>(moved);
    state.counters["document_MB"] = static_cast<double>(documentBytes) / 1e6;
    state.counters["held_by_the_step_MB"] = static_cast<double>(held) / 1e6;
    state.counters["undo_entries"] = static_cast<double>(app.undo.size());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShiftToForecast)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
