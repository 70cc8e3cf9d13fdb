#pragma once
// The one window: the application area (toolbar, project header, chart) and the layers above
// it (modal overlay, toast, drag tip). Closing asks the registered close handler first.

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/app_state.h"
#include "desktop/window_place.h"
#include "document/calendar.h"
#include "host/host_services.h"

namespace bw {

class ChartView;
class FocusRing;
class ModalHost;
class Toolbar;

inline constexpr int toastDuration = 4200;  // ms
inline constexpr int kToastMaxWidth = 360;  // px, inner space included

class Toast : public QLabel {
 public:
  explicit Toast(QWidget* parent);
  void show(const QString& text);
  void place();  // 16 pixels from the window's right and bottom edges
  // How long a message stays, in milliseconds (tests shorten it).
  int duration = toastDuration;

 private:
  QTimer hideTimer_;
};

// What the header says of the plan at its peildatum, and the state of its "Voortgang" menu.
struct ProgressFacts {
  IsoDate statusDate;  // the peildatum shown in its field
  std::string line;    // "Voorspelde einddatum … · 1 taak achter"; empty: none
  bool late = false;   // the voorspelling ends after the plan
  bool hasBaseline = false;
  bool showBaseline = true;
  bool lookaheadOnly = false;
};

class ProjectHeader : public QWidget {
 public:
  explicit ProjectHeader(QWidget* parent);
  // Empties the region and fills it anew from the project, with the count of links whose
  // successor starts too early and the critical path's toggle (kept, with its focus).
  // With a contract term, its line ("Termijn 60 wwd · … · uiterlijk vr 28-05-2027"), red when
  // the plan ends late.
  // When the plan runs past the project's end date, `pastPeriod` says so ("3 taken lopen door
  // tot …"), under the project's name with the button "Projectperiode aanpassen".
  void build(const ProjectInfo& project, std::size_t conflicts = 0, bool showCritical = false,
             const std::string& termLine = {}, bool termLate = false,
             const ProgressFacts& progress = {}, const std::string& pastPeriod = {},
             const std::string& planEnd = {});
  // "Kritiek pad tonen" pressed.
  std::function<void()> onCriticalPath;
  // "Onwerkbare dagen" pressed (shown beside the term's line).
  std::function<void()> onRegister;
  // "Projectperiode aanpassen" pressed (shown with the line that the plan runs past its end).
  std::function<void()> onFitPeriod;
  // A peildatum entered in its field (Enter, leaving the field, or picked from its calendar).
  std::function<void(IsoDate)> onStatusDate;
  // What was typed there is no date: the field shows the peildatum again.
  std::function<void()> onStatusDateInvalid;
  // The "Voortgang" menu's commands.
  std::function<void()> onStatusDateToday, onTakeBaseline, onClearBaseline, onToggleBaseline,
      onShiftForecast, onToggleLookahead, onRecalculate;
  std::function<void()> onProgressMenu;  // opens or closes the menu under its button
  void setProgressOpen(bool open);
  QWidget* progressPopup() const { return progressPopup_; }
  class DateField* statusDateField() const {
    return statusDate_;
  }
  QPushButton* progressButton() const { return progress_; }

 private:
  void commitStatusDate();
  bool eventFilter(QObject* watched, QEvent* event) override;

  class StateButton* critical_;
  QPushButton* register_;
  QWidget* statusBox_;
  class DateField* statusDate_;
  QPushButton* progress_;
  class QFrame* progressPopup_;
  QPushButton* clearBaseline_;
  class StateButton* showBaseline_;
  class StateButton* lookahead_;
  // The logo is drawn once per stored logo, not on every rebuild.
  SharedText logoSource_;
  QPixmap logoPixmap_;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(AppState& state, QWidget* parent = nullptr);

  ChartView* chart() const { return chart_; }
  ProjectHeader* projectHeader() const { return header_; }
  Toolbar* toolbar() const { return toolbar_; }
  QWidget* modalRoot() const { return modalRoot_; }
  ModalHost* modal() const { return modal_; }
  Toast* toast() const { return toast_; }
  QLabel* dragTip() const { return dragTip_; }

  void showToast(const std::string& text);
  void setCloseHandler(host::CloseHandler handler) { closeHandler_ = std::move(handler); }
  // Closes the window for good (completes a close request).
  void destroyWindow();
  // Where it was left (`remembered`, when its screen is still there), else centred on the
  // primary screen at 1440 x 900, never larger than the screen's available area; then shown
  // (maximised when it was).
  void placeInitially(const std::optional<WindowPlace>& remembered = std::nullopt);
  void showPlaced();
  // Where it is now, to be remembered for the next start.
  WindowPlace currentPlace() const;
  // After a failure that escaped start-up: the window shows only this text.
  void showStartupFailure(const QString& message);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // While a dialog is open, Tab and Shift+Tab stay inside it.
  bool focusNextPrevChild(bool next) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  AppState& state_;
  QWidget* app_;
  Toolbar* toolbar_;
  ProjectHeader* header_;
  ChartView* chart_;
  QWidget* modalRoot_;
  ModalHost* modal_;
  FocusRing* focusRing_;
  Toast* toast_;
  QLabel* dragTip_;
  QWidget* printRoot_;
  host::CloseHandler closeHandler_;
  bool closing_ = false;      // a close request is being handled
  bool openMaximised_ = false;

  bool mayClose_ = false;     // the handler let the window go
};

// "Balkwerk — {name}{mark}": the unsaved mark " •" while unsaved or after a failed save.
std::string windowTitleFor(const AppState& state);

}  // namespace bw
