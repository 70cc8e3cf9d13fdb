#pragma once
// The editing commands behind the toolbar's "Taak", "Fase", "Mijlpaal" and zoom buttons and the
// Delete key. They change the document only through applyEdit and leave the forms, the inline
// rename and the confirmation box to the screen, through EditorPort.

#include <functional>
#include <optional>
#include <string>

#include "app/app_state.h"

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
  // One level finer (-1) or coarser (+1), by the same rules as setZoom; nothing past the ends.
  void stepZoom(int direction);
  // Enter with a selection: the editor of the selected item.
  void openSelection();

 private:
  AppState& state_;
  EditorPort& editor_;
};

}  // namespace bw
