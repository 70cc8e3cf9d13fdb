#pragma once
// What the application core needs from the screen and from time, as small interfaces: the
// window plugs in the real widgets and Qt timers, tests plug in fakes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bw {

// A moment on the local clock, as the names of recovery copies carry it.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One-shot timers on the GUI thread, and the clock.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // The local date and time now.
  virtual LocalTime localTime() const = 0;
  // Calls `fn` once after `ms` milliseconds (0: after the current turn of event handling).
  // Returns a handle for cancel().
  virtual int start(int ms, std::function<void()> fn) = 0;
  // Cancels a pending timer; unknown or fired handles are ignored.
  virtual void cancel(int handle) = 0;
  // Runs `work` on a worker thread, then `then` on the GUI thread (unless the scheduler is
  // gone by then). `work` must not touch what the GUI thread uses.
  virtual void runInBackground(std::function<void()> work, std::function<void()> then) = 0;
};

// Qt single-shot timers.
std::unique_ptr<Scheduler> makeQtScheduler();

// The screen, as far as the persistence commands need it.
class UiPort {
 public:
  virtual ~UiPort() = default;
  virtual void showToast(const std::string& text) = 0;
  // The system confirmation box with OK and Cancel.
  virtual void confirm(const std::string& question, std::function<void(bool ok)> answer) = 0;
  // Opens the project settings form showing `message` in its error line.
  virtual void openProjectSettings(const std::string& message) = 0;
  virtual bool isDialogOpen() = 0;
  virtual void closeDialog() = 0;
  // Takes the input focus away from whatever field holds it, so its pending change applies.
  virtual void releaseFocus() = 0;
  // The project's file was changed by another program: "Het bestand is buiten Balkwerk
  // gewijzigd." with "Opnieuw laden", "Opslaan als…" and "Overschrijven"; none when the user
  // closes the question.
  enum class OutsideChange { reload, saveAs, overwrite, none };
  virtual void askOutsideChange(std::function<void(OutsideChange)> answer) = 0;
  // A long read of a project file: "Openen…" with its progress in percent and, when `cancel`
  // is set, "Annuleren". Called again with each new percentage; hideReadProgress ends it.
  virtual void showReadProgress(int percent, std::function<void()> cancel) = 0;
  virtual void hideReadProgress() = 0;
  // After an import: what the file held that the plan could not take, one line per kind (none:
  // everything was taken over), in a dialog "Importeren" with "Sluiten".
  virtual void showImportReport(const std::vector<std::string>& notFitted) = 0;
};

}  // namespace bw
