#pragma once
// One planner per user: two planners would overwrite each other's autosave copy and session
// record. The first start holds a lock and listens on a local socket; a later start hands its
// request (a file to open, or none) to it and ends. A lock left by a planner that crashed is
// taken over.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

namespace bw {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The lock lives in `folder`. Returns the instance when this process is now the planner of
  // its user; null when the request went to the running one (or could not be delivered: then
  // `handedOver` is false and the caller runs on its own).
  static std::unique_ptr<SingleInstance> claim(const QString& folder, const QString& request,
                                               bool* handedOver);
  ~SingleInstance() override;

  // A later start's request: its file path, or empty.
  std::function<void(const QString& path)> onRequest;

 private:
  SingleInstance(std::unique_ptr<QLockFile> lock, const QString& name);
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace bw
