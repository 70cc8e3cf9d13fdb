#include "document/edits.h"

#include <unordered_set>

namespace bw {

std::string predecessorOf(const ProjectFile& file, std::string_view taskId) {
  for (const Dependency& d : file.dependencies) {
    if (d.toTaskId == taskId) return d.fromTaskId;
  }
  return {};
}

void setPredecessor(ProjectFile& file, std::string_view taskId, std::string_view predecessorId) {
  const std::string task(taskId);  // taskId may point into a link that is about to go
  const std::string from(predecessorId);
  file.dependencies.eraseIf([&](const Dependency& d) { return d.toTaskId == task; });
  if (!from.empty()) file.dependencies.push_back(Dependency{newId(), from, task});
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
