#pragma once
// Ending the program from outside: SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a kill
// from the terminal), on Windows the console's Ctrl+C, close, log-off and shut-down events,
// and the session manager's request to save. Each is handled like a close request, on the GUI
// thread: pending work is written first. (termination_posix.cpp, termination_windows.cpp)

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace bw {

class TerminationSignals : public QObject {
 public:
  // `onSignal` runs on the GUI thread, once per delivered signal.
  explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;
  // Runs the handler for one event that arrived (on the GUI thread).
  void deliver();

 private:
  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace bw
