/*
 * Checks form values against the document without changing either, and returns the message of the
 * first rule that fails. The task check runs through name, phase, dates, progress, wachttijd and
 * predecessor, then hands the remaining predecessors to the row check. Both use the same cycle
 * search over the links in the file.
 */
#include "document/validation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/messages.h"
#include "document/numbers.h"
#include "document/text.h"

namespace bw {
namespace {

Validation message(Msg key) { return std::string(msg(key)); }

// Ignores the link's type, so changing only the type of an existing link does not make it count as
// new.
bool linked(const ProjectFile& file, std::string_view fromId, std::string_view toId) {
  return !fromId.empty() &&
         std::any_of(file.dependencies.begin(), file.dependencies.end(), [&](const Dependency& d) {
           return d.fromTaskId == fromId && d.toTaskId == toId;
         });
}

}  // namespace

Validation checkDates(std::string_view start, std::string_view end) {
  const auto s = IsoDate::parse(start);
  const auto e = IsoDate::parse(end);
  if (!s || !e) return message(Msg::dateInvalid);
  // Equal dates pass, so a task may last a single day.
  if (*e < *s) return message(Msg::endBeforeStart);
  return std::nullopt;
}

bool isDateMessage(std::string_view text) {
  return text == msg(Msg::dateInvalid) || text == msg(Msg::endBeforeStart);
}

Validation validateProject(const ProjectForm& values) {
  if (trimWhiteSpace(values.name).empty()) return message(Msg::projectNameRequired);
  return checkDates(values.startDate, values.endDate);
}

// Turns the dates back into text so that both overloads apply the same rules.
Validation validateProject(const ProjectInfo& info) {
  return validateProject(ProjectForm{info.name, info.startDate.text(), info.endDate.text()});
}

Validation validateTask(const ProjectFile& file, const TaskForm& form) {
  if (trimWhiteSpace(form.name).empty()) return message(Msg::nameRequired);
  const bool phaseExists =
      !form.phaseId.empty() &&
      std::any_of(file.phases.begin(), file.phases.end(),
                  [&](const Phase& p) { return p.id == form.phaseId; });
  if (!phaseExists) return message(Msg::phaseRequired);
  if (auto m = checkDates(form.startDate, form.endDate)) return m;
  if (trimWhiteSpace(form.progress).empty()) return message(Msg::progressRange);
  const double progress = parseNumericText(form.progress);
  // The finite test is needed for NaN, which would pass both comparisons.
  if (!std::isfinite(progress) || progress < 0 || progress > 100) {
    return message(Msg::progressRange);
  }
  // A blank wachttijd is allowed; a filled one is checked even when no predecessor is chosen.
  if (!trimWhiteSpace(form.lag).empty() && !typedWholeNumber(form.lag, kMinLag, kMaxLag)) {
    return message(Msg::lagRange);
  }
  // Only a new link can close a ring: a ring that came in with a file is kept, and a form that
  // leaves its predecessor as it is saves.
  if (form.id && !linked(file, form.predecessorId, *form.id) &&
      createsCycle(file, *form.id, form.predecessorId)) {
    return message(Msg::cycle);
  }
  return validateLinkRows(file, form.id, form.links);
}

Validation validateLinkRows(const ProjectFile& file, const std::optional<std::string>& itemId,
                            const std::vector<LinkRow>& rows) {
  // All rows have their wachttijd checked before any cycle search, so a bad value in the last row
  // is reported ahead of a ring through the first. Rows without a predecessor are skipped.
  for (const LinkRow& row : rows) {
    if (row.fromId.empty() || trimWhiteSpace(row.lag).empty()) continue;
    if (!typedWholeNumber(row.lag, kMinLag, kMaxLag)) return message(Msg::lagRange);
  }
  // Every row links into the item, so a ring needs a way back from one of its predecessors.
  for (const LinkRow& row : rows) {
    // A new item has no id yet, so no link in the file can lead back from it.
    if (itemId && !linked(file, row.fromId, *itemId) && createsCycle(file, *itemId, row.fromId)) {
      return message(Msg::cycle);
    }
  }
  return std::nullopt;
}

Validation validateMilestone(std::string_view name, std::string_view date) {
  if (trimWhiteSpace(name).empty()) return message(Msg::nameRequired);
  if (!isValidIsoDate(date)) return message(Msg::dateInvalid);
  return std::nullopt;
}

// With links A to B and B to C in the file, asking for C before A goes from C back to B, then
// meets A and returns true.
bool createsCycle(const ProjectFile& file, std::string_view taskId, std::string_view predecessorId) {
  if (predecessorId.empty()) return false;
  // The search compares only predecessors it reaches, so a self-link needs its own test.
  if (predecessorId == taskId) return true;
  // A new link predecessor -> task closes a cycle when the task is already among the
  // predecessor's predecessors, along links of any type.
  std::unordered_multimap<std::string_view, std::string_view> predecessors;
  predecessors.reserve(file.dependencies.size());
  // Keyed by successor, so one lookup gives a task's direct predecessors. The views point into the
  // file's strings and last only for this call.
  for (const Dependency& d : file.dependencies) predecessors.emplace(d.toTaskId, d.fromTaskId);
  std::unordered_set<std::string_view> visited{predecessorId};
  std::vector<std::string_view> next{predecessorId};
  while (!next.empty()) {
    const std::string_view current = next.back();
    next.pop_back();
    const auto [first, last] = predecessors.equal_range(current);
    for (auto it = first; it != last; ++it) {
      if (it->second == taskId) return true;
      // Queues each id once; without this, a ring already in the file would keep the loop running
      // forever.
      if (visited.insert(it->second).second) next.push_back(it->second);
    }
  }
  return false;
}

}  // namespace bw
