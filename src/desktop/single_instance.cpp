#include "desktop/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QThread>

#include "host/system.h"

Q_LOGGING_CATEGORY(bwInstance, "bw.shell.instance")

namespace bw {
namespace {

constexpr char kAcknowledgement[] = "ok\n";

// The socket's full path: in the session's runtime folder (private to the user, not cleaned
// while the session lasts), else beside the lock. Unique per lock file, and so per user and
// data folder. A named pipe (Windows) has a bare name, made unique the same way.
QString socketPathFor(const QString& lockPath) {
  const QString name = QStringLiteral("balkwerk-") +
                       QString::fromLatin1(QCryptographicHash::hash(lockPath.toUtf8(),
                                                                    QCryptographicHash::Sha1)
                                               .toHex()
                                               .left(16));
  if (!host::localChannelsAreFiles()) return name;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  for (const QString& folder : {runtime, QFileInfo(lockPath).absolutePath()}) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
    const QString path = QDir(folder).filePath(name);
    if (path.toUtf8().size() < 100) return path;  // a socket path has room for 107 bytes
  }
  return name;  // Qt's own place for a bare name
}

// One attempt: connect, send the request, wait for the running planner to acknowledge it.
bool sendOnce(const QString& name, const QString& request, int connectMs) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(connectMs)) return false;
  const QByteArray line = request.toUtf8() + '\n';
  if (socket.write(line) != line.size()) return false;
  if (!socket.waitForBytesWritten(2000) && socket.bytesToWrite() > 0) return false;
  // Only an answer shows that a planner took it: a stopped process still accepts connections.
  QByteArray answer;
  QDeadlineTimer deadline(2000);
  while (!answer.contains('\n') && !deadline.hasExpired()) {
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    answer += socket.readAll();
  }
  socket.disconnectFromServer();
  return answer.startsWith(kAcknowledgement);
}

bool handOver(const QString& name, const QString& request, int patienceMs) {
  QDeadlineTimer deadline(patienceMs);
  do {
    if (sendOnce(name, request, 200)) return true;
    QThread::msleep(100);
  } while (!deadline.hasExpired());
  return false;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& folder, const QString& request,
                                                      ClaimOutcome* outcome, int patienceMs) {
  QDir().mkpath(folder);
  const QString lockPath = QDir(folder).filePath(QStringLiteral("planner.lock"));
  const QString name = socketPathFor(lockPath);
  auto lock = std::make_unique<QLockFile>(lockPath);
  lock->setStaleLockTime(0);  // stale only when its process is gone
  bool locked = lock->tryLock(0);
  if (!locked && lock->error() == QLockFile::LockFailedError) {
    // A lock that names this very process was left by an earlier one that ended without
    // letting go (killed, or the power went) and whose number this process got again: after
    // a restart numbers are handed out anew. It is ours to take.
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock->getLockInfo(&pid, &host, &application) && pid == QCoreApplication::applicationPid() &&
        host == QSysInfo::machineHostName()) {
      qCWarning(bwInstance) << "the lock names this process: left by an earlier one";
      locked = lock->removeStaleLockFile() && lock->tryLock(0);
    }
  }
  if (locked) {
    // A planner whose lock file was removed still answers on its socket: it stays the one.
    if (sendOnce(name, request, 100)) {
      lock->unlock();
      *outcome = ClaimOutcome::handedOver;
      return nullptr;
    }
    *outcome = ClaimOutcome::owner;
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(lock), lockPath, name));
  }
  if (lock->error() == QLockFile::LockFailedError) {
    // Held by a live process: hand over, or end. Never a second writer.
    if (handOver(name, request, patienceMs)) {
      *outcome = ClaimOutcome::handedOver;
      return nullptr;
    }
    qCWarning(bwInstance) << "a running planner holds the lock but does not answer";
    *outcome = ClaimOutcome::unreachable;
    return nullptr;
  }
  qCWarning(bwInstance) << "no instance lock:" << lock->error();
  *outcome = ClaimOutcome::unlocked;
  return std::unique_ptr<SingleInstance>(new SingleInstance(nullptr, lockPath, name));
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock, const QString& lockPath,
                               const QString& name)
    : lock_(std::move(lock)), lockPath_(lockPath), name_(name) {
  if (!lock_) return;  // not the owner: no server of its own
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        while (socket->canReadLine()) {
          const QString line = QString::fromUtf8(socket->readLine()).chopped(1);
          socket->write(kAcknowledgement);
          socket->flush();
          if (onRequest_) {
            onRequest_(line);
          } else {
            early_.push_back(line);
          }
        }
      });
    }
  });
  listen();
  watch_.setInterval(2000);
  connect(&watch_, &QTimer::timeout, this, [this] { repair(); });
  watch_.start();
}

void SingleInstance::setRequestHandler(std::function<void(const QString&)> handler) {
  onRequest_ = std::move(handler);
  std::vector<QString> early = std::move(early_);
  early_.clear();
  if (onRequest_) {
    for (const QString& path : early) onRequest_(path);
  }
}

void SingleInstance::listen() {
  server_.close();
  // A socket left by a planner that crashed is removed first.
  QLocalServer::removeServer(name_);
  if (!server_.listen(name_)) qCWarning(bwInstance) << "cannot listen:" << server_.errorString();
}

void SingleInstance::repair() {
  if (!lock_) return;
  if (host::localChannelsAreFiles() && !QFileInfo::exists(server_.fullServerName())) {
    qCWarning(bwInstance) << "the socket was removed; listening anew";
    listen();
  }
  if (!QFileInfo::exists(lockPath_)) {
    // The lock file (or its whole folder) was removed: take it again, so that a later start
    // sees this planner.
    QDir().mkpath(QFileInfo(lockPath_).absolutePath());
    // The old lock lets go first (so that it never removes the new file later); it removes the
    // file at its path, so one is put there for it.
    QFile(lockPath_).open(QIODevice::WriteOnly);
    lock_->unlock();
    auto lock = std::make_unique<QLockFile>(lockPath_);
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
      lock_ = std::move(lock);
    } else {
      qCWarning(bwInstance) << "the lock file was removed and cannot be made again:" << lock->error();
    }
  }
}

SingleInstance::~SingleInstance() {
  server_.close();
  if (lock_) lock_->unlock();
}

}  // namespace bw
