#include "document/edits.h"

#include <unordered_set>

namespace bw {

std::string predecessorOf(const ProjectFile& file, std::string_view taskId) {
  for (const Dependency& d : file.dependencies) {
    if (d.toTaskId == taskId) return d.fromTaskId;
  }
  return {};
}

void setPredecessor(ProjectFile& file, std::string_view taskId, std::string_view predecessorId,
                    std::optional<int> lag) {
  const std::string task(taskId);  // taskId may point into a link that is about to go
  const std::string from(predecessorId);
  bool kept = false;
  file.dependencies.eraseIf([&](const Dependency& d) {
    if (d.toTaskId != task) return false;
    if (!kept && !from.empty() && d.fromTaskId == from) return !(kept = true);
    return true;
  });
  if (kept) {
    if (lag) {
      file.dependencies.editWhere([&](const Dependency& d) { return d.toTaskId == task; },
                                  [&](Dependency& d) { d.lag = *lag; });
    }
    return;
  }
  if (!from.empty()) file.dependencies.push_back(Dependency{newId(), from, task, lag.value_or(0)});
}

int predecessorLag(const ProjectFile& file, std::string_view taskId) {
  for (const Dependency& d : file.dependencies) {
    if (d.toTaskId == taskId) return d.lag;
  }
  return 0;
}

void removeTask(ProjectFile& file, std::string_view taskId) {
  const std::string id(taskId);
  file.tasks.eraseIf([&](const Task& t) { return t.id == id; });
  file.dependencies.eraseIf(
      [&](const Dependency& d) { return d.fromTaskId == id || d.toTaskId == id; });
}

void removeMilestone(ProjectFile& file, std::string_view milestoneId) {
  const std::string id(milestoneId);
  file.milestones.eraseIf([&](const Milestone& m) { return m.id == id; });
}

void removePhase(ProjectFile& file, std::string_view phaseId) {
  const std::string id(phaseId);
  std::unordered_set<std::string> taskIds;
  for (const Task& t : file.tasks) {
    if (t.phaseId == id) taskIds.insert(t.id);
  }
  file.phases.eraseIf([&](const Phase& p) { return p.id == id; });
  file.tasks.eraseIf([&](const Task& t) { return t.phaseId == id; });
  file.dependencies.eraseIf([&](const Dependency& d) {
    return taskIds.contains(d.fromTaskId) || taskIds.contains(d.toTaskId);
  });
}

}  // namespace bw
