#pragma once
// The changes to a document that keep its links consistent: a task's predecessor, and removing
// a task, a milestone or a phase with everything that hangs on it.

#include <optional>
#include <string>
#include <string_view>

#include "document/model.h"

namespace bw {

// A task's first predecessor: its first finish-to-start link from a task (the link the form's
// single "Voorganger" field shows and the file's `dependencies` list holds). Its other links
// are left alone by these three.
// The first predecessor's id, or empty text.
std::string predecessorOf(const ProjectFile& file, std::string_view taskId);
// Makes `predecessorId` the task's first predecessor (none for an empty id). A link that stays
// (the same predecessor) keeps its id and, unless `lag` is given, its lag.
void setPredecessor(ProjectFile& file, std::string_view taskId, std::string_view predecessorId,
                    std::optional<int> lag = std::nullopt);
// The lag of the link from the first predecessor; 0 without one.
int predecessorLag(const ProjectFile& file, std::string_view taskId);
// Removes the item and every link that touches it.
void removeTask(ProjectFile& file, std::string_view taskId);
void removeMilestone(ProjectFile& file, std::string_view milestoneId);
// Removes the phase, its tasks and every link that touches one of them.
void removePhase(ProjectFile& file, std::string_view phaseId);

}  // namespace bw
