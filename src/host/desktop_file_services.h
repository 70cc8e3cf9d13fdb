#pragma once
// The desktop host's file operations: carried out one after another on one worker thread and
// answered on the thread that created the host (the GUI thread), through its event loop.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "host/host_services.h"

class QObject;

namespace bw::host {

class DesktopFileServices : public HostServices {
 public:
  DesktopFileServices();
  // Finishes every operation already asked for (writes are never dropped), then stops.
  ~DesktopFileServices() override;

  void appPaths(Callback<AppPaths> done) override;
  void fileExists(std::string path, Callback<bool> done) override;
  void readTextFile(std::string path, Callback<std::string> done) override;
  void readBytesFile(std::string path, Callback<std::string> done) override;
  void writeTextFile(std::string path, std::string contents, Callback<Done> done) override;
  void writeBase64File(std::string path, std::string data, Callback<Done> done) override;
  void fileStamp(std::string path, Callback<std::optional<FileStamp>> done) override;
  void folderOf(std::string path, Callback<std::optional<FolderId>> done) override;
  void listFiles(std::string folder, std::string prefix, std::string suffix,
                 Callback<std::vector<std::string>> done) override;

 protected:
  // Reads a chosen image file on the worker thread.
  void readImageFile(std::string path, std::size_t maxBytes,
                     Callback<std::optional<ChosenImage>> done);

 private:
  // Runs `work` on the worker thread and hands its answer to `done` on the GUI thread.
  template <typename T>
  void submit(std::function<Answer<T>()> work, Callback<T> done);
  void enqueue(std::function<void()> job);
  void workerLoop();

  std::unique_ptr<QObject> context_;  // lives on the GUI thread; answers are delivered to it
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace bw::host
