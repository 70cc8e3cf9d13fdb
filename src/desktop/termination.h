#pragma once
// Ending the program from outside: SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a kill
// from the terminal) and the session manager's request to save. Each is handled like a close
// request, on the GUI thread: pending work is written first.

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

 private:
  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace bw
