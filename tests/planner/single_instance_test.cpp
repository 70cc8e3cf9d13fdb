// One planner per user: a later start hands its request to the running one, and the lock of a
// planner that crashed does not block the next start.

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "planner/single_instance.h"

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
  bool handedOver = true;
  auto first = SingleInstance::claim(folder, QString(), &handedOver);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(handedOver);
  std::vector<QString> requests;
  first->onRequest = [&](const QString& path) { requests.push_back(path); };
  // The later start runs in a process of its own, as it would.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool handed = false;
    auto second = SingleInstance::claim(folder, QStringLiteral("/p/Plan één.bwproj"), &handed);
    _exit(handed && !second ? 0 : 1);
  }
  int status = -1;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20000));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !requests.empty(); }, 5000));
  EXPECT_EQ(requests, std::vector<QString>{QStringLiteral("/p/Plan één.bwproj")});
  first.reset();
  fs::remove_all(folder.toStdString());
}

TEST(SingleInstance, TheLockOfACrashedPlannerIsTakenOver) {
  const QString folder = folderFor("stale");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool handed = false;
    auto instance = SingleInstance::claim(folder, QString(), &handed);
    _exit(instance ? 0 : 1);  // ends without letting go of its lock or its socket
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(folder.toStdString() + "/planner.lock"));
  bool handedOver = true;
  auto next = SingleInstance::claim(folder, QString(), &handedOver);
  EXPECT_NE(next, nullptr);
  EXPECT_FALSE(handedOver);
  next.reset();
  fs::remove_all(folder.toStdString());
}

}  // namespace
}  // namespace bw
