#pragma once
// The changes to a document that keep its links consistent: a task's predecessor, and removing
// a task, a milestone or a phase with everything that hangs on it, and the links into an item.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// A link into an item as a form gives it.
struct LinkSpec {
  std::string fromId;
  LinkType type = LinkType::FS;
  int lag = 0;
};
// Makes `links` the links into the item (a task or a milestone), besides, with `firstKept`, a
// task's first predecessor link (setPredecessor sets that one). A link that stays (the same
// predecessor and type) keeps its id and place; a link from no item or from the item itself,
// or one that repeats another, is left out.
void setOtherLinks(ProjectFile& file, std::string_view itemId, const std::vector<LinkSpec>& links,
                   bool firstKept);
// Removes the item and every link that touches it.
void removeTask(ProjectFile& file, std::string_view taskId);
void removeMilestone(ProjectFile& file, std::string_view milestoneId);
// Removes the phase, its tasks and every link that touches one of them.
void removePhase(ProjectFile& file, std::string_view phaseId);

}  // namespace bw
