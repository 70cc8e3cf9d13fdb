/*
 * Moves signals out of handler context, where few calls are allowed, into the event loop through a
 * socket pair. The pair is shared by the process and outlives the object, so a later instance uses
 * it again.
 */
#include "desktop/termination.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(bwShell, "bw.shell")

namespace bw {
namespace {

// The handler only writes one byte; the GUI thread reads it through the notifier.
int signalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int) {
  // The write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = 1;
  (void)!::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignalFn, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignalFn)) {
  if (signalPipe[0] < 0) {
    // Non-blocking, so that the read loop ends once the channel is drained instead of freezing the
    // GUI thread.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
      qCWarning(bwShell) << "no signal channel:" << std::strerror(errno);
      return;
    }
  }
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buffer[64];
    int count = 0;
    ssize_t n;
    while ((n = ::read(signalPipe[0], buffer, sizeof buffer)) > 0) count += static_cast<int>(n);
    for (int i = 0; i < count; ++i) deliver();
  });
  // Installed only once the channel exists; if that failed, the signals keep their earlier
  // disposition.
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

void TerminationSignals::deliver() {
  if (onSignal_) onSignal_();
}

TerminationSignals::~TerminationSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

}  // namespace bw
