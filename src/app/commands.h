#pragma once
// Every change of the document, each one named operation: the toolbar's "Taak", "Fase",
// "Mijlpaal" and zoom buttons and the Delete key (EditingCommands, which leave the forms, the
// inline rename and the confirmation box to the screen through EditorPort), and what the forms,
// the chart and the export dialog do with what the user entered (the free functions below).
// They change the document only through applyEdit; the widgets collect input and call them.

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "app/app_state.h"
#include "document/validation.h"
#include "planning/forecast.h"
#include "timeline/geometry.h"

namespace bw {

// What the commands need from the screen.
class EditorPort {
 public:
  virtual ~EditorPort() = default;
  virtual void openTaskDialog(std::optional<std::string> taskId,
                              std::optional<std::string> phaseId) = 0;
  virtual void openMilestoneDialog(std::optional<std::string> milestoneId) = 0;
  virtual void startPhaseRename(const std::string& phaseId) = 0;
  // The system confirmation box with OK and Cancel.
  virtual void confirmDelete(const std::string& question, std::function<void(bool ok)> answer) = 0;
  virtual bool isDialogOpen() = 0;
  // The date at the left edge of the visible chart, or none before the first render.
  virtual std::optional<IsoDate> leftEdgeDate() = 0;
};

class EditingCommands {
 public:
  EditingCommands(AppState& state, EditorPort& editor) : state_(state), editor_(editor) {}

  // A selected phase, the phase of a selected task, else the first phase in display order.
  std::optional<std::string> targetPhaseId() const;
  void addTask();
  void addPhase();
  void addMilestone();
  void deleteSelection();
  void setZoom(ZoomLevel level);
  // The critical path shown or hidden.
  void toggleCriticalPath();
  // One level finer (-1) or coarser (+1), by the same rules as setZoom; nothing past the ends.
  void stepZoom(int direction);
  // Enter with a selection: the editor of the selected item.
  void openSelection();

 private:
  AppState& state_;
  EditorPort& editor_;
};

// ---- the forms ----

// Saves the task form: refused with the form's message when a value is wrong; else the task
// changes (or, new, is added with the next order number of its phase), its links are set (the
// "Voorganger" and the list's), and it becomes the selection.
Validation saveTaskForm(AppState& state, const TaskForm& values);

// The milestone form's values as typed.
struct MilestoneForm {
  std::optional<std::string> id;  // none for a new milestone
  std::string name;
  std::string date;
  std::string notes;
  std::vector<LinkRow> links;  // its predecessors
};
// Saves the milestone form: refused with its message, else changed or added and selected.
Validation saveMilestoneForm(AppState& state, const MilestoneForm& values);

// The project settings form's values as typed, with the logo as the form holds it.
struct ProjectSettingsForm {
  std::string name;
  std::string company;
  std::string projectNumber;
  std::string address;
  std::string description;
  std::string startDate;
  std::string endDate;
  SharedText logo;
  // The working calendar: the choices by their stored texts, the lists as typed.
  std::string region = "geen";
  std::string liberationDay = "lustrum";
  bool goodFriday = false;
  bool fridayAfterAscension = false;
  bool durationInWorkingDays = false;
  bool successorsFollow = false;
  std::string bouwvak;
  std::string closingDays;
  // The contract term: kept or not; dates as IsoDate texts, numbers as typed, the kind by its
  // stored text. The register is kept as the document holds it.
  bool contractKept = false;
  std::string contractStart;
  std::string contractKind = "workingDays";
  std::string contractValue;
  std::string contractDate;
  std::string contractExtension = "0";
  std::string contractPenalty = "60";
  std::string contractClient;
  std::string contractReference;
};
// The settings form's calendar fields as the document holds them.
void fillCalendarFields(ProjectSettingsForm& form, const WorkCalendarSettings& calendar);
// The settings form's contract fields: the document's contract, or for a plan without one the
// defaults with the project's start as the aanvangsdatum.
void fillContractFields(ProjectSettingsForm& form, const ProjectInfo& project);
// The contract the fields describe, or the form's message; none when it is not kept.
std::variant<std::optional<ContractTerm>, std::string> contractFromForm(
    const ProjectSettingsForm& values, const ProjectInfo& current);
// Saves the project settings: refused with the form's message (a list line that cannot be read
// names its line), else the texts are trimmed and kept; new project dates make the next render
// scroll to the opening.
Validation saveProjectSettings(AppState& state, const ProjectSettingsForm& values);

// One day of the register as its row is typed: the date as an IsoDate text, the choices by
// their stored texts, the hours as typed (empty: not recorded).
struct RegisterEntryForm {
  std::string date;
  std::string part = "whole";
  std::string cause = "other";
  std::string hours;
  std::string status = "reported";
  std::string remark;
};
RegisterEntryForm registerEntryForm(const UnworkableDay& entry);
// Saves a register row: `original` is the day as the form was filled from it (none for a new
// day) and is found again by its values; a day no longer there is refused with a message, as is
// a value that breaks a rule (hours below what the part needs: 5 for a whole day, 2 for a half);
// else one undo step, the register staying in date order. Returns the row's index after the save
// through `savedIndex` when given.
Validation saveRegisterEntry(AppState& state, const std::optional<UnworkableDay>& original,
                             const RegisterEntryForm& values, std::size_t* savedIndex = nullptr);
// Sets the project's end date to the plan's last day when the plan runs past it: one undo step;
// nothing when everything lies within the period.
void fitProjectPeriod(AppState& state);
// Removes a register day, found by its values, one undo step; false (and nothing) for a day that
// is not there.
bool deleteRegisterEntry(AppState& state, const UnworkableDay& entry);

// The forms' "Verwijderen": without a question, as the form itself was the deliberate step.
void deleteTask(AppState& state, const std::string& taskId);
void deleteMilestone(AppState& state, const std::string& milestoneId);

// ---- the peildatum and the basisplanning ----
// The plan's peildatum (none: today), one undo step when it changes.
void setStatusDate(AppState& state, std::optional<IsoDate> date);
// A basisplanning of the plan as it stands now, in place of any earlier one; one undo step.
void takeBaselineNow(AppState& state);
// Removes the basisplanning, one undo step; nothing without one.
void clearBaseline(AppState& state);
// The voorspelling at the plan's peildatum.
Forecast currentForecast(AppState& state);
// Doorschuiven: the tasks to their voorspelling, one undo step; returns how many moved (none:
// no step).
std::size_t shiftToForecast(AppState& state);
// "Planning doorrekenen": what has not started moves to the earliest day its links allow, one
// undo step (none when nothing moves, or when a date would pass 31-12-9999). Returns what the
// status line says.
std::string recalculatePlanNow(AppState& state);
// The document the chart shows: the plan, or with "Alleen vooruitblik" only the vooruitblik's
// tasks (with the links between them and the milestones in its weeks).
ProjectFile lookaheadDocument(const ProjectFile& file, IsoDate statusDate,
                              int weeks = kDefaultLookaheadWeeks);

// ---- the chart ----

// The chevron of a phase: folds or unfolds it (the selection stays); nothing for a phase that
// is gone.
void toggleCollapsed(AppState& state, const std::string& phaseId);
// The inline rename: the trimmed name, when it is not empty, differs and the phase is there.
// False when nothing changed.
bool renamePhase(AppState& state, const std::string& phaseId, const std::string& name);
// A click or a key moves the selection (no document change, no undo step).
void select(AppState& state, std::optional<Selection> selection);

// ---- the export dialog ----

// Keeps the dialog's print settings with the document when they differ.
void savePrintSettings(AppState& state, const PrintSettings& settings);
// Before printing or exporting from the dialog: refused with the project's message when the
// project is not valid (nothing kept), else the settings are kept as savePrintSettings does.
Validation commitExportSettings(AppState& state, const PrintSettings& settings);

// ---- the drag ----

// A dragged item's new dates: a task's span, or a milestone's date (in start and end).
struct ItemDates {
  SelectionKind kind = SelectionKind::task;
  std::string id;
  IsoDate start, end;
  // Where the item was last seen in its list: looked at first, so that a large plan is not
  // searched (a wrong place only costs the search).
  std::optional<std::size_t> place;
  friend bool operator==(const ItemDates&, const ItemDates&) = default;
};
// Stores the dates of a drag as one undo step (also when they equal the stored ones: the drag
// changed them on the way). False, and nothing stored, when the item is gone, or when the push
// it asks for would run past 31-12-9999 (`note` then says so). `made`, when
// given, is the document these dates make of the current one (the drag's preview): it is taken
// as it is, so that what the chart shows already is the document.
// When the plan lets successors follow and a task now ends later, its successors are pushed
// forward in the same step (a cycle stops that; `note`, when given, gets its message).
bool setItemDates(AppState& state, const ItemDates& dates, ProjectFile* made = nullptr,
                  std::string* note = nullptr);

}  // namespace bw
