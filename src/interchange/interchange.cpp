/*
 * Picks an import format from a path's extension, passes the text to that format's reader, and
 * tallies what the plan could not hold. Readers report through add(), whose counts, names and
 * namesSeen share the NotFit value as index; lines() turns the tally into text.
 */
#include "interchange/interchange.h"

#include <cctype>

#include "document/text.h"
#include "interchange/readers.h"

namespace bw {

std::optional<ImportFormat> importFormatOfPath(std::string_view path) {
  const auto endsWith = [&](std::string_view ext) {
    if (path.size() < ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
      const char c = path[path.size() - ext.size() + i];
      // Only the path's side is lowered, so `ext` must be lower case; the cast keeps bytes above
      // 127 from reaching tolower as negative values, which is undefined.
      if (std::tolower(static_cast<unsigned char>(c)) != ext[i]) return false;
    }
    return true;
  };
  if (endsWith(".xml")) return ImportFormat::mspdi;
  if (endsWith(".gan")) return ImportFormat::ganttProject;
  return std::nullopt;
}

bool ImportReport::empty() const {
  for (long long c : counts) {
    if (c != 0) return false;
  }
  return true;
}

void ImportReport::add(NotFit kind, long long n, std::string_view name) {
  const auto k = static_cast<std::size_t>(kind);
  counts[k] += n;
  name = trimWhiteSpace(name);
  // A blank name still counts in `counts` but not in `namesSeen`, so the two can differ.
  if (name.empty()) return;
  ++namesSeen[k];
  // A name of megabytes is cut: the report is read, not searched.
  if (names[k].size() < kNamesShown) names[k].emplace_back(cutAtCharacter(name, 80));
}

std::vector<std::string> ImportReport::lines() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    std::string line = notFitLabel(static_cast<NotFit>(i), counts[i]);
    for (std::size_t n = 0; n < names[i].size(); ++n) line += (n == 0 ? " — " : ", ") + names[i][n];
    // With 14 named items, ten are kept and this gives 4; unnamed ones are left out of "meer".
    const long long more = namesSeen[i] - static_cast<long long>(names[i].size());
    if (more > 0) line += " en " + std::to_string(more) + " meer";
    out.push_back(std::move(line));
  }
  return out;
}

ImportResult importProject(std::string_view text, ImportFormat format,
                           std::string_view fallbackName, ReadProgress* progress) {
  if (progress) progress->total.store(text.size());
  // Any value other than mspdi goes to the GanttProject reader, so a new format needs its own
  // branch here.
  return format == ImportFormat::mspdi ? interchange::readMspdi(text, fallbackName, progress)
                                       : interchange::readGanttProject(text, fallbackName, progress);
}

std::string writeMspdi(const ProjectFile& file) {
  return interchange::mspdiText(file);
}

}  // namespace bw
