#pragma once
// Repair rules shared by the reader and the writer of project files.

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/messages.h"
#include "document/model.h"
#include "document/text.h"

namespace bw::repair {

// A phase or milestone keeps its name trimmed; an empty trimmed name drops the record.
inline std::string_view keptName(std::string_view name) { return trimWhiteSpace(name); }

// A plan keeps at most this many closing ranges (a firm has a handful a year); later ones are
// dropped. Their names are cut to kMaxClosingNameBytes, at a character's boundary: a day off
// names its ranges, and a text of megabytes repeated on every day of a year would take
// gigabytes.
inline constexpr std::size_t kMaxClosingRanges = 1000;
inline constexpr std::size_t kMaxClosingNameBytes = 200;

// A closing range keeps its name trimmed and cut to kMaxClosingNameBytes; without one it is
// called "Sluitingsdag".
inline std::string closingDaysName(std::string_view name) {
  const std::string_view kept =
      trimWhiteSpace(cutAtCharacter(trimWhiteSpace(name), kMaxClosingNameBytes));
  return std::string(kept.empty() ? msg(Msg::closingDayName) : kept);
}

// An end before its start is moved to the start.
inline IsoDate endNotBefore(IsoDate start, IsoDate end) { return end < start ? start : end; }

// Progress is a whole percentage from 0 to 100.
inline int progressInRange(int progress) { return std::clamp(progress, 0, 100); }

// A task whose phase is unknown moves to the first phase.
inline std::string_view knownPhaseOr(std::string_view phaseId,
                                     const std::unordered_set<std::string_view>& phaseIds,
                                     std::string_view firstPhaseId) {
  return phaseIds.contains(phaseId) ? phaseId : firstPhaseId;
}

// The phase a document gets when it has none.
inline Phase generalPhase() { return Phase{newId(), std::string(msg(Msg::generalPhase)), 1, false}; }

// Indexes of the links that survive: both ends name known tasks, the ends differ, and the
// successor has no earlier surviving link. A dropped link claims nothing.
template <typename Links>
std::vector<std::size_t> survivingLinks(const Links& links,
                                        const std::unordered_set<std::string_view>& taskIds) {
  std::vector<std::size_t> kept;
  kept.reserve(links.size());
  std::unordered_set<std::string_view> claimed;
  claimed.reserve(links.size());
  std::size_t i = 0;
  for (auto it = links.begin(); it != links.end(); ++it, ++i) {
    const Dependency& d = *it;
    if (d.fromTaskId.empty() || d.toTaskId.empty()) continue;
    if (!taskIds.contains(d.fromTaskId) || !taskIds.contains(d.toTaskId)) continue;
    if (d.fromTaskId == d.toTaskId) continue;
    if (!claimed.insert(d.toTaskId).second) continue;
    kept.push_back(i);
  }
  return kept;
}

// A link's ends and type, to find a second link with the same ones.
inline std::string linkKey(const Dependency& d) {
  std::string key;
  key.reserve(d.fromTaskId.size() + d.toTaskId.size() + 2);
  key += d.fromTaskId;
  key += '\0';
  key += d.toTaskId;
  key += static_cast<char>('0' + static_cast<int>(d.type));
  return key;
}
using LinkKeys = std::unordered_set<std::string>;

// Both ends name an item of the plan (a task or a milestone), and not the same one.
inline bool namesItems(const Dependency& d, const std::unordered_set<std::string_view>& taskIds,
                       const std::unordered_set<std::string_view>& milestoneIds) {
  const auto known = [&](const std::string& id) {
    return !id.empty() && (taskIds.contains(id) || milestoneIds.contains(id));
  };
  return d.fromTaskId != d.toTaskId && known(d.fromTaskId) && known(d.toTaskId);
}

// Where each link is written: the `dependencies` list holds, for each successor task, its first
// finish-to-start link from a task (read by that list's own rules); every other link that names
// two items and repeats no earlier link's ends and type goes into `links`; the rest are dropped.
struct WrittenLinks {
  std::vector<std::size_t> dependencies;
  std::vector<std::size_t> links;
};
template <typename Links>
WrittenLinks writtenLinks(const Links& links, const std::unordered_set<std::string_view>& taskIds,
                          const std::unordered_set<std::string_view>& milestoneIds) {
  WrittenLinks out;
  out.dependencies.reserve(links.size());
  std::unordered_set<std::string_view> claimed;
  claimed.reserve(links.size());
  std::vector<std::size_t> rest;
  std::size_t i = 0;
  for (auto it = links.begin(); it != links.end(); ++it, ++i) {
    const Dependency& d = *it;
    if (d.type == LinkType::FS && !d.fromTaskId.empty() && d.fromTaskId != d.toTaskId &&
        taskIds.contains(d.fromTaskId) && taskIds.contains(d.toTaskId) &&
        claimed.insert(d.toTaskId).second) {
      out.dependencies.push_back(i);
    } else {
      rest.push_back(i);
    }
  }
  if (rest.empty()) return out;
  LinkKeys seen;
  for (std::size_t k : out.dependencies) seen.insert(linkKey(links[k]));
  for (std::size_t k : rest) {
    const Dependency& d = links[k];
    if (namesItems(d, taskIds, milestoneIds) && seen.insert(linkKey(d)).second) {
      out.links.push_back(k);
    }
  }
  return out;
}

}  // namespace bw::repair
