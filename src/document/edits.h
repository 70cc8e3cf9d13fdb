#pragma once
// The changes to a document that keep its links consistent: a task's predecessor, and removing
// a task, a milestone or a phase with everything that hangs on it.

#include <optional>
#include <string>
#include <string_view>

#include "document/model.h"

namespace bw {

// The task's predecessor, or empty text.
std::string predecessorOf(const ProjectFile& file, std::string_view taskId);
// Replaces the task's links to predecessors by one new link (none for an empty id).
// A link that stays (the same predecessor) keeps its id and, unless `lag` is given, its lag.
void setPredecessor(ProjectFile& file, std::string_view taskId, std::string_view predecessorId,
                    std::optional<int> lag = std::nullopt);
// The lag of the task's link from its predecessor; 0 without one.
int predecessorLag(const ProjectFile& file, std::string_view taskId);
void removeTask(ProjectFile& file, std::string_view taskId);
void removeMilestone(ProjectFile& file, std::string_view milestoneId);
// Removes the phase, its tasks and every link that touches one of them.
void removePhase(ProjectFile& file, std::string_view phaseId);

}  // namespace bw
