#pragma once
// One planner per user: two planners would overwrite each other's autosave copy and session
// record. The lock is the authority. The first start holds a lock and listens on a local socket
// in the session's runtime folder (where /tmp cleaners do not reach); a later start hands its
// request (a file to open, or none) to it, waits for its acknowledgement and ends. A lock left by
// a planner that crashed is taken over; a lock held by a planner that does not answer is never
// ignored: the later start ends without touching anything. The running planner puts its socket
// and its lock file back when something removes them.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace bw {

enum class ClaimOutcome {
  owner,        // this process is now the planner of its user
  handedOver,   // the running planner took the request
  unreachable,  // a planner holds the lock but does not answer: this start must end
  unlocked,     // no lock could be made (an unwritable folder): runs on its own
};

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The lock lives in `folder`. Returns the instance for `owner` and `unlocked`, null otherwise.
  // `patienceMs` bounds how long a later start tries to reach a planner that holds the lock.
  static std::unique_ptr<SingleInstance> claim(const QString& folder, const QString& request,
                                               ClaimOutcome* outcome, int patienceMs = 5000);
  ~SingleInstance() override;

  // Who takes a later start's request (its file path, or empty). Requests that came before
  // there was one are kept and handed to it now, in order.
  void setRequestHandler(std::function<void(const QString& path)> handler);

  // Puts the socket and the lock file back if something removed them (also every 2 s).
  void repair();
  // Where the socket lives (a full path).
  QString socketPath() const { return name_; }

 private:
  SingleInstance(std::unique_ptr<QLockFile> lock, const QString& lockPath, const QString& name);
  void listen();

  std::unique_ptr<QLockFile> lock_;
  QString lockPath_;
  QString name_;
  std::function<void(const QString& path)> onRequest_;
  std::vector<QString> early_;
  QLocalServer server_;
  QTimer watch_;
};

}  // namespace bw
