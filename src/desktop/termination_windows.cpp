#include "desktop/termination.h"

#include <windows.h>

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <thread>

// On Windows the ends of a session reach a window program as WM_QUERYENDSESSION, which Qt
// turns into commitDataRequest (the application connects that to the same handling). What
// arrives here are the console's events: Ctrl+C and Ctrl+Break, the console window closed,
// log-off and shut-down while a console is attached.

namespace bw {
namespace {

std::atomic<TerminationSignals*> current{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event) {
  TerminationSignals* target = current.load();
  if (!target) return FALSE;
  QMetaObject::invokeMethod(
      target, [target] { target->deliver(); }, Qt::QueuedConnection);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process when this returns: the GUI thread gets the few seconds the
    // system allows to write pending work and end the program itself, which ends this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
  }
  return TRUE;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignalFn, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignalFn)) {
  current.store(this);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals() {
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  current.store(nullptr);
}

void TerminationSignals::deliver() {
  if (onSignal_) onSignal_();
}

}  // namespace bw
