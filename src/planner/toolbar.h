#pragma once
// The toolbar: file commands, project settings, the add commands, the joined zoom group,
// "Vandaag", the export menu, "Afdrukken" and the save indicator. It wraps onto more lines when
// the window is narrow. Updated in place on every change, so the keyboard focus stays put.

#include <QFrame>
#include <QPushButton>
#include <functional>
#include <string>

#include "app/app_state.h"

class QLabel;

namespace bw {

// A button that tells assistive technology whether it is pressed (a zoom button) or whether
// its pop-up is expanded (the export menu).
class StateButton : public QPushButton {
  Q_OBJECT
 public:
  enum class Kind { pressed, expanded };
  StateButton(const QString& text, Kind kind, QWidget* parent);
  Kind kind() const { return kind_; }
  bool stateOn() const { return on_; }
  void setStateOn(bool on);

 private:
  Kind kind_;
  bool on_ = false;
};

// The text of the save indicator for the current state.
std::string saveStatusText(const AppState& state);

class Toolbar : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> newProject, open, save, saveAs, settings, addTask, addPhase, addMilestone,
        today, exportPdf, exportCsv, exportMspdi, weekReport, lookahead, print;
    std::function<void(ZoomLevel)> zoom;
    // Fills the menu of recent projects as it opens.
    std::function<void(QMenu*)> fillRecent;
  };

  Toolbar(AppState& state, QWidget* parent);
  void setActions(Actions actions) { actions_ = std::move(actions); }

  // After a full change: zoom marks, the save indicator, and the export menu closed.
  void rebuild();
  void refreshSaveStatus();

  bool menuOpen() const;
  void setMenuOpen(bool open);
  // The element with the style classes `menu` and `open` while the menu is open.
  QWidget* menu() const { return menu_; }
  QWidget* menuPopup() const { return popup_; }
  QLabel* saveIndicator() const { return saveStatus_; }
  // Keeps the pop-up under its button after the window changes size.
  void placePopup();

 private:
  QPushButton* button(const QString& text, const QString& tip, const QString& variant,
                      std::function<void()> Actions::*action);
  void separator();
  void addRecentMenu();
  void addZoomGroup();
  void addExportMenu(QWidget* parent);

  AppState& state_;
  Actions actions_;
  class FlowLayout* flow_;
  std::vector<StateButton*> zoomButtons_;
  QWidget* menu_ = nullptr;
  StateButton* exportButton_ = nullptr;
  QFrame* popup_ = nullptr;
  QLabel* saveStatus_ = nullptr;
};

// Sets the style classes and polishes the widget again.
void setStyleClass(QWidget* widget, const QString& classes);

}  // namespace bw
