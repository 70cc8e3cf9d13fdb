#pragma once
// Deterministic generated projects for benchmarks and tests: phases of about 20 tasks,
// 0.8 links per task, about 7 % milestones, a quarter of the tasks with notes, Dutch text with
// accented letters and dashes. The same arguments always give the same document.

#include <cstdint>

#include "document/model.h"

namespace bwtest {

struct GeneratorOptions {
  int taskCount = 1000;
  int years = 1;  // span of the schedule, 1..5
  std::uint64_t seed = 1;
};

bw::ProjectFile generateProject(const GeneratorOptions& options);

// Appends `length` tasks to the plan's first phase, one after the other from the project's
// start, three working days each ("chain-0", "chain-1", …), each linked to the one before.
void appendChain(bw::ProjectFile& file, int length);

}  // namespace bwtest
