/*
 * Plays the host's file, dialog and window operations against maps and queues that a test fills. A
 * call is recorded at once, and its answer goes through answer(), which either parks it while the
 * operation is held or posts it to the Qt event loop. Chosen failures and dialog choices are fixed
 * at the moment of the call, while file contents are read or changed only when the answer is
 * delivered. A test therefore makes its calls, releases what it held and then runs settle() before
 * it looks at the results.
 */
#include "fake_host.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "host/base64_strict.h"

namespace bwtest {

using namespace bw::host;

// The context object is the receiver of the queued answers. Qt drops events posted to a destroyed
// object, so answers still queued when the host goes away never run with a dangling this.
FakeHost::FakeHost() : context_(std::make_unique<QObject>()) {}
FakeHost::~FakeHost() = default;

void FakeHost::failOperation(const std::string& op, std::string error) {
  if (error.empty()) {
    failures_.erase(op);
  } else {
    failures_[op] = std::move(error);
  }
}

void FakeHost::hold(const std::string& op) { held_.insert(op); }

void FakeHost::release(const std::string& op) {
  // The hold has to be lifted first, or answer() would park the same answers again. They are
  // posted in call order and not run here, so they arrive only once the event loop turns.
  held_.erase(op);
  auto queue = std::move(heldAnswers_[op]);
  heldAnswers_.erase(op);
  for (auto& deliver : queue) answer(op, std::move(deliver));
}

int FakeHost::heldCount(const std::string& op) const {
  // Uses find because operator[] would add an entry, which a const method cannot do.
  auto it = heldAnswers_.find(op);
  return it == heldAnswers_.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<std::string> FakeHost::callNames() const {
  std::vector<std::string> names;
  for (const HostCall& c : calls) names.push_back(c.op);
  return names;
}

void FakeHost::settle() {
  // A callback may make further calls, which raise the count again and keep the loop going. The
  // limit of 1000 rounds stops a chain that never ends from hanging the test. Held answers are not
  // counted, so they don't keep it waiting.
  for (int i = 0; i < 1000 && inFlight_ > 0; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // One more pass runs events that the count doesn't cover, such as those posted by the last
  // callbacks.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void FakeHost::answer(const std::string& op, std::function<void()> deliver) {
  if (held_.contains(op)) {
    heldAnswers_[op].push_back(std::move(deliver));
    return;
  }
  ++inFlight_;
  QMetaObject::invokeMethod(
      context_.get(),
      [this, deliver = std::move(deliver)] {
        // Counted down before the callback runs, so that a settle() called inside it doesn't wait
        // for the answer being delivered.
        --inFlight_;
        deliver();
      },
      Qt::QueuedConnection);
}

std::optional<std::string> FakeHost::failureOf(const std::string& op) const {
  auto it = failures_.find(op);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

void FakeHost::appPaths(Callback<AppPaths> done) {
  calls.push_back({std::string(kAppPaths), "", ""});
  // Looked up now, not on delivery: changing the failure while an answer is held affects later
  // calls only.
  const auto failure = failureOf(std::string(kAppPaths));
  answer(std::string(kAppPaths), [=, this] {
    done(failure ? Answer<AppPaths>::failure(*failure) : Answer<AppPaths>::success(paths));
  });
}

void FakeHost::fileExists(std::string path, Callback<bool> done) {
  calls.push_back({std::string(kFileExists), path, ""});
  // The map is consulted on delivery, so a file added while this answer is held counts as
  // existing.
  answer(std::string(kFileExists), [=, this] { done(Answer<bool>::success(files.contains(path))); });
}

void FakeHost::readTextFile(std::string path, Callback<std::string> done) {
  calls.push_back({std::string(kReadTextFile), path, ""});
  const auto failure = failureOf(std::string(kReadTextFile));
  answer(std::string(kReadTextFile), [=, this] {
    if (failure) return done(Answer<std::string>::failure(*failure));
    auto it = files.find(path);
    if (it == files.end()) {
      return done(Answer<std::string>::failure("No such file or directory (os error 2)"));
    }
    done(Answer<std::string>::success(it->second));
  });
}

void FakeHost::fileStamp(std::string path, Callback<std::optional<bw::host::FileStamp>> done) {
  calls.push_back({std::string(kFileStamp), path, ""});
  answer(std::string(kFileStamp), [=, this] {
    auto it = files.find(path);
    if (it == files.end()) return done(Answer<std::optional<bw::host::FileStamp>>::success(std::nullopt));
    bw::host::FileStamp stamp;
    stamp.size = it->second.size();
    // Size and hash come from the text itself, so a test that edits the map directly changes the
    // stamp even though the modification time stays the same.
    stamp.contentHash = std::hash<std::string>{}(it->second);
    // Written files are ordered by their writes; a file the test put there is older than all.
    auto at = modified.find(path);
    stamp.modifiedNs = at != modified.end() ? at->second : 0;
    stamp.folder = folderIdOf(path);
    done(Answer<std::optional<bw::host::FileStamp>>::success(stamp));
  });
}

bw::host::FolderId FakeHost::folderIdOf(const std::string& path) const {
  // Two files in one folder share an identity, as it depends only on the text before the last
  // slash. Without a slash the whole path serves as the folder.
  const std::string folder = path.substr(0, path.find_last_of('/'));
  if (auto it = folders.find(folder); it != folders.end()) return it->second;
  return {true, 1, std::hash<std::string>{}(folder)};
}

void FakeHost::listFiles(std::string folder, std::string prefix, std::string suffix,
                         Callback<std::vector<std::string>> done) {
  calls.push_back({std::string(kListFiles), folder, prefix + "*" + suffix});
  answer(std::string(kListFiles), [=, this] {
    std::vector<std::string> found;
    for (const auto& [path, text] : files) {
      const std::size_t cut = path.find_last_of('/');
      const std::string name = path.substr(cut + 1);
      // Only direct children match, and the folder must be given without a trailing slash. The
      // length check keeps prefix and suffix from overlapping: "abc" does not match prefix "ab"
      // with suffix "bc", since 3 is less than 4.
      if (path.substr(0, cut) == folder && name.size() >= prefix.size() + suffix.size() &&
          name.starts_with(prefix) && name.ends_with(suffix)) {
        found.push_back(path);
      }
    }
    done(Answer<std::vector<std::string>>::success(found));
  });
}

void FakeHost::folderOf(std::string path,
                        Callback<std::optional<bw::host::FolderId>> done) {
  calls.push_back({std::string(kFolderOf), path, ""});
  answer(std::string(kFolderOf), [=, this] {
    done(Answer<std::optional<bw::host::FolderId>>::success(folderIdOf(path)));
  });
}

void FakeHost::writeTextFile(std::string path, std::string contents, Callback<Done> done) {
  calls.push_back({std::string(kWriteTextFile), path, contents});
  const auto failure = failureOf(std::string(kWriteTextFile));
  answer(std::string(kWriteTextFile), [=, this] {
    if (failure) return done(Answer<Done>::failure(*failure));
    // The write takes effect here, so while it is held, reads still find the old text. A failed
    // write leaves both maps untouched.
    files[path] = contents;
    modified[path] = ++writes_;
    done(Answer<Done>::success(Done{}));
  });
}

void FakeHost::writeBase64File(std::string path, std::string data, Callback<Done> done) {
  calls.push_back({std::string(kWriteBase64File), path, data});
  const auto failure = failureOf(std::string(kWriteBase64File));
  answer(std::string(kWriteBase64File), [=, this] {
    if (failure) return done(Answer<Done>::failure(*failure));
    const Base64Result decoded = decodeBase64Strict(trimUnicodeWhiteSpace(data));
    // Decoding comes before storing, so malformed data is answered with the decoder's error and an
    // existing file keeps its contents.
    if (!decoded.bytes) return done(Answer<Done>::failure(decoded.error));
    files[path] = *decoded.bytes;
    modified[path] = ++writes_;
    done(Answer<Done>::success(Done{}));
  });
}

void FakeHost::openFileDialog(OpenDialogOptions options,
                              Callback<std::optional<std::string>> done) {
  // The filters as "name: ext ext" lines.
  std::string filters;
  for (const auto& f : options.filters) {
    filters += f.name + ":";
    for (const auto& e : f.extensions) filters += " " + e;
    filters += "\n";
  }
  calls.push_back({"openFileDialog", options.title, filters});
  // The choice is taken at the call, so dialogs get their answers in the order they were opened,
  // even when held. With no answer queued the dialog counts as cancelled.
  std::optional<std::string> choice;
  if (!openAnswers.empty()) {
    choice = openAnswers.front();
    openAnswers.pop_front();
  }
  answer("openFileDialog",
         [=] { done(Answer<std::optional<std::string>>::success(choice)); });
}

void FakeHost::chooseImageFile(OpenDialogOptions options, std::size_t maxBytes,
                               Callback<std::optional<ChosenImage>> done) {
  calls.push_back({"chooseImageFile", options.title, ""});
  std::optional<ChosenImage> choice;
  if (!imageAnswers.empty()) {
    choice = imageAnswers.front();
    imageAnswers.pop_front();
  }
  // The size is kept, so the caller can still tell an image that is too large from an empty one.
  if (choice && choice->size > maxBytes) choice->bytes.clear();  // as the real host reads
  // Checked after the queue was popped: a failing call uses up an image answer too.
  if (auto error = failureOf("chooseImageFile")) {
    answer("chooseImageFile", [=] { done(Answer<std::optional<ChosenImage>>::failure(*error)); });
    return;
  }
  answer("chooseImageFile", [=] { done(Answer<std::optional<ChosenImage>>::success(choice)); });
}

void FakeHost::saveFileDialog(SaveDialogOptions options,
                              Callback<std::optional<std::string>> done) {
  calls.push_back({"saveFileDialog", options.title, options.defaultPath});
  std::optional<std::string> choice;
  if (!saveAnswers.empty()) {
    choice = saveAnswers.front();
    saveAnswers.pop_front();
  }
  answer("saveFileDialog",
         [=] { done(Answer<std::optional<std::string>>::success(choice)); });
}

void FakeHost::setWindowTitle(std::string newTitle, Callback<Done> done) {
  calls.push_back({"setWindowTitle", newTitle, ""});
  // Set at once, even while the answer is held.
  title = newTitle;
  answer("setWindowTitle", [=] {
    // The callback may be empty here.
    if (done) done(Answer<Done>::success(Done{}));
  });
}

void FakeHost::registerCloseHandler(CloseHandler handler) {
  calls.push_back({"registerCloseHandler", "", ""});
  closeHandler = std::move(handler);
}

void FakeHost::destroyWindow() {
  calls.push_back({"destroyWindow", "", ""});
  // Only counted; the fake has no window to close.
  ++destroyed;
}

}  // namespace bwtest
