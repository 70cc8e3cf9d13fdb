#pragma once
// The program put together: state, host, persistence, window, and the start-up sequence that
// restores the last project and keeps the window in step with every change.

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <memory>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/persistence.h"
#include "app/ports.h"
#include "host/desktop_file_services.h"
#include "planner/main_window.h"

class QMenu;

namespace bw {

// The desktop host: the file operations of the desktop file services plus the window's dialogs,
// title and close request.
class DesktopHost : public host::DesktopFileServices {
 public:
  void attach(MainWindow* window) { window_ = window; }
  // The open project's file, where the file dialogs start.
  std::function<std::optional<std::string>()> currentFile;
  void openFileDialog(host::OpenDialogOptions options,
                      host::Callback<std::optional<std::string>> done) override;
  void saveFileDialog(host::SaveDialogOptions options,
                      host::Callback<std::optional<std::string>> done) override;
  void chooseImageFile(host::OpenDialogOptions options, std::size_t maxBytes,
                       host::Callback<std::optional<host::ChosenImage>> done) override;
  void setWindowTitle(std::string title, host::Callback<host::Done> done) override;
  void registerCloseHandler(host::CloseHandler handler) override;
  void destroyWindow() override;

 private:
  // Where a file dialog starts, with `name` (a bare file name, or empty) in it.
  QString startPath(const std::string& name) const;
  // The dialog gave `path`: its folder is the last one used.
  void remember(const QString& path);

  MainWindow* window_ = nullptr;
  std::string lastFolder_;
};

// Where a file dialog starts: the open project's folder, else the last folder used, else the
// home folder (never the folder the program was started in); a default name that is a bare
// file name goes into that folder, a full path is kept.
std::string dialogStartPath(const std::optional<std::string>& currentFile,
                            const std::string& lastFolder, const std::string& home,
                            const std::string& defaultName);

class ChartModel;
class EditorDialogs;
class ExportDialog;
class Exports;
class InputRules;

// The screen as the persistence commands see it.
class WidgetUi : public UiPort {
 public:
  explicit WidgetUi(MainWindow& window) : window_(window) {}
  // The forms, once they exist (the project settings form shows a refused save's message).
  void setDialogs(EditorDialogs* dialogs) { dialogs_ = dialogs; }
  void showToast(const std::string& text) override { window_.showToast(text); }
  void confirm(const std::string& question, std::function<void(bool)> answer) override;
  void openProjectSettings(const std::string& message) override;
  bool isDialogOpen() override;
  void closeDialog() override;
  void releaseFocus() override;
  void askOutsideChange(std::function<void(OutsideChange)> answer) override;
  void showReadProgress(int percent, std::function<void()> cancel) override;
  void hideReadProgress() override;
  void showImportReport(const std::vector<std::string>& notFitted) override;

 private:
  MainWindow& window_;
  EditorDialogs* dialogs_ = nullptr;
  QPointer<QProgressDialog> readBox_;
  std::function<void()> readCancel_;
};

// The screen as the editing commands see it.
class WindowEditor : public EditorPort {
 public:
  WindowEditor(MainWindow& window, EditorDialogs& dialogs) : window_(window), dialogs_(dialogs) {}
  void openTaskDialog(std::optional<std::string> taskId,
                      std::optional<std::string> phaseId) override;
  void openMilestoneDialog(std::optional<std::string> milestoneId) override;
  void startPhaseRename(const std::string& phaseId) override;
  void confirmDelete(const std::string& question, std::function<void(bool)> answer) override;
  bool isDialogOpen() override;
  std::optional<IsoDate> leftEdgeDate() override;

 private:
  MainWindow& window_;
  EditorDialogs& dialogs_;
};

class Application {
 public:
  // `host` and `ui` may be replaced (tests); by default the desktop ones are made.
  Application(std::unique_ptr<host::HostServices> host = nullptr,
              std::unique_ptr<UiPort> ui = nullptr);
  ~Application();

  // The start-up sequence: hooks, listener, restore, load, restore toast, close handler.
  // `ready` runs when the restored document is on screen.
  // With `file`, that file is opened instead of the last project (a file given on the command
  // line); when it cannot be opened its message shows and the last project comes back.
  void start(std::function<void()> ready = {}, std::optional<std::string> file = std::nullopt);
  // A later start's request, handed over by it: the window comes to the front and, with a
  // path, that file is opened by the rules of Open. Until start-up has put the restored project
  // on screen, and while a modal operation runs (a system dialog, a question, printing or a PDF
  // export), the file waits; a newer hand-over replaces one still waiting.
  void handleRequest(const std::string& path);
  // True while something modal runs that a loaded document must not pull away from under it.
  bool modalOperationRunning() const;

  // Writes pending work like a close request, then calls `done` (also when the write failed:
  // the program is ending and cannot keep its window). When that write failed, the work goes to
  // an emergency copy "herstel-….bwproj" in the first folder that takes it (the data folder,
  // home, the temporary folder), the session record points at it and exitCode() becomes 1.
  // Used for the termination signals and the session manager's save request.
  void endSession(std::function<void()> done);
  // Ends the session, then the window and the event loop.
  void endSessionAndQuit();
  int exitCode() const { return exitCode_; }

  AppState& state() { return state_; }
  MainWindow& window() { return *window_; }
  Persistence& persistence() { return *persistence_; }
  host::HostServices& host() { return *host_; }
  EditingCommands& commands() { return *commands_; }
  EditorDialogs& dialogs() { return *dialogs_; }
  Exports& exports() { return *exports_; }
  ExportDialog& exportDialog() { return *exportDialog_; }

 private:
  // The toolbar's menu of recent projects: each opens its plan, a missing one leaves the list.
  void fillRecentMenu(QMenu* menu);
  void onChange(ChangeKind kind);
  // What of the plan lies after the project's end date, read off the chart's phase spans when
  // it can be.
  std::optional<PastPeriod> pastPeriodOf(const ChartModel* model) const;
  void finishStart(RestoredProject restored);
  void startupFailed(const std::string& message);
  void wireProgress();
  ProgressFacts progressFacts(const ChartModel* model);
  void wireToolbar();
  void installInputRules();
  // Ctrl+S: the focused field applies its change first; an open form must submit.
  void saveShortcut(bool saveAs);
  void recalculate();
  void openHeldFile();
  void writeRecoveryCopy(std::function<void()> then);

  AppState state_;
  std::unique_ptr<host::HostServices> host_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<UiPort> ui_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Persistence> persistence_;
  std::unique_ptr<EditorDialogs> dialogs_;
  std::unique_ptr<WindowEditor> editor_;
  Exports* exports_ = nullptr;             // owned by the window
  ExportDialog* exportDialog_ = nullptr;   // owned by the modal host
  std::unique_ptr<EditingCommands> commands_;
  std::unique_ptr<class TerminationSignals> signals_;
  bool ending_ = false;
  std::optional<std::string> heldFile_;  // a handed-over file waiting for a modal operation
  bool heldWaiting_ = false;
  bool started_ = false;  // the restored project is on screen
  bool signalBeforeStart_ = false;  // an end from outside came before that
  bool startFailed_ = false;
  int exitCode_ = 0;
  // The document the views were last built for: a dialog that edits the document never stays
  // open on one that was replaced (a reload, an open).
  int shownGeneration_ = -1;
  // What of the plan lay past the project's end when the views were last built.
  std::optional<PastPeriod> shownPast_;
};

// The system confirmation box with the Dutch buttons "OK" and "Annuleren".
bool askOkCancel(QWidget* parent, const std::string& question);

// The program icon in the sizes 16 to 256, drawn from the built-in picture.
QIcon programIcon();
// The built-in style sheet.
QString styleSheet();
// Qt's Dutch texts for its own dialogs and buttons, whatever the system's language.
void installDutchTranslations(QCoreApplication& app);

}  // namespace bw
