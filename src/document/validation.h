#pragma once
// Rules that decide whether form values may enter the document. Validators return one Dutch
// message or nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/model.h"

namespace bw {

// A row of a form's "Voorgangers" list as typed: the predecessor's id (empty: none chosen), the
// link's type and its wachttijd.
struct LinkRow {
  std::string fromId;
  LinkType type = LinkType::FS;
  std::string lag;  // working days; empty for 0
};

// The task form's values as typed.
struct TaskForm {
  std::optional<std::string> id;  // none for a new task
  std::string name;
  std::string phaseId;
  std::string startDate;
  std::string endDate;
  TaskStatus status = TaskStatus::not_started;
  TaskPriority priority = TaskPriority::normal;
  std::string progress;
  std::string notes;
  std::string predecessorId;  // empty for none
  std::string lag;            // working days; empty for none
  std::vector<LinkRow> links;  // the other predecessors
};

// The project form's values (text fields already trimmed; dates as typed).
struct ProjectForm {
  std::string name;
  std::string startDate;
  std::string endDate;
};

using Validation = std::optional<std::string>;

// A start and an end as the forms check them: both valid dates, the end not before the start.
Validation checkDates(std::string_view start, std::string_view end);
// True for the messages checkDates gives.
bool isDateMessage(std::string_view text);
Validation validateProject(const ProjectForm& values);
Validation validateProject(const ProjectInfo& info);
Validation validateTask(const ProjectFile& file, const TaskForm& form);
Validation validateMilestone(std::string_view name, std::string_view date);
// The rows of an item's "Voorgangers" list: each wachttijd a whole number of working days in
// range, and no new link that closes a cycle (`itemId` none for a new item).
Validation validateLinkRows(const ProjectFile& file, const std::optional<std::string>& itemId,
                            const std::vector<LinkRow>& rows);

// Whether linking `predecessorId` before `taskId` would close a cycle.
bool createsCycle(const ProjectFile& file, std::string_view taskId, std::string_view predecessorId);

}  // namespace bw
