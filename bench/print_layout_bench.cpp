// The print plan (up to seven layouts) and the chart's row list and layout on generated
// projects of 10 000 and 50 000 tasks over the same three years, so the two sizes differ only
// in the number of rows.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>

#include "print/layout.h"
#include "project_generator.h"
#include "timeline/geometry.h"

namespace {

const bw::ProjectFile& project(int tasks) {
  static std::map<int, bw::ProjectFile> cache;
  auto it = cache.find(tasks);
  if (it == cache.end()) {
    bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });
    it = cache.emplace(tasks, bwtest::generateProject({tasks, 3, 42})).first;
  }
  return it->second;
}

void BM_BuildPrintPlan(benchmark::State& state) {
  const bw::ProjectFile& f = project(static_cast<int>(state.range(0)));
  std::size_t pages = 0;
  for (auto _ : state) {
    const bw::PrintPlan plan = bw::buildPrintPlan(f);
    pages = plan.pages.size();
    benchmark::DoNotOptimize(plan);
  }
  state.counters["pages"] = static_cast<double>(pages);
}

void BM_RowListAndLayout(benchmark::State& state) {
  const bw::ProjectFile& f = project(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto rows = bw::buildRowList(f);
    benchmark::DoNotOptimize(bw::layoutRows(rows));
  }
}

BENCHMARK(BM_BuildPrintPlan)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The 10 000-task project with its period set to 1000-01-01 … 9999-12-31: millions of pages.
// The plan must cost the same as any other: it holds bands and slices, not pages.
void BM_PlanOfMillionsOfPages(benchmark::State& state) {
  bw::ProjectFile f = project(10000);
  f.project.startDate = *bw::IsoDate::parse("1000-01-01");
  f.project.endDate = *bw::IsoDate::parse("9999-12-31");
  std::size_t pages = 0;
  std::size_t held = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    const bw::PrintPlan plan = bw::buildPrintPlan(f);
    held = std::max(held, mallinfo2().uordblks - before);
    pages = plan.pages.size();
    // One page from the middle, made on demand.
    benchmark::DoNotOptimize(plan.pages[pages / 2]);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["held_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PlanOfMillionsOfPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowListAndLayout)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_SortedMilestones(benchmark::State& state) {
  const bw::ProjectFile& f = project(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bw::sortedMilestones(f));
  state.counters["milestones"] = static_cast<double>(f.milestones.size());
}
BENCHMARK(BM_SortedMilestones)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
}  // namespace
