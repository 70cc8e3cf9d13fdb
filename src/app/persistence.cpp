#include "app/persistence.h"

#include <QDir>
#include <QLoggingCategory>
#include <algorithm>
#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

#include "document/file_format.h"
#include "document/messages.h"
#include "document/sample.h"
#include "document/validation.h"
#include "host/file_ops.h"

Q_LOGGING_CATEGORY(bwPersist, "bw.persist")

namespace bw {
namespace {

void logFailure(const char* what, const std::string& error) {
  qCWarning(bwPersist) << what << error.c_str();
}

bool endsWithNoCase(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

const std::vector<host::DialogFilter> kProjectFilter = {{"Balkwerk", {"bwproj"}}};

// An imported file's name without its ".xml" or ".gan": the plan's name when the file gives
// none, and with ".bwproj" the name "Opslaan als" proposes.
std::string importedName(const std::string& path) {
  std::string name = baseName(path);
  name.resize(name.size() - 4);
  return name;
}

// What "Openen" offers: our projects, the plans of other planners, and all of them.
// Every plan the program reads first, so that other planners' files show at once; the single
// formats as further choices.
std::vector<host::DialogFilter> openFilters() {
  return {{std::string(msg(Msg::filterAllSupported)), {"bwproj", "xml", "gan"}},
          {std::string(msg(Msg::filterProjects)), {"bwproj"}},
          {std::string(msg(Msg::filterMspdi)), {"xml"}},
          {std::string(msg(Msg::filterGan)), {"gan"}}};
}

}  // namespace

Persistence::Persistence(AppState& state, host::HostServices& host, UiPort& ui,
                         Scheduler& scheduler)
    : state_(state), host_(host), ui_(ui), scheduler_(scheduler) {}

// A parse running on a worker: the worker owns `text` and `result` until it is done; the rest
// belongs to the GUI thread.
struct Persistence::ParseJob {
  Reader reader;
  ReadProgress progress;
  std::string text;
  ReadResult result;
  int timer = 0;
  int percent = 0;
  bool shown = false;
  bool orphaned = false;  // the persistence is gone: the answer is dropped
};

Persistence::~Persistence() {
  if (hooksInstalled_) {
    state_.setChangeHook({});
    state_.setLoadHook({});
  }
  cancelAutosave();
  for (const auto& job : parses_) {
    job->orphaned = true;
    job->progress.cancelled = true;
    if (job->timer != 0) scheduler_.cancel(job->timer);
    if (job->shown) ui_.hideReadProgress();
  }
}

std::shared_ptr<Persistence::ParseJob> Persistence::beginWatch(bool cancellable) {
  auto job = std::make_shared<ParseJob>();
  parses_.push_back(job);
  watchParse(job, cancellable, readProgressDelay);
  return job;
}

void Persistence::endWatch(const std::shared_ptr<ParseJob>& job) {
  std::erase(parses_, job);
  if (job->timer != 0) scheduler_.cancel(job->timer);
  job->timer = 0;
  if (job->shown) ui_.hideReadProgress();
  job->shown = false;
}

void Persistence::parseText(std::string text, bool cancellable, Parsed done, Reader reader) {
  if (!reader) {
    reader = [](const std::string& t, ReadProgress* progress) { return parseProjectText(t, progress); };
  }
  // The watch of the file's read, when it was one of Open's: the parse goes on under it.
  std::shared_ptr<ParseJob> job = std::exchange(readWatch_, nullptr);
  if (text.size() < backgroundParseBytes) {
    if (job) endWatch(job);
    return done(reader(text, nullptr));
  }
  if (!job) job = beginWatch(cancellable);
  job->reader = std::move(reader);
  job->text = std::move(text);
  const int generation = saveGeneration_;
  scheduler_.runInBackground(
      [job] {
        job->result = job->reader(job->text, &job->progress);
        std::string().swap(job->text);  // the text goes as soon as it is read
      },
      [this, job, cancellable, generation, done = std::move(done)] {
        if (job->orphaned) return;
        std::erase(parses_, job);
        if (job->timer != 0) scheduler_.cancel(job->timer);
        if (job->shown) ui_.hideReadProgress();
        if (job->progress.cancelled) return done(std::nullopt);
        // Another document came meanwhile (New, another Open): the later choice stands.
        if (cancellable && generation != saveGeneration_) return done(std::nullopt);
        done(std::move(job->result));
      });
}

void Persistence::watchParse(const std::shared_ptr<ParseJob>& running, bool cancellable,
                             int delay) {
  std::weak_ptr<ParseJob> weak = running;
  running->timer = scheduler_.start(delay, [this, weak, cancellable] {
    auto job = weak.lock();
    if (!job || job->orphaned) return;
    job->timer = 0;
    if (job->progress.cancelled) return;
    const std::size_t total = job->progress.total.load();
    const std::size_t part = std::max<std::size_t>(1, total / 100);
    // A read that needs its repair pass counts its work anew: the bar never goes back.
    const std::size_t now = std::min<std::size_t>(100, job->progress.done / part);
    job->percent = std::max(job->percent, static_cast<int>(now));
    const int percent = job->percent;
    std::function<void()> cancel;
    if (cancellable) {
      cancel = [weak] {
        if (auto stopped = weak.lock()) stopped->progress.cancelled = true;
      };
    }
    job->shown = true;
    ui_.showReadProgress(percent, std::move(cancel));
    watchParse(job, cancellable, 100);
  });
}

void Persistence::installHooks() {
  hooksInstalled_ = true;
  state_.setChangeHook([this] { scheduleAutosave(); });
  state_.setLoadHook([this] { resetAutosave(); });
}

void Persistence::cancelAutosave() {
  if (autosaveTimer_ != 0) scheduler_.cancel(autosaveTimer_);
  autosaveTimer_ = 0;
}

void Persistence::scheduleAutosave() {
  ++changeCount_;
  cancelAutosave();
  autosaveTimer_ = scheduler_.start(autosaveDelay, [this] {
    autosaveTimer_ = 0;
    queueSave(false);
  });
}

void Persistence::resetAutosave() {
  ++saveGeneration_;
  changeCount_ = 0;
  cancelAutosave();
}

// ---- the save chain ----

void Persistence::queueSave(bool force, Outcome done) {
  saveQueue_.push_back({force, std::move(done)});
  if (!saveRunning_) startNextSave();
}

void Persistence::startNextSave() {
  if (saveQueue_.empty()) {
    saveRunning_ = false;
    return;
  }
  saveRunning_ = true;
  QueuedSave next = std::move(saveQueue_.front());
  saveQueue_.pop_front();
  performSave(next.force, [this, done = std::move(next.done)](bool ok) {
    // The next save starts after this one, whatever its outcome.
    if (done) done(ok);
    startNextSave();
  });
}

void Persistence::ensurePaths(std::function<void(std::optional<std::string>)> then) {
  if (cachedPaths_) return then(std::nullopt);
  host_.appPaths([this, then = std::move(then)](host::Answer<host::AppPaths> answer) {
    if (!answer.ok()) return then(answer.error);
    if (!cachedPaths_) cachedPaths_ = *answer.value;
    then(std::nullopt);
  });
}

void Persistence::performSave(bool force, Outcome done) {
  if (!state_.touched) return done(true);
  if (!force && state_.saveStatus == SaveStatus::saved) return done(true);
  // This save writes exactly this document to exactly this target.
  const int generation = saveGeneration_;
  const int changes = changeCount_;
  const std::optional<std::string> path = state_.filePath;
  state_.setSaveStatus(SaveStatus::saving);
  const std::size_t records = state_.file.phases.size() + state_.file.tasks.size() +
                              state_.file.milestones.size() + state_.file.dependencies.size();
  if (records < backgroundSaveRecords) {
    return writeSaved(std::make_shared<std::string>(serializeProject(state_.file)),
                      generation, changes, path, std::move(done));
  }
  // A large document is written out on a worker, from a copy: copies share their records, and
  // the changes made meanwhile go to the window's own.
  auto copy = std::make_shared<const ProjectFile>(state_.file);
  auto text = std::make_shared<std::string>();
  std::weak_ptr<bool> alive = alive_;
  scheduler_.runInBackground(
      [copy, text]() mutable {
        *text = serializeProject(*copy);
        copy.reset();  // its records are let go of here, not on the window's thread
      },
      [this, alive, text, generation, changes, path, done = std::move(done)]() mutable {
        if (!alive.lock()) return;
        writeSaved(std::move(text), generation, changes, path, std::move(done));
      });
}

void Persistence::writeSaved(std::shared_ptr<std::string> text, int generation, int changes,
                             std::optional<std::string> path, Outcome done) {
  auto fail = [this, generation, done](const std::string& error) {
    logFailure("save failed:", error);
    if (generation == saveGeneration_) {
      state_.setSaveStatus(SaveStatus::error);
      ui_.showToast(std::string(msg(Msg::fileWrite)));
    }
    done(false);
  };
  auto succeed = [this, generation, changes, done] {
    if (generation == saveGeneration_) {
      state_.setSaveStatus(changes == changeCount_ ? SaveStatus::saved : SaveStatus::unsaved);
    }
    done(true);
  };

  ensurePaths([=, this](std::optional<std::string> pathError) {
    if (pathError) return fail(*pathError);
    if (generation != saveGeneration_) {
      // A document was loaded while the paths were fetched: only the noted file is written.
      if (!path) return done(true);
      host_.writeTextFile(*path, *text, [done](host::Answer<host::Done> answer) {
        if (!answer.ok()) logFailure("save after load failed:", answer.error);
        done(true);
      });
      return;
    }
    const std::string target = path ? *path : cachedPaths_->autosave;
    auto write = [=, this] {
      // The text is not needed after this: it moves to the writer instead of being copied.
      host_.writeTextFile(target, std::move(*text), [=, this](host::Answer<host::Done> written) {
        if (!written.ok()) return fail(written.error);
        auto record = [=, this] {
          writeSessionRecord(path, !path.has_value(), [=](std::optional<std::string> error) {
            if (error) return fail(*error);
            succeed();
          });
        };
        if (!path) return record();
        // What is on disk now is ours: the next write compares with it.
        host_.fileStamp(*path, [=, this](host::Answer<std::optional<host::FileStamp>> stamp) {
          if (stamp.ok() && *stamp.value) {
            stamps_[*path] = **stamp.value;
          } else {
            stamps_.erase(*path);
          }
          record();
        });
      });
    };
    if (!path) return write();
    const auto known = stamps_.find(*path);
    if (known == stamps_.end()) return write();
    const host::FileStamp before = known->second;
    host_.fileStamp(*path, [=, this](host::Answer<std::optional<host::FileStamp>> now) {
      // Not to be looked at: writing overwrites nothing of another program's.
      if (!now.ok()) return write();
      if (*now.value) {
        if ((*now.value)->sameContent(before)) return write();
        return outsideChange(*path, text, generation, done);
      }
      // Gone: written again, but only into the folder it was in. On a disk that was taken away
      // the same path names an empty mount point, or nothing (and writing would make it).
      host_.folderOf(*path, [=, this](host::Answer<std::optional<host::FolderId>> folder) {
        if (!folder.ok() || !*folder.value || **folder.value == before.folder) return write();
        folderGone(*path, text, generation, done);
      });
    });
  });
}

void Persistence::folderGone(const std::string& path, std::shared_ptr<const std::string> text,
                             int generation, Outcome done) {
  logFailure("save held back:", path + ": its folder is not the one it was read from or saved in");
  // The work is kept in a recovery copy until the folder is back or the user saves elsewhere.
  keepRecoveryCopy(text, {});
  if (generation == saveGeneration_) {
    state_.setSaveStatus(SaveStatus::error);
    ui_.showToast(std::string(msg(Msg::fileWrite)));
  }
  done(false);
}

void Persistence::outsideChange(const std::string& path, std::shared_ptr<const std::string> text,
                                int generation, Outcome done) {
  logFailure("save held back:", path + " was changed by another program");
  // Meanwhile the work is kept in a recovery copy that the next start offers (the program may
  // end before the question is answered); the file stays as the other program left it.
  keepRecoveryCopy(text, {});
  if (generation == saveGeneration_) state_.setSaveStatus(SaveStatus::error);
  done(false);
  if (askingOutside_) return;
  askingOutside_ = true;
  scheduler_.start(0, [this, path] {
    ui_.askOutsideChange([this, path](UiPort::OutsideChange choice) {
      askingOutside_ = false;
      if (state_.filePath != path) return;  // another document meanwhile
      switch (choice) {
        case UiPort::OutsideChange::overwrite:
          stamps_.erase(path);
          queueSave(true, {});
          break;
        case UiPort::OutsideChange::saveAs: saveCommand(true); break;
        case UiPort::OutsideChange::reload: reloadFromDisk(path); break;
        case UiPort::OutsideChange::none: break;
      }
    });
  });
}

void Persistence::noteForStart(const ReadResult& document) {
  for (const std::string& note : document.notes) {
    restoreMessage_ += (restoreMessage_.empty() ? "" : " ") + note;
  }
}

void Persistence::tellReadNotes(const ReadResult& document) {
  std::string text;
  for (const std::string& note : document.notes) text += (text.empty() ? "" : " ") + note;
  if (!text.empty()) ui_.showToast(text);
}

void Persistence::reloadFromDisk(const std::string& path) {
  readStamped(path, [this, path](host::Answer<std::string> text) {
    if (!text.ok()) {
      logFailure("reload failed:", text.error);
      return ui_.showToast(std::string(msg(Msg::fileRead)));
    }
    parseText(std::move(*text.value), true, [this, path](std::optional<ReadResult> document) {
      if (!document) return;
      if (!document->ok()) return ui_.showToast(document->error);
      state_.loadDocument(std::move(*document->file), path, true, SaveStatus::saved);
      tellReadNotes(*document);
    });
  });
}

void Persistence::readStamped(const std::string& path, host::Callback<std::string> done) {
  // The stamp is taken first: a change between the two is seen as a change, never missed.
  host_.fileStamp(path, [this, path, done](host::Answer<std::optional<host::FileStamp>> stamp) {
    auto read = [this, path, done, stamp](host::Answer<std::string> text) {
      if (text.ok() && stamp.ok() && *stamp.value) stamps_[path] = **stamp.value;
      done(std::move(text));
    };
    // Another planner's XML says its own encoding (UTF-16, Latin-1…): its bytes as they are.
    if (importFormatOfPath(path)) return host_.readBytesFile(path, std::move(read));
    host_.readTextFile(path, std::move(read));
  });
}

// ---- commands ----

void Persistence::saveCommand(bool saveAs, std::function<void()> done) {
  if (const Validation problem = validateProject(state_.file.project)) {
    ui_.openProjectSettings(*problem);
    if (done) done();
    return;
  }
  saveProject(saveAs, [done](bool) {
    if (done) done();
  });
}

void Persistence::askSavePath(const std::string& defaultName,
                              std::function<void(std::optional<std::string>)> done) {
  host_.saveFileDialog(
      host::SaveDialogOptions{std::string(msg(Msg::saveAs)), defaultName, kProjectFilter},
      [done = std::move(done)](host::Answer<std::optional<std::string>> answer) {
        if (!answer.ok()) {
          logFailure("save dialog failed:", answer.error);
          return done(std::nullopt);
        }
        done(*answer.value);
      });
}

void Persistence::saveProject(bool saveAs, Outcome done) {
  cancelAutosave();
  auto proceed = [this, done](const std::string& target) {
    state_.touched = true;
    state_.saveStatus = SaveStatus::unsaved;  // silently: the save announces "saving" itself
    queueSave(true, [this, target, done](bool ok) {
      if (ok) ui_.showToast(savedLabel(baseName(target)));
      if (done) done(ok);
    });
  };
  if (!saveAs && state_.filePath) return proceed(*state_.filePath);
  const bool imported = importedName_ && importedName_->first == saveGeneration_ && !state_.filePath;
  askSavePath(imported ? importedName_->second : safeFileName(state_.file.project.name, "bwproj"),
              [this, done, proceed](std::optional<std::string> chosen) {
                if (!chosen) {
                  if (done) done(false);
                  return;
                }
                std::string target = *chosen;
                if (!endsWithNoCase(target, ".bwproj")) target += ".bwproj";
                state_.filePath = target;
                proceed(target);
              });
}

void Persistence::confirmLeave(Outcome done) {
  ui_.confirm(std::string(msg(Msg::confirmLeave)), std::move(done));
}

void Persistence::mayDiscardDocument(Outcome done) {
  if (state_.touched && !state_.filePath) return confirmLeave(std::move(done));
  if (state_.saveStatus == SaveStatus::unsaved || state_.saveStatus == SaveStatus::error) {
    queueSave(false, [this, done](bool ok) {
      if (ok) return done(true);
      // A project with a file of its own that could not be written: its work goes to a named
      // recovery copy first, and the question says where it is.
      keepRecoveryCopy(std::make_shared<const std::string>(serializeProject(state_.file)),
                       [this, done](std::optional<std::string> copy) {
        if (!copy) return confirmLeave(done);
        std::string question(msg(Msg::confirmLeaveKept));
        question.replace(question.find("{pad}"), 5, *copy);
        ui_.confirm(question, done);
      });
    });
    return;
  }
  done(true);
}

std::vector<std::string> Persistence::recoveryFolders(const std::string& dataFolder) {
  return {dataFolder, QDir::homePath().toStdString(), QDir::tempPath().toStdString()};
}

void Persistence::keepRecoveryCopy(std::shared_ptr<const std::string> text,
                                   std::function<void(std::optional<std::string>)> done) {
  ensurePaths([this, text, done](std::optional<std::string> error) {
    if (error) {
      logFailure("recovery copy failed:", *error);
      if (done) done(std::nullopt);
      return;
    }
    // One copy per document: the held-back saves of one document overwrite their own copy.
    if (!recoveryCopy_ || recoveryCopy_->first != saveGeneration_) {
      const LocalTime t = scheduler_.localTime();
      recoveryCopy_ = std::make_pair(
          saveGeneration_,
          host::joinPath(host::folderPart(cachedPaths_->session),
                         recoveryFileName(t.year, t.month, t.day, t.hour, t.minute, t.second)));
    }
    const std::string path = recoveryCopy_->second;
    host_.writeTextFile(path, *text, [path, done](host::Answer<host::Done> written) {
      if (!written.ok()) logFailure("recovery copy failed:", written.error);
      if (done) done(written.ok() ? std::optional(path) : std::nullopt);
    });
  });
}

void Persistence::newestRecoveryCopy(std::function<void(std::optional<std::string>)> done) {
  struct Search {
    std::vector<std::string> folders;
    std::vector<std::string> found;
    std::optional<std::string> best;
    std::int64_t bestTime = 0;
  };
  auto search = std::make_shared<Search>();
  search->folders = recoveryFolders(host::folderPart(cachedPaths_->session));
  // Each step looks at one folder, then at one copy's time, then at the session record's.
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, search, done, step] {
    if (!search->folders.empty()) {
      const std::string folder = search->folders.front();
      search->folders.erase(search->folders.begin());
      return host_.listFiles(folder, "herstel-", ".bwproj",
                             [search, step](host::Answer<std::vector<std::string>> files) {
        if (files.ok()) {
          for (std::string& f : *files.value) {
            if (isRecoveryFile(f)) search->found.push_back(std::move(f));
          }
        }
        (*step)();
      });
    }
    if (!search->found.empty()) {
      const std::string copy = search->found.back();
      search->found.pop_back();
      return host_.fileStamp(copy, [search, step, copy](
                                       host::Answer<std::optional<host::FileStamp>> stamp) {
        if (stamp.ok() && *stamp.value &&
            (!search->best || (*stamp.value)->modifiedNs > search->bestTime)) {
          search->best = copy;
          search->bestTime = (*stamp.value)->modifiedNs;
        }
        (*step)();
      });
    }
    if (!search->best) {
      const auto finish = done;  // the step is let go of here, and `done` with it
      *step = nullptr;
      return finish(std::nullopt);
    }
    host_.fileStamp(cachedPaths_->session,
                    [search, step, done](host::Answer<std::optional<host::FileStamp>> session) {
      *step = nullptr;
      // A record written after the copy knows of it (it names it, or what came after it).
      const bool known = session.ok() && *session.value &&
                         (*session.value)->modifiedNs >= search->bestTime;
      done(known ? std::nullopt : search->best);
    });
  };
  (*step)();
}

void Persistence::commitFocusedField(std::function<void()> then) {
  ui_.releaseFocus();
  scheduler_.start(0, std::move(then));
}

void Persistence::recordSession(std::optional<std::string> path, bool useAutosave, Outcome done) {
  ensurePaths([=, this](std::optional<std::string> error) {
    if (error) {
      logFailure("session record failed:", *error);
      return done(false);
    }
    writeSessionRecord(path, useAutosave, [=, this](std::optional<std::string> writeError) {
      if (writeError) logFailure("session record failed:", *writeError);
      if (!writeError && path) rememberRecent(*path);
      done(!writeError);
    });
  });
}

namespace {

std::string recentPath(const host::AppPaths& paths) {
  return host::joinPath(host::folderPart(paths.session), "recent.json");
}

}  // namespace

void Persistence::loadRecent(std::optional<std::string> current, std::function<void()> done) {
  ensurePaths([=, this](std::optional<std::string> error) {
    if (error) {
      if (done) done();
      return;
    }
    readTextIfExists(recentPath(*cachedPaths_), [=, this](std::optional<std::string> text,
                                                          std::optional<std::string>) {
      std::vector<RecentProject> read;
      if (text) {
        const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
        if (list.is_array()) {
          for (const nlohmann::json& item : list) {
            if (item.is_string() && read.size() < kRecentProjects) {
              read.push_back({item.get<std::string>(), false});
            }
          }
        }
      }
      // What this program remembered meanwhile comes first.
      for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
        std::erase_if(read, [&](const RecentProject& r) { return r.path == it->path; });
        read.insert(read.begin(), *it);
      }
      recent_ = std::move(read);
      if (current && !isRecoveryFile(*current)) {
        std::erase_if(recent_, [&](const RecentProject& r) { return r.path == *current; });
        recent_.insert(recent_.begin(), {*current, false});
      }
      if (recent_.size() > kRecentProjects) recent_.resize(kRecentProjects);
      // Which files are still there, one after the other.
      auto look = std::make_shared<std::function<void(std::size_t)>>();
      *look = [this, look, done](std::size_t i) {
        if (i >= recent_.size()) {
          const auto finish = done;
          *look = nullptr;
          if (finish) finish();
          return;
        }
        const std::string path = recent_[i].path;
        host_.fileExists(path, [this, look, i, path](host::Answer<bool> exists) {
          if (i < recent_.size() && recent_[i].path == path) {
            recent_[i].missing = !exists.ok() || !*exists.value;
          }
          (*look)(i + 1);
        });
      };
      (*look)(0);
    });
  });
}

void Persistence::rememberRecent(const std::string& path) {
  if (isRecoveryFile(path)) return;
  std::erase_if(recent_, [&](const RecentProject& r) { return r.path == path; });
  recent_.insert(recent_.begin(), {path, false});
  if (recent_.size() > kRecentProjects) recent_.resize(kRecentProjects);
  writeRecent();
}

void Persistence::forgetRecent(const std::string& path) {
  if (path.empty()) {
    recent_.clear();
  } else {
    std::erase_if(recent_, [&](const RecentProject& r) { return r.path == path; });
  }
  writeRecent();
}

void Persistence::writeRecent() {
  if (!cachedPaths_) return;
  std::string text = "[";
  for (std::size_t i = 0; i < recent_.size(); ++i) {
    if (i > 0) text += ", ";
    appendJsonString(text, recent_[i].path);
  }
  text += "]\n";
  host_.writeTextFile(recentPath(*cachedPaths_), text, [](host::Answer<host::Done> written) {
    if (!written.ok()) logFailure("recent projects not kept:", written.error);
  });
}

void Persistence::writeSessionRecord(std::optional<std::string> path, bool useAutosave,
                                     std::function<void(std::optional<std::string>)> done) {
  if (!cachedPaths_) return done(std::nullopt);
  host_.writeTextFile(cachedPaths_->session,
                      serializeSessionRecord(SessionRecord{std::move(path), useAutosave}),
                      [done = std::move(done)](host::Answer<host::Done> answer) {
                        done(answer.ok() ? std::nullopt : std::optional(answer.error));
                      });
}

void Persistence::newCommand(std::function<void()> done) {
  auto finish = [done] {
    if (done) done();
  };
  commitFocusedField([this, finish] {
    if (ui_.isDialogOpen()) ui_.closeDialog();
    mayDiscardDocument([this, finish](bool may) {
      if (!may) return finish();
      recordSession(std::nullopt, false, [this, finish](bool recorded) {
        if (recorded) state_.loadDocument(newProjectFile(), std::nullopt, false, SaveStatus::unsaved);
        finish();
      });
    });
  });
}

void Persistence::chooseProjectToOpen(Chosen done) {
  host_.openFileDialog(
      host::OpenDialogOptions{false, std::string(msg(Msg::open)), openFilters()},
      [this, done](host::Answer<std::optional<std::string>> answer) {
        if (!answer.ok()) return done(std::nullopt, answer.error);
        if (!*answer.value) return done(std::nullopt, std::nullopt);
        readProjectAt(**answer.value, done);
      });
}

void Persistence::readProjectAt(const std::string& path, Chosen done) {
  // A read that takes long (a large file, a slow disk or share) shows its progress and can be
  // stopped from its start, not only once the text is there to parse.
  auto job = beginWatch(true);
  readStamped(path, [this, job, done, path](host::Answer<std::string> text) {
    if (job->orphaned) return;
    const bool stopped = job->progress.cancelled;
    if (stopped || !text.ok()) endWatch(job);
    if (stopped) return done(std::nullopt, std::nullopt);  // as a cancelled dialog
    if (!text.ok()) return done(std::nullopt, text.error);
    readWatch_ = job;
    done(std::make_pair(std::move(*text.value), path), std::nullopt);
    if (readWatch_ == job) endWatch(std::exchange(readWatch_, nullptr));  // not parsed after all
  });
}

void Persistence::openCommand(std::function<void()> done) {
  openWith([this](Chosen chosen) { chooseProjectToOpen(std::move(chosen)); }, std::move(done));
}

void Persistence::openPath(const std::string& path, std::function<void()> done) {
  openWith([this, path](Chosen chosen) { readProjectAt(path, std::move(chosen)); }, std::move(done));
}

void Persistence::openWith(std::function<void(Chosen)> choose, std::function<void()> done) {
  auto finish = [done] {
    if (done) done();
  };
  // Host texts go to the log; the user sees the message of an invalid project.
  auto failed = [this, finish](const std::string& error) {
    logFailure("open failed:", error);
    ui_.showToast(std::string(msg(Msg::invalidProject)));
    finish();
  };
  commitFocusedField([this, finish, failed, choose] {
    if (ui_.isDialogOpen()) ui_.closeDialog();
    mayDiscardDocument([this, finish, failed, choose](bool may) {
      if (!may) return finish();
      choose([this, finish, failed](auto chosen, std::optional<std::string> error) {
        if (error) return failed(*error);
        if (!chosen) return finish();
        const std::string path = chosen->second;
        if (importFormatOfPath(path)) return importText(std::move(chosen->first), path, finish);
        parseText(std::move(chosen->first), true,
                  [this, path, finish, failed](std::optional<ReadResult> document) {
          if (!document) return finish();  // the user stopped the read
          if (!document->ok()) return failed(document->error);
          state_.loadDocument(std::move(*document->file), path, true, SaveStatus::saved);
          tellReadNotes(*document);
          recordSession(path, false, [finish, failed](bool recorded) {
            if (!recorded) return failed("session record not written");
            finish();
          });
        });
      });
    });
  });
}

Persistence::Reader Persistence::importReader(const std::string& path,
                                             std::shared_ptr<ImportReport> report) {
  const ImportFormat format = *importFormatOfPath(path);
  return [format, name = importedName(path), report](const std::string& text,
                                                      ReadProgress* progress) {
    ImportResult imported = importProject(text, format, name, progress);
    *report = imported.report;
    return ReadResult{std::move(imported.file), std::move(imported.error), {}};
  };
}

void Persistence::afterImport(const std::string& path, const ImportReport& report) {
  importedName_ = std::make_pair(saveGeneration_, importedName(path) + ".bwproj");
  scheduleAutosave();  // the autosave copy holds it until it is saved
  ui_.showImportReport(report.lines());
}

void Persistence::importText(std::string text, const std::string& path,
                              std::function<void()> finish) {
  auto report = std::make_shared<ImportReport>();
  Reader reader = importReader(path, report);
  parseText(std::move(text), true,
            [this, path, report, finish](std::optional<ReadResult> document) {
    if (!document) return finish();  // the user stopped the read
    if (!document->ok()) {
      // The import says why it could not read the file.
      logFailure("import failed:", document->error);
      ui_.showToast(document->error);
      return finish();
    }
    // Like a new project: no file until "Opslaan als", so the original is never written.
    recordSession(std::nullopt, false, [this, path, report, finish,
                                        document = std::move(document)](bool) mutable {
      state_.loadDocument(std::move(*document->file), std::nullopt, true, SaveStatus::unsaved);
      afterImport(path, *report);
      finish();
    });
  }, std::move(reader));
}

void Persistence::restoreWithFile(const std::string& path,
                                  std::function<void(RestoredProject)> done) {
  auto fallBack = [this, done](const std::string& message) {
    restoreLastProject([this, message, done](RestoredProject restored) {
      // The given file's problem is the one the user asked about.
      restoreMessage_ = message;
      done(std::move(restored));
    });
  };
  // The file is noted before it is read, as a restored one is (restoredProjectShown).
  host_.appPaths([this, path, done, fallBack](host::Answer<host::AppPaths> paths) {
  if (paths.ok()) cachedPaths_ = *paths.value;
  markOpening(path, [this, path, done, fallBack] {
  readStamped(path, [this, path, done, fallBack](host::Answer<std::string> text) {
    if (!text.ok()) {
      // As Open: an unreadable file gets the same refusal as an invalid one.
      logFailure("opening the given file failed:", text.error);
      return fallBack(std::string(msg(Msg::invalidProject)));
    }
    if (importFormatOfPath(path)) {
      // A plan of another planner: a new, unsaved plan, its report once it is on screen.
      auto report = std::make_shared<ImportReport>();
      Reader reader = importReader(path, report);
      return parseText(std::move(*text.value), false,
                       [this, path, report, done, fallBack](std::optional<ReadResult> document) {
        if (!document || !document->ok()) {
          return fallBack(document ? document->error : std::string(msg(Msg::invalidProject)));
        }
        auto opened = std::make_shared<RestoredProject>(
            RestoredProject{std::move(*document->file), std::nullopt, true, SaveStatus::unsaved});
        recordSession(std::nullopt, false, [this, path, report, done, opened](bool) {
          done(std::move(*opened));
          scheduler_.start(0, [this, alive = std::weak_ptr<bool>(alive_), path, report] {
            if (alive.expired()) return;
            afterImport(path, *report);
          });
        });
      }, std::move(reader));
    }
    parseText(std::move(*text.value), false,
              [this, path, done, fallBack](std::optional<ReadResult> document) {
      if (!document || !document->ok()) {
        return fallBack(document ? document->error : std::string(msg(Msg::invalidProject)));
      }
      noteForStart(*document);
      RestoredProject opened{std::move(*document->file), path, true, SaveStatus::saved};
      // The session record names it, so that the next start comes back to it.
      recordSession(path, false, [opened = std::make_shared<RestoredProject>(std::move(opened)),
                                  done](bool) mutable { done(std::move(*opened)); });
    });
  });
  });
  });
}

// ---- start-up and closing ----

void Persistence::readTextIfExists(
    const std::string& path,
    std::function<void(std::optional<std::string>, std::optional<std::string>)> done) {
  if (path.empty()) return done(std::nullopt, std::nullopt);
  host_.fileExists(path, [this, path, done](host::Answer<bool> exists) {
    if (!exists.ok() || !*exists.value) return done(std::nullopt, std::nullopt);
    host_.readTextFile(path, [done](host::Answer<std::string> text) {
      if (!text.ok()) return done(std::nullopt, text.error);
      done(std::move(*text.value), std::nullopt);
    });
  });
}

void Persistence::readSessionRecord(
    std::function<void(std::optional<SessionRecord>, std::optional<std::string>)> done) {
  if (!cachedPaths_) return done(std::nullopt, std::nullopt);
  readTextIfExists(cachedPaths_->session,
                   [done](std::optional<std::string> text, std::optional<std::string> error) {
                     if (error) return done(std::nullopt, error);
                     if (!text || text->empty()) return done(std::nullopt, std::nullopt);
                     done(parseSessionRecord(*text), std::nullopt);
                   });
}

std::string Persistence::openingMarkerPath() const {
  if (!cachedPaths_) return {};
  return host::joinPath(host::folderPart(cachedPaths_->session), "opening");
}

void Persistence::markOpening(const std::string& path, std::function<void()> then) {
  const std::string marker = openingMarkerPath();
  if (marker.empty()) return then();
  host_.writeTextFile(marker, path, [this, then](host::Answer<host::Done> written) {
    if (!written.ok()) logFailure("opening note failed:", written.error);
    openingMarked_ = written.ok();
    then();
  });
}

void Persistence::restoredProjectShown() {
  if (!openingMarked_) return;
  openingMarked_ = false;
  host_.writeTextFile(openingMarkerPath(), "", [](host::Answer<host::Done> written) {
    if (!written.ok()) logFailure("opening note failed:", written.error);
  });
}

void Persistence::restoreLastProject(std::function<void(RestoredProject)> done) {
  auto fallback = [done] {
    done(RestoredProject{sampleProject(), std::nullopt, false, SaveStatus::unsaved});
  };
  // A failure of ours carries its own message; a host failure shows as "cannot be read".
  auto giveUp = [this, fallback](const std::string& error, std::optional<Msg> own) {
    logFailure("restore failed:", error);
    restoreMessage_ = std::string(msg(own.value_or(Msg::fileRead)));
    fallback();
  };
  host_.appPaths([=, this](host::Answer<host::AppPaths> paths) {
    if (!paths.ok()) return giveUp(paths.error, std::nullopt);
    cachedPaths_ = *paths.value;
    // A note this start made itself (a given file that could not be opened) is no warning.
    readTextIfExists(openingMarked_ ? std::string() : openingMarkerPath(),
                     [=, this](std::optional<std::string> opening, std::optional<std::string>) {
    if (opening && !opening->empty()) {
      // The last start read this file and never showed it: open empty, leave the file alone.
      logFailure("the last start did not finish opening", *opening);
      std::string message(msg(Msg::previousOpenFailed));
      message.replace(message.find("{pad}"), 5, *opening);
      restoreMessage_ = std::move(message);
      openingMarked_ = true;
      return recordSession(std::nullopt, false, [this, done](bool) {
        restoredProjectShown();
        done(RestoredProject{newProjectFile(), std::nullopt, false, SaveStatus::unsaved});
      });
    }
    newestRecoveryCopy([=, this](std::optional<std::string> copy) {
    if (copy) {
      // Work that could not be saved at the end, in a copy the session record does not name:
      // it comes back, with the message of a recovery copy.
      return markOpening(*copy, [=, this] {
        readStamped(*copy, [=, this](host::Answer<std::string> text) {
          if (!text.ok()) {
            logFailure("recovery copy unreadable:", *copy);
            return restoreFromSession(done, fallback, giveUp);
          }
          parseText(std::move(*text.value), false, [=, this](std::optional<ReadResult> document) {
            if (!document || !document->ok()) {
              logFailure("recovery copy unreadable:", *copy);
              return restoreFromSession(done, fallback, giveUp);
            }
            noteForStart(*document);
            recordSession(*copy, false, [=, file = std::make_shared<ProjectFile>(
                                                  std::move(*document->file))](bool) mutable {
              done(RestoredProject{std::move(*file), *copy, true, SaveStatus::saved});
            });
          });
        });
      });
    }
    restoreFromSession(done, fallback, giveUp);
    });
    });
  });
}

void Persistence::restoreFromSession(std::function<void(RestoredProject)> done,
                                     std::function<void()> fallback,
                                     std::function<void(const std::string&, std::optional<Msg>)> giveUp) {
    readSessionRecord([=, this](std::optional<SessionRecord> record,
                                std::optional<std::string> error) {
      if (error) return giveUp(*error, std::nullopt);
      if (!record) return fallback();
      auto tryAutosave = [=, this] {
        if (!record->useAutosave) return fallback();
        readTextIfExists(cachedPaths_->autosave, [=, this](std::optional<std::string> text,
                                                     std::optional<std::string> readError) {
          if (readError) return giveUp(*readError, std::nullopt);
          if (!text || text->empty()) return fallback();
          parseText(std::move(*text), false, [=](std::optional<ReadResult> document) {
            if (!document || !document->ok()) {
              return giveUp(document ? document->error : "read stopped", Msg::invalidProject);
            }
            noteForStart(*document);
            done(RestoredProject{std::move(*document->file), std::nullopt, true,
                                 SaveStatus::saved});
          });
        });
      };
      if (!record->filePath || record->filePath->empty()) return tryAutosave();
      const std::string last = *record->filePath;
      host_.fileExists(last, [=, this](host::Answer<bool> exists) {
        if (!exists.ok() || !*exists.value) return tryAutosave();
        markOpening(last, [=, this] {
        readStamped(last, [=, this](host::Answer<std::string> text) {
          if (!text.ok()) {
            logFailure("restore of the last file failed:", text.error);
            restoreMessage_ = std::string(msg(Msg::fileRead));
            return tryAutosave();
          }
          parseText(std::move(*text.value), false,
                    [=, this](std::optional<ReadResult> document) {
            if (!document || !document->ok()) {
              restoreMessage_ = document ? document->error : std::string(msg(Msg::invalidProject));
              return tryAutosave();
            }
            noteForStart(*document);
            done(RestoredProject{std::move(*document->file), last, true, SaveStatus::saved});
          });
        });
        });
      });
    });
}

std::string Persistence::takeRestoreMessage() {
  std::string message = std::move(restoreMessage_);
  restoreMessage_.clear();
  return message;
}

void Persistence::closeRequestHandler(host::PreventClose preventClose,
                                      std::function<void()> finished) {
  if (state_.saveStatus == SaveStatus::saved) {
    if (finished) finished();
    return;
  }
  queueSave(true, [preventClose, finished](bool ok) {
    if (!ok && preventClose) preventClose();
    if (finished) finished();
  });
}

}  // namespace bw
