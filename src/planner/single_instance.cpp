#include "planner/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(bwInstance, "bw.shell.instance")

namespace bw {
namespace {

QString serverName(const QString& lockPath) {
  // Unique per lock file, and so per user and data folder.
  return QStringLiteral("balkwerk-") +
         QString::fromLatin1(QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha1)
                                 .toHex()
                                 .left(16));
}

bool handOver(const QString& name, const QString& request) {
  // The running planner may still be starting: try for a few seconds.
  for (int attempt = 0; attempt < 50; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(100)) {
      const QByteArray line = request.toUtf8() + '\n';
      const bool accepted = socket.write(line) == line.size();
      socket.flush();
      // flush() may already have handed everything to the system.
      const bool written = accepted && (socket.bytesToWrite() == 0 || socket.waitForBytesWritten(2000));
      socket.disconnectFromServer();
      if (written) return true;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& folder, const QString& request,
                                                      bool* handedOver) {
  *handedOver = false;
  QDir().mkpath(folder);
  const QString lockPath = QDir(folder).filePath(QStringLiteral("planner.lock"));
  const QString name = serverName(lockPath);
  auto lock = std::make_unique<QLockFile>(lockPath);
  lock->setStaleLockTime(0);  // stale only when its process is gone
  if (!lock->tryLock(0)) {
    if (lock->error() == QLockFile::LockFailedError) {
      if (handOver(name, request)) {
        *handedOver = true;
        return nullptr;
      }
      qCWarning(bwInstance) << "the running planner did not answer; starting anyway";
    } else {
      qCWarning(bwInstance) << "no instance lock:" << lock->error();
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(nullptr, name));
  }
  return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(lock), name));
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock, const QString& name)
    : lock_(std::move(lock)) {
  if (!lock_) return;  // not the owner: no server of its own
  // A socket left by a planner that crashed is removed first.
  QLocalServer::removeServer(name);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(name)) {
    qCWarning(bwInstance) << "cannot listen:" << server_.errorString();
    return;
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        while (socket->canReadLine()) {
          const QString line = QString::fromUtf8(socket->readLine()).chopped(1);
          if (onRequest) onRequest(line);
        }
      });
    }
  });
}

SingleInstance::~SingleInstance() {
  server_.close();
  if (lock_) lock_->unlock();
}

}  // namespace bw
