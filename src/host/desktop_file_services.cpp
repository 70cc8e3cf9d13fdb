/*
 * Runs blocking file operations away from the GUI thread. Each request packs its arguments into a
 * closure around a function that does the work at once, and submit turns that into a job on jobs_.
 * The single worker takes jobs in the order they were queued, so a read asked for after a write
 * runs after it. The answer returns as a queued call on context_, so a callback runs later from
 * the event loop, not inside the request. mutex_ guards jobs_ and stopping_, and wake_ announces a
 * change to either.
 */
#include "host/desktop_file_services.h"

#include "host/log.h"
#include <QMetaObject>
#include <QObject>

#include "host/file_ops.h"

Q_LOGGING_CATEGORY(bwHost, "bw.host")

namespace bw::host {

DesktopFileServices::DesktopFileServices() : context_(std::make_unique<QObject>()) {
  // Started in the body, when the mutex, the queue and context_ already exist for the worker to
  // use.
  worker_ = std::thread([this] { workerLoop(); });
}

DesktopFileServices::~DesktopFileServices() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that the worker cannot miss the wake-up between testing its condition
    // and going to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // Blocks until the queue is empty. Jobs hold a plain pointer to context_, so the worker must
  // have ended before the members are destroyed.
  worker_.join();
  // Answers still queued for the GUI thread are dropped with the context object.
}

void DesktopFileServices::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void DesktopFileServices::workerLoop() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and everything asked for is done
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run without the lock, so that enqueue does not wait for a slow disk.
    job();
  }
}

template <typename T>
void DesktopFileServices::submit(std::function<Answer<T>()> work, Callback<T> done) {
  QObject* context = context_.get();
  enqueue([work = std::move(work), done = std::move(done), context]() mutable {
    // A job that throws (out of memory, say) fails like any other: the worker goes on.
    Answer<T> answer = Answer<T>::failure("internal error");
    // Something thrown that is no std::exception leaves the plain "internal error" from above as
    // the answer.
    try {
      answer = work();
    } catch (const std::exception& e) {
      answer = Answer<T>::failure(std::string("internal error: ") + e.what());
    } catch (...) {
    }
    // Logged before the answer is moved into the queued call.
    if (!answer.ok()) qCWarning(bwHost) << answer.error.c_str();
    QMetaObject::invokeMethod(
        context,
        [done = std::move(done), answer = std::move(answer)]() mutable {
          // An empty callback is allowed: the work is still done and a failure still logged.
          if (done) done(std::move(answer));
        },
        Qt::QueuedConnection);
  });
}

void DesktopFileServices::appPaths(Callback<AppPaths> done) {
  submit<AppPaths>([] { return appPathsNow(); }, std::move(done));
}

void DesktopFileServices::fileExists(std::string path, Callback<bool> done) {
  submit<bool>([path = std::move(path)] { return Answer<bool>::success(fileExistsNow(path)); },
               std::move(done));
}

void DesktopFileServices::readTextFile(std::string path, Callback<std::string> done) {
  submit<std::string>([path = std::move(path)] { return readTextFileNow(path); }, std::move(done));
}

void DesktopFileServices::readBytesFile(std::string path, Callback<std::string> done) {
  submit<std::string>([path = std::move(path)] { return readBytesFileNow(path); }, std::move(done));
}

void DesktopFileServices::writeTextFile(std::string path, std::string contents,
                                        Callback<Done> done) {
  // The strings are moved into the job, because the worker may reach it long after this call has
  // returned.
  submit<Done>([path = std::move(path), contents = std::move(contents)] {
    return writeTextFileNow(path, contents);
  }, std::move(done));
}

void DesktopFileServices::writeBase64File(std::string path, std::string data,
                                          Callback<Done> done) {
  submit<Done>([path = std::move(path), data = std::move(data)] {
    return writeBase64FileNow(path, data);
  }, std::move(done));
}

void DesktopFileServices::fileStamp(std::string path, Callback<std::optional<FileStamp>> done) {
  submit<std::optional<FileStamp>>([path = std::move(path)] { return fileStampNow(path); },
                                   std::move(done));
}

void DesktopFileServices::folderOf(std::string path, Callback<std::optional<FolderId>> done) {
  submit<std::optional<FolderId>>(
      [path = std::move(path)] { return Answer<std::optional<FolderId>>::success(folderOfNow(path)); },
      std::move(done));
}

void DesktopFileServices::listFiles(std::string folder, std::string prefix, std::string suffix,
                                    Callback<std::vector<std::string>> done) {
  submit<std::vector<std::string>>(
      [folder = std::move(folder), prefix = std::move(prefix), suffix = std::move(suffix)] {
        return Answer<std::vector<std::string>>::success(listFilesNow(folder, prefix, suffix));
      },
      std::move(done));
}

void DesktopFileServices::readImageFile(std::string path, std::size_t maxBytes,
                                        Callback<std::optional<ChosenImage>> done) {
  submit<std::optional<ChosenImage>>(
      [path = std::move(path), maxBytes]() -> Answer<std::optional<ChosenImage>> {
        Answer<ChosenImage> read = readImageFileNow(path, maxBytes);
        if (!read.ok()) return Answer<std::optional<ChosenImage>>::failure(read.error);
        // The callback's type allows for no image, but this path gives either an image or a
        // failure.
        return Answer<std::optional<ChosenImage>>::success(std::move(*read.value));
      },
      std::move(done));
}

}  // namespace bw::host
