#pragma once
// The task form, the milestone form and the project settings form. A form works on its own
// fields; nothing reaches the document before a valid submit, which is one undoable edit.

#include <QObject>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "host/host_services.h"

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace bw {

class ModalHost;

// A plain push button of style `btn` (plus the variant); Enter on it activates only it.
QPushButton* makeButton(const QString& text, const QString& variant, QWidget* parent);

// An empty actions row (`dialog-actions`), 8 between its buttons; `row` gets its layout.
QWidget* makeActionsRow(QHBoxLayout** row);

class EditorDialogs : public QObject {
  Q_OBJECT
 public:
  EditorDialogs(AppState& state, ModalHost& modal, host::HostServices& host);

  void openTaskDialog(std::optional<std::string> taskId, std::optional<std::string> phaseId);
  void openMilestoneDialog(std::optional<std::string> milestoneId);
  void openProjectSettings(const std::string& error = {});
  // The register of onwerkbare dagen of the plan's contract term.
  void openRegister();
  // "Weekrapport…": asks for the week (this week to start with); `chosen` gets it.
  void openWeekReport(std::function<void(IsoWeek)> chosen);

 private:
  QWidget* standardActions(std::function<void()> deleteAction, std::function<void()> saveAction);

  AppState& state_;
  ModalHost& modal_;
  host::HostServices& host_;
};

}  // namespace bw
