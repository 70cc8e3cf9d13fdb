/*
 * Changes the links of a project in place, all of them held in one flat list, `dependencies`. A
 * task's first predecessor has no field of its own: it is the first finish-to-start link into the
 * task that comes from another task's record, so the order of the list carries meaning.
 * setPredecessor works on that link and setOtherLinks on the rest. Ids are copied before records
 * go, since the caller's view may point into one of them.
 */
#include "document/edits.h"

#include <algorithm>
#include <unordered_set>

namespace bw {
namespace {

bool isTask(const ProjectFile& file, std::string_view id) {
  for (const Task& t : file.tasks) {
    if (t.id == id) return true;
  }
  return false;
}

// The place of the task's first predecessor link, if it has one.
std::optional<std::size_t> firstPredecessorLink(const ProjectFile& file, std::string_view taskId) {
  std::size_t i = 0;
  for (const Dependency& d : file.dependencies) {
    // A link from a milestone or of another type is not taken as the first predecessor;
    // setOtherLinks handles those.
    if (d.toTaskId == taskId && d.type == LinkType::FS && isTask(file, d.fromTaskId)) return i;
    ++i;
  }
  return std::nullopt;
}

}  // namespace

std::string predecessorOf(const ProjectFile& file, std::string_view taskId) {
  const auto at = firstPredecessorLink(file, taskId);
  return at ? file.dependencies[*at].fromTaskId : std::string();
}

void setPredecessor(ProjectFile& file, std::string_view taskId, std::string_view predecessorId,
                    std::optional<int> lag) {
  const std::string task(taskId);  // taskId may point into a link that is about to go
  const std::string from(predecessorId);
  auto at = firstPredecessorLink(file, task);
  if (at && file.dependencies[*at].fromTaskId == from) {
    if (lag) file.dependencies.edit(*at).lag = *lag;
    return;
  }
  if (from.empty()) {
    // Only this link goes; a further finish-to-start link from a task would then be found as the
    // first.
    if (at) file.dependencies.erase(*at);
    return;
  }
  // A later finish-to-start link from it would repeat the first one.
  file.dependencies.eraseIf([&](const Dependency& d) {
    return d.toTaskId == task && d.fromTaskId == from && d.type == LinkType::FS;
  });
  // Positions may have moved: if the erased link stood at 0 and the first predecessor's at 1, that
  // one is now at 0.
  at = firstPredecessorLink(file, task);
  if (!at) {
    file.dependencies.push_back(Dependency{newId(), from, task, lag.value_or(0)});
    return;
  }
  // The first link changes in place, so that it stays the first.
  Dependency& d = file.dependencies.edit(*at);
  d.id = newId();
  // The type needs no change, as only finish-to-start links are found. Without a given lag the new
  // link starts at 0, whereas a kept predecessor keeps its lag.
  d.fromTaskId = from;
  d.lag = lag.value_or(0);
}

int predecessorLag(const ProjectFile& file, std::string_view taskId) {
  const auto at = firstPredecessorLink(file, taskId);
  return at ? file.dependencies[*at].lag : 0;
}

void setOtherLinks(ProjectFile& file, std::string_view itemId, const std::vector<LinkSpec>& links,
                   bool firstKept) {
  const std::string item(itemId);
  const auto first = firstKept ? firstPredecessorLink(file, item) : std::nullopt;
  // Without a first link this is the list's size, which no index in the loop below reaches.
  const std::size_t firstAt = first.value_or(file.dependencies.size());
  const std::string firstFrom = first ? file.dependencies[firstAt].fromTaskId : std::string();
  std::unordered_set<std::string_view> items;
  for (const Task& t : file.tasks) items.insert(t.id);
  for (const Milestone& m : file.milestones) items.insert(m.id);
  // What stays, by predecessor and type; the first of repeats counts.
  std::vector<const LinkSpec*> wanted;
  const auto same = [](const std::string& from, LinkType type) {
    return [&from, type](const auto* l) { return l->fromId == from && l->type == type; };
  };
  for (const LinkSpec& l : links) {
    if (l.fromId == item || !items.contains(l.fromId)) continue;
    if (first && l.fromId == firstFrom && l.type == LinkType::FS) continue;
    if (std::any_of(wanted.begin(), wanted.end(), same(l.fromId, l.type))) continue;
    wanted.push_back(&l);
  }
  std::vector<bool> present(wanted.size(), false);
  std::vector<std::size_t> gone;
  for (std::size_t i = 0; i < file.dependencies.size(); ++i) {
    const Dependency& d = file.dependencies[i];
    if (d.toTaskId != item || i == firstAt) continue;
    const auto it = std::find_if(wanted.begin(), wanted.end(), same(d.fromTaskId, d.type));
    const std::size_t k = static_cast<std::size_t>(it - wanted.begin());
    // Without a match k equals wanted.size(), so the end test must come before present[k] is read.
    // A second link with the same predecessor and type goes too.
    if (it == wanted.end() || present[k]) {
      gone.push_back(i);
      continue;
    }
    present[k] = true;
    if (d.lag != (*it)->lag) file.dependencies.edit(i).lag = (*it)->lag;
  }
  // From the back, so that the remaining positions stay right: with 1 and 3 to erase, taking 1
  // first would move 3 to 2.
  for (auto i = gone.rbegin(); i != gone.rend(); ++i) file.dependencies.erase(*i);
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (!present[k]) {
      file.dependencies.push_back(
          Dependency{newId(), wanted[k]->fromId, item, wanted[k]->lag, wanted[k]->type});
    }
  }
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
  file.dependencies.eraseIf(
      [&](const Dependency& d) { return d.fromTaskId == id || d.toTaskId == id; });
}

void removePhase(ProjectFile& file, std::string_view phaseId) {
  const std::string id(phaseId);
  // Copies, not views: the tasks that own these ids are erased before the links are checked.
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
