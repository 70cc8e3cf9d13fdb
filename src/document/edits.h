#pragma once
// The changes to a document that keep its links consistent: a task's predecessor, and removing
// a task, a milestone or a phase with everything that hangs on it.

#include <string>
#include <string_view>

#include "document/model.h"

namespace bw {

// The task's predecessor, or empty text.
std::string predecessorOf(const ProjectFile& file, std::string_view taskId);
// Replaces the task's links to predecessors by one new link (none for an empty id).
void setPredecessor(ProjectFile& file, std::string_view taskId, std::string_view predecessorId);
void removeTask(ProjectFile& file, std::string_view taskId);
void removeMilestone(ProjectFile& file, std::string_view milestoneId);
// Removes the phase, its tasks and every link that touches one of them.
void removePhase(ProjectFile& file, std::string_view phaseId);

}  // namespace bw
