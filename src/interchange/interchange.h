#pragma once
// Plans from and to other planners: MS Project XML (MSPDI) in both directions, GanttProject
// (.gan) in. An import makes a new document by the same repair rules as a project file, and
// reports what it held that a Balkwerk plan cannot (never dropped silently).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/messages.h"
#include "document/file_format.h"
#include "document/model.h"

namespace bw {

enum class ImportFormat { mspdi, ganttProject };

// By the file's extension (.xml, .gan, any case); none for anything else.
std::optional<ImportFormat> importFormatOfPath(std::string_view path);

struct ImportReport {
  // Of each kind, the names of the first ten things it concerns (a task, a resource, a field).
  static constexpr std::size_t kNamesShown = 10;
  std::array<long long, kNotFitKinds> counts{};
  std::array<std::vector<std::string>, kNotFitKinds> names;
  std::array<long long, kNotFitKinds> namesSeen{};
  // Counts `n` of the kind; `name`, when given, names what it concerns.
  void add(NotFit kind, long long n = 1, std::string_view name = {});
  long long count(NotFit kind) const { return counts[static_cast<std::size_t>(kind)]; }
  bool empty() const;
  // One Dutch line per kind that occurred, in the order of NotFit, with the names:
  // "Resources (niet overgenomen): 12 — Piet, Jan, … en 2 meer".
  std::vector<std::string> lines() const;
};

struct ImportResult {
  std::optional<ProjectFile> file;
  std::string error;  // the invalid-project message when there is no file
  ImportReport report;
  bool ok() const { return file.has_value(); }
};

// Reads the text as the format's document. `fallbackName` names the project when the file
// gives no name (the file's base name). Never throws; a text that is not such a document, or
// that exceeds the reader's bounds, gets the invalid-project message.
// A watched read publishes how far it got and stops between records when asked (then it has
// the invalid-project message, and the caller knows it stopped it).
ImportResult importProject(std::string_view text, ImportFormat format,
                           std::string_view fallbackName, ReadProgress* progress = nullptr);

// The document as an MSPDI file: a project summary task, phases as summary tasks with their
// tasks, milestones, finish-to-start links, progress, notes and a standard calendar (Monday to
// Friday, 8:00–12:00 and 13:00–17:00). What MSPDI has no field for (ids, status, order, a
// folded phase, the print settings) travels in extended attributes, so that the file imports
// back into the same document.
std::string writeMspdi(const ProjectFile& file);

}  // namespace bw
