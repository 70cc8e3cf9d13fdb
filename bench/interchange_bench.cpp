// MS Project XML: writing a generated plan and importing it back, at 1 000 and 10 000 tasks.

#include <benchmark/benchmark.h>

#include <map>

#include "interchange/interchange.h"
#include "project_generator.h"

namespace {

// Measures the two directions of one format separately. The import reads text that mspdiText wrote
// beforehand, while the export starts from a project built with the same arguments. Neither loop
// includes generating the plan.
const std::string& mspdiText(int tasks) {
  static std::map<int, std::string> cache;
  auto it = cache.find(tasks);
  if (it == cache.end()) {
    // The library may call a benchmark several times to settle its iteration count; the cache
    // makes each size be generated and written only once.
    it = cache.emplace(tasks, bw::writeMspdi(bwtest::generateProject({tasks, 3, 42}))).first;
  }
  return it->second;
}

void BM_MspdiImport(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const std::string& text = mspdiText(tasks);
  for (auto _ : state) {
    bw::ImportResult result = bw::importProject(text, bw::ImportFormat::mspdi, "plan");
    // A refusal could return early and look fast, so the run is reported as an error instead.
    if (!result.ok()) state.SkipWithError("import refused");
    benchmark::DoNotOptimize(result);
  }
  state.counters["tasks"] = tasks;
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MspdiImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MspdiExport(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const bw::ProjectFile file = bwtest::generateProject({tasks, 3, 42});
  for (auto _ : state) benchmark::DoNotOptimize(bw::writeMspdi(file));
  state.counters["tasks"] = tasks;
}
BENCHMARK(BM_MspdiExport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
