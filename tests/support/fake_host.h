#pragma once
// A host for tests: files live in memory, every call is recorded, answers come through the
// event loop like the real host's, an operation's answers can be held back until released,
// and an operation can be made to fail with a chosen text.

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/host_services.h"

namespace bwtest {

struct HostCall {
  std::string op;       // "app_paths", "write_text_file", "saveFileDialog", "setWindowTitle", ...
  std::string path;     // path, title or dialog title
  std::string content;  // contents or data
};

class FakeHost : public bw::host::HostServices {
 public:
  FakeHost();
  ~FakeHost() override;

  // ---- test controls ----
  std::map<std::string, std::string> files;  // path -> text
  // Folders by path whose identity is not the usual one (a removed disk: another folder, or
  // none); every other folder exists with an identity made from its path.
  std::map<std::string, bw::host::FolderId> folders;
  // Modification times by path: every write moves a file's time past all others; a file the
  // test put there without one is older than every written one.
  std::map<std::string, std::int64_t> modified;
  bw::host::AppPaths paths{"/data/nl.balkwerk.planner/autosave.bwproj",
                           "/data/nl.balkwerk.planner/session.json"};
  std::vector<HostCall> calls;
  // Answers of the dialogs, in order; an empty optional is a cancel.
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  // Answers of the image chooser, in order; an empty optional is a cancel.
  std::deque<std::optional<bw::host::ChosenImage>> imageAnswers;
  std::string title;  // last title set
  bw::host::CloseHandler closeHandler;
  int destroyed = 0;

  // Every later call of `op` fails with `error` (until cleared with an empty text).
  void failOperation(const std::string& op, std::string error);
  // Answers of `op` wait until release(op).
  void hold(const std::string& op);
  void release(const std::string& op);
  int heldCount(const std::string& op) const;
  // Names of the recorded calls, in order.
  std::vector<std::string> callNames() const;
  // Delivers everything that is due by running the event loop until nothing is pending.
  void settle();

  // ---- HostServices ----
  void appPaths(bw::host::Callback<bw::host::AppPaths> done) override;
  void fileExists(std::string path, bw::host::Callback<bool> done) override;
  void readTextFile(std::string path, bw::host::Callback<std::string> done) override;
  void writeTextFile(std::string path, std::string contents,
                     bw::host::Callback<bw::host::Done> done) override;
  void writeBase64File(std::string path, std::string data,
                       bw::host::Callback<bw::host::Done> done) override;
  // The stamp of an in-memory file: its size and the hash of its text.
  void fileStamp(std::string path,
                 bw::host::Callback<std::optional<bw::host::FileStamp>> done) override;
  void folderOf(std::string path,
                bw::host::Callback<std::optional<bw::host::FolderId>> done) override;
  void listFiles(std::string folder, std::string prefix, std::string suffix,
                 bw::host::Callback<std::vector<std::string>> done) override;
  void openFileDialog(bw::host::OpenDialogOptions options,
                      bw::host::Callback<std::optional<std::string>> done) override;
  void saveFileDialog(bw::host::SaveDialogOptions options,
                      bw::host::Callback<std::optional<std::string>> done) override;
  void chooseImageFile(bw::host::OpenDialogOptions options, std::size_t maxBytes,
                       bw::host::Callback<std::optional<bw::host::ChosenImage>> done) override;
  void setWindowTitle(std::string title, bw::host::Callback<bw::host::Done> done) override;
  void registerCloseHandler(bw::host::CloseHandler handler) override;
  void destroyWindow() override;

 private:
  void answer(const std::string& op, std::function<void()> deliver);
  std::optional<std::string> failureOf(const std::string& op) const;
  bw::host::FolderId folderIdOf(const std::string& path) const;

  std::unique_ptr<QObject> context_;
  std::map<std::string, std::string> failures_;
  std::set<std::string> held_;
  std::map<std::string, std::deque<std::function<void()>>> heldAnswers_;
  int inFlight_ = 0;
  std::int64_t writes_ = 0;
};

// A host that does nothing, for benchmarks of the window's parts; its save dialog gives
// `saveAnswer` (cancelled unless set) and its writes succeed without writing.
struct NullHost : bw::host::HostServices {
  std::optional<std::string> saveAnswer;
  void appPaths(bw::host::Callback<bw::host::AppPaths>) override {}
  void fileExists(std::string, bw::host::Callback<bool>) override {}
  void readTextFile(std::string, bw::host::Callback<std::string>) override {}
  void writeTextFile(std::string, std::string, bw::host::Callback<bw::host::Done>) override {}
  void writeBase64File(std::string, std::string, bw::host::Callback<bw::host::Done> done) override {
    done(bw::host::Answer<bw::host::Done>::success({}));
  }
  void openFileDialog(bw::host::OpenDialogOptions, bw::host::Callback<std::optional<std::string>>) override {}
  void saveFileDialog(bw::host::SaveDialogOptions,
                      bw::host::Callback<std::optional<std::string>> done) override {
    done(bw::host::Answer<std::optional<std::string>>::success(saveAnswer));
  }
  void chooseImageFile(bw::host::OpenDialogOptions, std::size_t,
                       bw::host::Callback<std::optional<bw::host::ChosenImage>>) override {}
  void setWindowTitle(std::string, bw::host::Callback<bw::host::Done>) override {}
  void registerCloseHandler(bw::host::CloseHandler) override {}
  void destroyWindow() override {}
};

}  // namespace bwtest
