// One planner per user: a later start hands its request to the running one, and the lock of a
// planner that crashed does not block the next start.

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "desktop/single_instance.h"

namespace fs = std::filesystem;

namespace bw {
namespace {

QString folderFor(const char* name) {
  const fs::path dir = fs::temp_directory_path() / ("bw-instance-" + std::to_string(::getpid()) + name);
  fs::remove_all(dir);
  return QString::fromStdString(dir.string());
}

TEST(SingleInstance, ALaterStartHandsItsFileToTheRunningPlanner) {
  const QString folder = folderFor("handover");
  ClaimOutcome outcome = ClaimOutcome::handedOver;
  auto first = SingleInstance::claim(folder, QString(), &outcome);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(outcome, ClaimOutcome::owner);
  std::vector<QString> requests;
  first->setRequestHandler([&](const QString& path) { requests.push_back(path); });
  // The later start runs in a process of its own, as it would.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ClaimOutcome second = ClaimOutcome::owner;
    auto instance = SingleInstance::claim(folder, QStringLiteral("/p/Plan één.bwproj"), &second);
    _exit(second == ClaimOutcome::handedOver && !instance ? 0 : 1);
  }
  int status = -1;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20000));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !requests.empty(); }, 5000));
  EXPECT_EQ(requests, std::vector<QString>{QStringLiteral("/p/Plan één.bwproj")});
  first.reset();
  fs::remove_all(folder.toStdString());
}

// After a crash and a restart the new planner may get the number the old one had: a lock that
// names this very process is a leftover, never a running planner.
TEST(SingleInstance, ALockThatNamesThisProcessIsALeftover) {
  const QString folder = folderFor("own-number");
  fs::create_directories(folder.toStdString());
  {
    QFile lock(folder + QStringLiteral("/planner.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
               QCoreApplication::applicationName().toUtf8() + '\n' +
               QSysInfo::machineHostName().toUtf8() + '\n');
  }
  ClaimOutcome outcome = ClaimOutcome::unreachable;
  auto instance = SingleInstance::claim(folder, QString(), &outcome, 300);
  EXPECT_NE(instance, nullptr);
  EXPECT_EQ(outcome, ClaimOutcome::owner);
  instance.reset();
  fs::remove_all(folder.toStdString());
}

TEST(SingleInstance, TheLockOfACrashedPlannerIsTakenOver) {
  const QString folder = folderFor("stale");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ClaimOutcome outcome = ClaimOutcome::handedOver;
    auto instance = SingleInstance::claim(folder, QString(), &outcome);
    _exit(instance ? 0 : 1);  // ends without letting go of its lock or its socket
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(folder.toStdString() + "/planner.lock"));
  ClaimOutcome outcome = ClaimOutcome::handedOver;
  auto next = SingleInstance::claim(folder, QString(), &outcome);
  EXPECT_NE(next, nullptr);
  EXPECT_EQ(outcome, ClaimOutcome::owner);
  next.reset();
  fs::remove_all(folder.toStdString());
}

// A later start in a process of its own; its outcome as the exit status.
pid_t startLater(const QString& folder, const QString& request, int patienceMs = 5000) {
  const pid_t child = ::fork();
  if (child == 0) {
    ClaimOutcome outcome = ClaimOutcome::owner;
    auto instance = SingleInstance::claim(folder, request, &outcome, patienceMs);
    _exit(static_cast<int>(outcome));
  }
  return child;
}

ClaimOutcome outcomeOf(pid_t child) {
  int status = -1;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20000));
  return WIFEXITED(status) ? static_cast<ClaimOutcome>(WEXITSTATUS(status)) : ClaimOutcome::unlocked;
}

TEST(SingleInstance, ARemovedSocketOrLockFileNeverMakesASecondPlanner) {
  const QString folder = folderFor("removed");
  // The session's runtime folder, as the program always has one.
  const QString runtime = folderFor("runtime");
  fs::create_directories(runtime.toStdString());
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  ClaimOutcome outcome = ClaimOutcome::handedOver;
  auto first = SingleInstance::claim(folder, QString(), &outcome);
  ASSERT_EQ(outcome, ClaimOutcome::owner);
  std::vector<QString> requests;
  first->setRequestHandler([&](const QString& path) { requests.push_back(path); });
  // A cleaner removes the socket: the planner listens anew and the next start reaches it.
  ASSERT_TRUE(fs::remove(first->socketPath().toStdString()));
  first->repair();
  EXPECT_EQ(outcomeOf(startLater(folder, QStringLiteral("/p/a.bwproj"))), ClaimOutcome::handedOver);
  // The whole data folder goes, lock file and all: the next start takes the free lock, finds the
  // planner answering and hands over all the same; the planner makes its lock file again.
  fs::remove_all(folder.toStdString());
  EXPECT_EQ(outcomeOf(startLater(folder, QStringLiteral("/p/b.bwproj"))), ClaimOutcome::handedOver);
  first->repair();
  EXPECT_TRUE(fs::exists(folder.toStdString() + "/planner.lock"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() == 2; }, 5000));
  EXPECT_EQ(requests, (std::vector<QString>{QStringLiteral("/p/a.bwproj"), QStringLiteral("/p/b.bwproj")}));
  EXPECT_TRUE(first->socketPath().startsWith(runtime));
  first.reset();
  fs::remove_all(folder.toStdString());
  fs::remove_all(runtime.toStdString());
  if (oldRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST(SingleInstance, APlannerThatHoldsTheLockButDoesNotAnswerIsNeverIgnored) {
  const QString folder = folderFor("hung");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t owner = ::fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    ClaimOutcome outcome = ClaimOutcome::handedOver;
    auto instance = SingleInstance::claim(folder, QString(), &outcome);
    const char byte = instance ? 1 : 0;
    (void)::write(ready[1], &byte, 1);
    for (;;) ::pause();  // holds the lock; stopped below, so it answers nobody
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  ::kill(owner, SIGSTOP);
  EXPECT_EQ(outcomeOf(startLater(folder, QStringLiteral("/p/c.bwproj"), 1500)), ClaimOutcome::unreachable);
  ::kill(owner, SIGKILL);
  ::waitpid(owner, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  fs::remove_all(folder.toStdString());
}

}  // namespace
}  // namespace bw
