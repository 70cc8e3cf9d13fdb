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

}  // namespace bw::repair
