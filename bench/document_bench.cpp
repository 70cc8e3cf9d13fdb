// Reading, writing and copying generated projects, next to the bare JSON parse of the same
// text, so the figures read as ratios.

#include <benchmark/benchmark.h>

#include <map>
#include <nlohmann/json.hpp>

#include "document/file_format.h"
#include "project_generator.h"

namespace {

// Five benchmarks share inputs held in two function-local caches keyed by task count. text()
// builds on project(), so the parsers read exactly the serialization of the project that the
// writing and copying benchmarks use. Each benchmark fetches its input before its loop, which
// keeps generation out of the timing, and calls setCounters after it. Both caches hand out
// references, which stay valid because std::map does not move its elements on insertion.
const bw::ProjectFile& project(int tasks) {
  static std::map<int, bw::ProjectFile> cache;
  auto it = cache.find(tasks);
  if (it == cache.end()) {
    // The span grows with the size: 100 tasks get 1 year, 1000 get 2, 10000 get 3, and 50000 and
    // 100000 both get 5.
    const int years = tasks <= 100 ? 1 : tasks <= 1000 ? 2 : tasks <= 10000 ? 3 : 5;
    it = cache.emplace(tasks, bwtest::generateProject({tasks, years, 42})).first;
  }
  return it->second;
}

const std::string& text(int tasks) {
  static std::map<int, std::string> cache;
  auto it = cache.find(tasks);
  if (it == cache.end()) it = cache.emplace(tasks, bw::serializeProject(project(tasks))).first;
  return it->second;
}

void setCounters(benchmark::State& state, int tasks) {
  state.counters["tasks"] = tasks;
  // If only writing or copying has run, the text is first made here, after the timed loop.
  state.counters["bytes"] = static_cast<double>(text(tasks).size());
  // The rate is tasks per second over all iterations, and kInvert turns it into seconds per task:
  // 1000 tasks at 2 ms an iteration give 2 microseconds.
  state.counters["per_task"] = benchmark::Counter(
      static_cast<double>(tasks), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}

void BM_BareJsonParse(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const std::string& t = text(tasks);
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(t));
  setCounters(state, tasks);
}

// The lexer alone: the library's event parser with a handler that does nothing.
void BM_BareJsonEvents(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const std::string& t = text(tasks);
  for (auto _ : state) {
    nlohmann::detail::json_sax_acceptor<nlohmann::json> acceptor;
    benchmark::DoNotOptimize(nlohmann::json::sax_parse(t, &acceptor));
  }
  setCounters(state, tasks);
}

void BM_ParseProjectText(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const std::string& t = text(tasks);
  for (auto _ : state) benchmark::DoNotOptimize(bw::parseProjectText(t));
  setCounters(state, tasks);
}

void BM_SerializeProject(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const bw::ProjectFile& f = project(tasks);
  for (auto _ : state) benchmark::DoNotOptimize(bw::serializeProject(f));
  setCounters(state, tasks);
}

void BM_CloneProject(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const bw::ProjectFile& f = project(tasks);
  for (auto _ : state) benchmark::DoNotOptimize(bw::cloneProject(f));
  setCounters(state, tasks);
}

#define SIZES \
  Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BareJsonParse)->SIZES;
BENCHMARK(BM_BareJsonEvents)->SIZES;
BENCHMARK(BM_ParseProjectText)->SIZES;
BENCHMARK(BM_SerializeProject)->SIZES;
BENCHMARK(BM_CloneProject)->SIZES;

}  // namespace
