// The desktop host answers on the thread that made it, in the order the calls were made.

#include "host/desktop_file_services.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace bw::host {
namespace {

// The window services come with the window; only the file operations are exercised here.
struct FileOnlyHost : DesktopFileServices {
  void openFileDialog(OpenDialogOptions, Callback<std::optional<std::string>>) override {}
  void saveFileDialog(SaveDialogOptions, Callback<std::optional<std::string>>) override {}
  void chooseImageFile(OpenDialogOptions, std::size_t, Callback<std::optional<ChosenImage>>) override {}
  void setWindowTitle(std::string, Callback<Done>) override {}
  void registerCloseHandler(CloseHandler) override {}
  void destroyWindow() override {}
};

TEST(DesktopHost, AnswersInOrderOnTheCallingThread) {
  int argc = 1;
  char name[] = "host_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("bw-desktop-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string target = (dir / "plan.bwproj").string();
  std::vector<std::string> order;
  const auto gui = std::this_thread::get_id();
  bool wrongThread = false;
  {
    FileOnlyHost host;
    host.writeTextFile(target, "een", [&](Answer<Done> a) {
      wrongThread |= std::this_thread::get_id() != gui;
      order.push_back(a.ok() ? "write1" : a.error);
    });
    host.writeTextFile(target, "twee", [&](Answer<Done> a) {
      order.push_back(a.ok() ? "write2" : a.error);
    });
    host.readTextFile(target, [&](Answer<std::string> a) {
      wrongThread |= std::this_thread::get_id() != gui;
      order.push_back(a.ok() ? "read:" + *a.value : a.error);
    });
    host.fileExists(target, [&](Answer<bool> a) { order.push_back(*a.value ? "exists" : "no"); });
    host.writeBase64File(target, "x", [&](Answer<Done> a) { order.push_back(a.error); });
    host.readTextFile((dir / "missing").string(),
                      [&](Answer<std::string> a) { order.push_back(a.error); });
    // Bounded wait for the worker; the assertions do not depend on how long it takes.
    for (int i = 0; i < 10000 && order.size() < 6; ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_FALSE(wrongThread);
  EXPECT_EQ(order, (std::vector<std::string>{"write1", "write2", "read:twee", "exists",
                                             "Invalid input length: 1",
                                             "No such file or directory (os error 2)"}));
  fs::remove_all(dir);
}

// Writes asked for just before the host goes away are still carried out: the last save of a
// closing program must reach the disk.
TEST(DesktopHost, QueuedWritesAreFinishedAtShutdown) {
  const fs::path dir = fs::temp_directory_path() / ("bw-shutdown-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    FileOnlyHost host;
    for (int i = 0; i < 20; ++i) {
      host.writeTextFile((dir / (std::to_string(i) + ".txt")).string(), std::string(50000, static_cast<char>('a' + i)),
                         {});
    }
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(fs::file_size(dir / (std::to_string(i) + ".txt")), 50000u) << i;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bw::host
