// The planning rules on a whole plan: conflicts and speling of every task, and successors
// pushed along a long chain, on generated projects of 10 000 and 50 000 tasks (0.8 links a
// task: 40 000 links at 50 000) with the building calendar's holidays and bouwvak; the
// voorspelling of the whole plan at a peildatum.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

#include "planning/forecast.h"
#include "planning/network.h"
#include "planning/work_calendar.h"
#include "project_generator.h"

namespace {

bw::ProjectFile withCalendar(bw::ProjectFile f) {
  f.project.calendar.region = bw::BouwvakRegion::midden;
  f.project.calendar.durationInWorkingDays = true;
  return f;
}

const bw::ProjectFile& project(int tasks) {
  static std::map<int, bw::ProjectFile> cache;
  auto it = cache.find(tasks);
  if (it == cache.end()) {
    it = cache.emplace(tasks, withCalendar(bwtest::generateProject({tasks, 5, 42}))).first;
  }
  return it->second;
}

void BM_AnalysePlan(benchmark::State& state) {
  const bw::ProjectFile& f = project(static_cast<int>(state.range(0)));
  const bw::WorkCalendar calendar(f.project.calendar);
  std::size_t conflicts = 0;
  for (auto _ : state) {
    const bw::PlanAnalysis a = bw::analysePlan(f, calendar);
    conflicts = a.conflicts;
    benchmark::DoNotOptimize(a.tasks.data());
  }
  state.counters["tasks"] = static_cast<double>(f.tasks.size());
  state.counters["links"] = static_cast<double>(f.dependencies.size());
  state.counters["conflicts"] = static_cast<double>(conflicts);
}
BENCHMARK(BM_AnalysePlan)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// As the chart does after an edit: the index follows the edited document, and the analysis
// follows it. A move (one task a week later, its working days kept unless a holiday says
// otherwise) is worked in; a resize (its end a day later) makes a whole analysis.
void analyseAfterEdits(benchmark::State& state, bw::ProjectFile f, bool resize = false) {
  const bw::WorkCalendar calendar(f.project.calendar);
  bw::PlanIndex index(f);
  bw::PlanAnalyser analyser;
  analyser.follow(f, calendar, index);
  std::size_t step = 0;
  const std::size_t whole = analyser.wholeAnalyses();
  for (auto _ : state) {
    bw::Task& t = f.tasks.edit(step++ * 7919 % f.tasks.size());
    if (!resize) t.startDate = bw::addDays(t.startDate, 7);
    t.endDate = bw::addDays(t.endDate, resize ? 1 : 7);
    index.follow(f);
    const bw::PlanAnalysis& a = analyser.follow(f, calendar, index);
    benchmark::DoNotOptimize(a.tasks.data());
  }
  state.counters["whole"] = static_cast<double>(analyser.wholeAnalyses() - whole);
}

void BM_AnalyseAfterEdit(benchmark::State& state) {
  analyseAfterEdits(state, project(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_AnalyseAfterEdit)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A chain of 1 000 tasks, one after the other, laid over the generated plan; its first task
// ends a week later and every one after it is pushed.
bw::ProjectFile withChain(int tasks) {
  bw::ProjectFile f = project(tasks);
  bwtest::appendChain(f, 1000);
  f.project.calendar.successorsFollow = true;
  return f;
}

// The voorspelling of a whole plan followed at a peildatum halfway (1 July 2026) with a
// basisplanning of every task: variance, expected progress and the forecast along the links.
void BM_Forecast(benchmark::State& state) {
  bw::ProjectFile f = project(static_cast<int>(state.range(0)));
  f.project.baseline = bw::takeBaseline(f, "2026-01-05T08:00:00");
  f.project.statusDate = *bw::IsoDate::parse("2026-07-01");
  const bw::WorkCalendar calendar(f.project.calendar);
  const bw::PlanIndex index(f);
  std::size_t moving = 0, behind = 0;
  for (auto _ : state) {
    const bw::Forecast fc = bw::forecastPlan(f, calendar, *f.project.statusDate, index);
    moving = fc.moving.size();
    behind = fc.behind;
    benchmark::DoNotOptimize(fc.tasks.data());
  }
  state.counters["tasks"] = static_cast<double>(f.tasks.size());
  state.counters["moving"] = static_cast<double>(moving);
  state.counters["behind"] = static_cast<double>(behind);
}
BENCHMARK(BM_Forecast)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PushChain(benchmark::State& state) {
  const bw::ProjectFile f = withChain(static_cast<int>(state.range(0)));
  std::size_t moved = 0;
  for (auto _ : state) {
    const auto shift = bw::shiftTask(f, "chain-0", 5);
    moved = shift->push.moved.size();
    benchmark::DoNotOptimize(shift->file.tasks.size());
  }
  state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_PushChain)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// As a drag's release does it: the first task of the chain ends a week later in a copy of the
// document, the index held since the last edit follows it, and the chain is pushed.
void BM_PushChainFollowed(benchmark::State& state) {
  const bw::ProjectFile f = withChain(static_cast<int>(state.range(0)));
  const bw::WorkCalendar calendar(f.project.calendar);
  bw::PlanIndex index(f);
  const std::size_t head = *index.placeOf("chain-0");
  std::size_t moved = 0;
  for (auto _ : state) {
    bw::ProjectFile edited = f;
    bw::Task& t = edited.tasks.edit(head);
    t.endDate = bw::addDays(t.endDate, 7);
    index.follow(edited);
    const bw::Push push = bw::pushSuccessors(edited, calendar, index, {"chain-0"});
    bw::applyMoves(edited, index, push.moved);
    moved = push.moved.size();
    benchmark::DoNotOptimize(edited.tasks.size());
  }
  state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_PushChainFollowed)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The network: the generated plan with links of all four types added until there are two a
// task (100 000 at 50 000 tasks), each from a task to one a little further on in the
// document, with lags of -3 … 8 werkdagen.
const bw::ProjectFile& network(int tasks) {
  static std::map<int, bw::ProjectFile> cache;
  auto it = cache.find(tasks);
  if (it != cache.end()) return it->second;
  bw::ProjectFile f = project(tasks);
  const std::size_t n = f.tasks.size();
  std::uint64_t seed = 46;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  std::vector<std::string> ids;
  for (const bw::Task& t : f.tasks) ids.push_back(t.id);
  for (std::size_t k = 0; f.dependencies.size() < 2 * n; ++k) {
    const std::size_t from = next() % (n - 1);
    const std::size_t to = std::min(n - 1, from + 1 + next() % 40);
    f.dependencies.push_back(bw::Dependency{"n" + std::to_string(k), ids[from], ids[to],
                                            static_cast<int>(next() % 12) - 3,
                                            bw::linkTypes[next() % 4]});
  }
  return cache.emplace(tasks, std::move(f)).first->second;
}

// Conflicts, the forward and backward pass and the driving links of the whole network.
void BM_NetworkAnalyse(benchmark::State& state) {
  const bw::ProjectFile& f = network(static_cast<int>(state.range(0)));
  const bw::WorkCalendar calendar(f.project.calendar);
  const bw::PlanIndex index(f);
  std::size_t critical = 0;
  for (auto _ : state) {
    const bw::PlanAnalysis a = bw::analysePlan(f, calendar, index);
    critical = static_cast<std::size_t>(
        std::count_if(a.tasks.begin(), a.tasks.end(), [](const auto& t) { return t.critical; }));
    benchmark::DoNotOptimize(a.tasks.data());
  }
  state.counters["links"] = static_cast<double>(f.dependencies.size());
  state.counters["critical"] = static_cast<double>(critical);
}
BENCHMARK(BM_NetworkAnalyse)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// After a move of one task: the index follows and the network's analysis follows it.
void BM_NetworkAfterDateEdit(benchmark::State& state) {
  analyseAfterEdits(state, network(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_NetworkAfterDateEdit)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// After a resize of one task: its working days change, so the network is analysed whole.
void BM_NetworkAfterResize(benchmark::State& state) {
  analyseAfterEdits(state, network(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_NetworkAfterResize)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Planning doorrekenen over the whole network, and putting what moved into a copy.
void BM_Recalculate(benchmark::State& state) {
  const bw::ProjectFile& f = network(static_cast<int>(state.range(0)));
  const bw::WorkCalendar calendar(f.project.calendar);
  const bw::PlanIndex index(f);
  std::size_t moved = 0;
  for (auto _ : state) {
    const bw::Push done = bw::recalculatePlan(f, calendar, index);
    bw::ProjectFile after = f;
    bw::applyMoves(after, index, done.moved);
    moved = done.moved.size();
    benchmark::DoNotOptimize(after.tasks.size());
  }
  state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_Recalculate)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
