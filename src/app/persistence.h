#pragma once
// Keeping the user's work on disk: Save, Save as, Open, New, the autosave 800 ms after the last
// change (to the document's own file, or to the autosave copy while it has none), the session
// record of the last written document, restoring it at start-up, and writing pending work when
// the window closes. Everything runs on the GUI thread; the waiting points are the host's
// answers, the dialogs, the confirmation box and one zero-delay pause.

#include <deque>
#include <map>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/file_names.h"
#include "app/ports.h"
#include "document/file_format.h"
#include "host/host_services.h"
#include "interchange/interchange.h"

namespace bw {

inline constexpr int autosaveDelay = 800;  // ms

// What start-up loads.
struct RestoredProject {
  ProjectFile file;
  std::optional<std::string> filePath;
  bool touched = false;
  SaveStatus saveStatus = SaveStatus::unsaved;
};

// A project opened or saved lately, and whether its file was there when last looked at.
struct RecentProject {
  std::string path;
  bool missing = false;
  friend bool operator==(const RecentProject&, const RecentProject&) = default;
};
inline constexpr std::size_t kRecentProjects = 8;

class Persistence {
 public:
  using Outcome = std::function<void(bool)>;

  Persistence(AppState& state, host::HostServices& host, UiPort& ui, Scheduler& scheduler);
  // Takes its hooks out of the state and cancels its timer: nothing calls into a destroyed
  // persistence.
  ~Persistence();
  Persistence(const Persistence&) = delete;
  Persistence& operator=(const Persistence&) = delete;

  // Installs scheduleAutosave as the change hook and resetAutosave as the load hook.
  void installHooks();

  void scheduleAutosave();
  void resetAutosave();

  // Chains one save behind the previous ones; `done` gets this save's own outcome.
  void queueSave(bool force, Outcome done = {});
  void saveCommand(bool saveAs, std::function<void()> done = {});
  void saveProject(bool saveAs, Outcome done = {});
  void openCommand(std::function<void()> done = {});
  // Open without the dialog: a file given to the program (a second start, the file manager),
  // by the same rules as Open, the confirm-leave question included.
  void openPath(const std::string& path, std::function<void()> done = {});
  // Start-up with a file given on the command line: that file instead of the last project. A
  // file that cannot be read or is not a project leaves its message and falls back to the
  // restore of the last project.
  void restoreWithFile(const std::string& path, std::function<void(RestoredProject)> done);
  void newCommand(std::function<void()> done = {});
  void mayDiscardDocument(Outcome done);
  void commitFocusedField(std::function<void()> then);

  void restoreLastProject(std::function<void(RestoredProject)> done);
  // Where a recovery copy may be written, in order: the data folder, home, the temporary folder.
  static std::vector<std::string> recoveryFolders(const std::string& dataFolder);
  std::string takeRestoreMessage();

  // The last eight projects opened or saved, newest first, kept in the data folder
  // ("recent.json"). loadRecent reads the list, adds `current` (the project on screen) and
  // looks which files are still there; `done` then has the list.
  const std::vector<RecentProject>& recentProjects() const { return recent_; }
  void loadRecent(std::optional<std::string> current, std::function<void()> done = {});
  // Takes a project out of the list; an empty path empties it.
  void forgetRecent(const std::string& path);
  // The restored project is on screen: the next start need not be wary of it. A start that
  // read a project's file and never got this far (a plan that hangs or ends the program) leaves
  // its mark, and the next start opens an empty project and says where the file still is,
  // instead of hanging again.
  void restoredProjectShown();
  // The close request: vetoes the close when pending work cannot be written.
  void closeRequestHandler(host::PreventClose preventClose, std::function<void()> finished);

  // For tests and the start-up sequence.
  bool autosavePending() const { return autosaveTimer_ != 0; }
  bool saveRunning() const { return saveRunning_; }

  // Project texts of this size or more are parsed on a worker thread: the window keeps
  // answering, and after `readProgressDelay` the read shows its progress.
  std::size_t backgroundParseBytes = std::size_t{1} << 20;
  static constexpr int readProgressDelay = 300;  // ms
  // Documents of this many records or more are written out on a worker thread.
  std::size_t backgroundSaveRecords = 2000;

 private:
  struct QueuedSave {
    bool force;
    Outcome done;
  };
  void startNextSave();
  void performSave(bool force, Outcome done);
  // The rest of a save once its text is made: the outside-change check, the write, the stamp
  // and the session record.
  void writeSaved(std::shared_ptr<std::string> text, int generation, int changes,
                  std::optional<std::string> path, Outcome done);
  void cancelAutosave();
  void ensurePaths(std::function<void(std::optional<std::string> error)> then);
  void recordSession(std::optional<std::string> path, bool useAutosave, Outcome done);
  void writeSessionRecord(std::optional<std::string> path, bool useAutosave,
                          std::function<void(std::optional<std::string> error)> done);
  // The data folder's note of the project file a start is opening ("opening"); empty when
  // none is being opened.
  std::string openingMarkerPath() const;
  // Notes the file before it is read at start-up, then goes on.
  void markOpening(const std::string& path, std::function<void()> then);
  // The rest of the restore: the project the session record names, else the autosave copy.
  void restoreFromSession(
      std::function<void(RestoredProject)> done, std::function<void()> fallback,
      std::function<void(const std::string&, std::optional<Msg>)> giveUp);
  // Writes the document's text to a named recovery copy in the data folder, one per document
  // ("herstel-20261215-143000.bwproj"); gives its path, or none when it could not be written.
  void keepRecoveryCopy(std::shared_ptr<const std::string> text,
                        std::function<void(std::optional<std::string>)> done);
  // The newest recovery copy in any of the recovery folders that is newer than the session
  // record (so the record does not know of it), if any.
  void newestRecoveryCopy(std::function<void(std::optional<std::string>)> done);
  void readSessionRecord(
      std::function<void(std::optional<SessionRecord>, std::optional<std::string> error)> done);
  void readTextIfExists(
      const std::string& path,
      std::function<void(std::optional<std::string> text, std::optional<std::string> error)> done);
  void askSavePath(const std::string& defaultName,
                   std::function<void(std::optional<std::string>)> done);
  using Chosen = std::function<void(std::optional<std::pair<std::string, std::string>> chosen,
                                    std::optional<std::string> error)>;
  void chooseProjectToOpen(Chosen done);
  void readProjectAt(const std::string& path, Chosen done);
  void openWith(std::function<void(Chosen)> choose, std::function<void()> done);
  void confirmLeave(Outcome done);
  // Reads a project's file and remembers its stamp from just before the read.
  void readStamped(const std::string& path, host::Callback<std::string> done);
  // The project's own file was changed by another program: the work goes to the autosave copy
  // and the user chooses.
  void outsideChange(const std::string& path, std::shared_ptr<const std::string> text,
                     int generation, Outcome done);
  void reloadFromDisk(const std::string& path);
  // Says what a read had to leave out of the file it took, in a toast.
  void tellReadNotes(const ReadResult& document);
  // The same for the project start-up restores: said with the restore's message.
  void noteForStart(const ReadResult& document);
  // The project's file is gone and its folder is not the one it was in (a removed disk): the
  // save fails and the work goes to the autosave copy.
  void folderGone(const std::string& path, std::shared_ptr<const std::string> text,
                  int generation, Outcome done);
  // Parses a project text, on a worker when it is large. `done` gets none when the user
  // stopped the read or loaded another document meanwhile (only for a `cancellable` one).
  using Parsed = std::function<void(std::optional<ReadResult>)>;
  // How a text becomes a document: the project reader, or an import.
  using Reader = std::function<ReadResult(const std::string& text, ReadProgress* progress)>;
  void parseText(std::string text, bool cancellable, Parsed done, Reader reader = {});
  // An MS Project or GanttProject file: opened as a new, unsaved plan, with the report of what
  // did not fit; a file that cannot be read says why.
  void importText(std::string text, const std::string& path, std::function<void()> finish);
  // The import of the file at `path` as a reader; its report lands in `report`.
  static Reader importReader(const std::string& path, std::shared_ptr<ImportReport> report);
  // An imported plan is on screen: "Opslaan als" proposes its name, the autosave copy keeps
  // it, and the report shows.
  void afterImport(const std::string& path, const ImportReport& report);
  struct ParseJob;
  void watchParse(const std::shared_ptr<ParseJob>& job, bool cancellable, int delay);
  // A watched read: its progress shows after `readProgressDelay`; endWatch takes it away.
  std::shared_ptr<ParseJob> beginWatch(bool cancellable);
  void endWatch(const std::shared_ptr<ParseJob>& job);

  AppState& state_;
  host::HostServices& host_;
  UiPort& ui_;
  Scheduler& scheduler_;

  bool hooksInstalled_ = false;
  std::optional<host::AppPaths> cachedPaths_;
  int autosaveTimer_ = 0;
  int changeCount_ = 0;
  int saveGeneration_ = 0;
  bool saveRunning_ = false;
  std::deque<QueuedSave> saveQueue_;
  std::string restoreMessage_;
  // The stamp of each project file as this program last read or wrote it.
  std::map<std::string, host::FileStamp> stamps_;
  bool askingOutside_ = false;
  std::vector<RecentProject> recent_;
  // Puts the project first in the list of recent ones and writes the list.
  void rememberRecent(const std::string& path);
  void writeRecent();
  // The recovery copy of the document whose saves are held back: its generation and path.
  std::optional<std::pair<int, std::string>> recoveryCopy_;
  bool openingMarked_ = false;
  // "Opslaan als" of an imported plan proposes the imported file's name: the name, and the
  // document generation it belongs to.
  std::optional<std::pair<int, std::string>> importedName_;
  // Parses running on a worker.
  std::vector<std::shared_ptr<ParseJob>> parses_;
  // The watch of Open's file read, handed to the parse of what it read.
  std::shared_ptr<ParseJob> readWatch_;
  // Answers from a worker find out through this whether the persistence is still there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bw
