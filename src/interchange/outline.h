#pragma once
// What both readers make of a file: its tasks as an outline, flat and in file order, from
// which one builder makes the document by the mapping rules shared by both formats.

#include <optional>
#include <string>
#include <vector>

#include "interchange/interchange.h"

namespace bw::interchange {

struct OutlineLink {
  std::string predecessor;  // the predecessor's key
  LinkType type = LinkType::FS;
  int lag = 0;            // working days the successor waits (negative: a lead)
  bool lagUnfit = false;  // a lag this planner cannot keep (elapsed time, a percentage, too long)
};

struct OutlineTask {
  std::string key;  // unique within the file (UID, GanttProject id)
  int level = 1;    // 1 = top
  std::string name;
  std::optional<IsoDate> start, finish;  // finish inclusive
  bool milestone = false;
  int progress = 0;  // 0..100
  std::optional<TaskPriority> priority;
  std::string notes;
  std::vector<OutlineLink> predecessors;
  // Balkwerk's own fields, when the file came from Balkwerk.
  std::string id, linkId;
  std::optional<TaskStatus> status;
  std::optional<double> order;
  bool collapsed = false;
  // A top-level summary without tasks below: an empty phase (without it, a task).
  bool emptySummary = false;
  // Its dates in the file's baseline, when the file keeps one.
  std::optional<IsoDate> baselineStart, baselineFinish;
};

struct Outline {
  std::string name;  // the project's name, empty when the file has none
  std::string company, projectNumber, address, description;
  std::optional<IsoDate> start, finish;
  std::optional<PrintSettings> print;
  std::string logo;  // a data URL, checked by the project reader's rules
  std::optional<WorkCalendarSettings> calendar;  // Balkwerk's own, from our own files
  std::optional<std::string> contract;           // Balkwerk's contract term as its file text
  std::optional<IsoDate> statusDate;             // the peildatum
  bool hasBaseline = false;                      // the file keeps a baseline (its tasks' dates)
  std::string baselineTaken;                     // when Balkwerk took it, from our own files
  // The project's own end date when the plan runs past it (the file's finish is the plan's).
  std::optional<IsoDate> projectEnd;
  std::vector<OutlineTask> tasks;
  ImportReport report;
};

// The document by the mapping rules: top-level summary tasks are phases; the tasks under
// them, at any depth, are that phase's tasks in outline order, with the names of summary tasks
// in between as a prefix ("Ruwbouw / Fundering"; the nearest three levels, each name cut to 80
// bytes, "… / " before more); top-level tasks without a summary go to a
// phase named after the project; milestones (any level) are milestones; a task keeps one
// finish-to-start predecessor, the one that finishes first. The result went through the
// project reader, so it obeys every repair rule of a project file. No outline (the reader
// refused the text) gives the invalid-project message.
ImportResult buildDocument(std::optional<Outline> outline, std::string_view fallbackName);
// A format reader's result as a document; when there is none, the message says the file is not
// readable as `format`, for the reader's `refusal` (else as too large).
ImportResult importedDocument(std::optional<Outline> outline, std::string_view fallbackName,
                              std::string_view format, const std::string& refusal);

}  // namespace bw::interchange
