#include "host/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/file_ops_parts.h"
#include "host/log.h"

// The file operations on POSIX systems.

namespace bw::host {
namespace {

using namespace parts;

Answer<Done> ok() { return Answer<Done>::success(Done{}); }
Answer<Done> fail(int code) { return Answer<Done>::failure(systemError(code)); }

// The file a write to `path` really replaces: the end of a chain of symbolic links, so that the
// link itself stays a link.
std::string resolveLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t len = ::readlink(current.c_str(), target.data(), target.size());
    if (len < 0) return current;
    target.resize(static_cast<std::size_t>(len));
    const fs::path t(target);
    current = t.is_absolute() ? target : (fs::path(current).parent_path() / t).string();
  }
  return current;
}

int syncFolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int rc = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot flush a folder; the rename has happened either way.
  return rc == EINVAL ? 0 : rc;
}

}  // namespace

int createFolders(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ec.value();
  return 0;
}

std::string systemError(int code) {
  char buffer[256];
  // The GNU strerror_r returns the message, which may or may not be in the buffer.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(code) + ")";
}

std::string roamingDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return xdg;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return (fs::path(home) / ".local" / "share").string();
  }
  return {};
}

bool fileExistsNow(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Answer<std::string> readBytesFileNow(const std::string& path) {
  // Non-blocking, so that a named pipe at the path cannot hang the worker; only a regular file
  // is read, and never more than kMaxReadBytes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Answer<std::string>::failure(systemError(errno));
  auto failWith = [fd](std::string error) {
    ::close(fd);
    return Answer<std::string>::failure(std::move(error));
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failWith(systemError(errno));
  if (S_ISDIR(st.st_mode)) return failWith(systemError(EISDIR));
  if (!S_ISREG(st.st_mode)) return failWith("not a regular file");
  if (st.st_size > static_cast<off_t>(kMaxReadBytes)) return failWith(systemError(EFBIG));
  // Read straight into the text, with room for one more byte to see the end of a file that
  // grew since it was measured.
  std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t used = 0;
  while (true) {
    if (used == bytes.size()) {
      // The file grew while it is read: the bound holds for what is read, too.
      if (bytes.size() > kMaxReadBytes) return failWith(systemError(EFBIG));
      bytes.resize(std::min(kMaxReadBytes + 1, bytes.size() * 2));
    }
    const ssize_t r = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (r < 0) {
      if (errno == EINTR) continue;
      return failWith(systemError(errno));
    }
    if (r == 0) break;
    used += static_cast<std::size_t>(r);
  }
  if (used > kMaxReadBytes) return failWith(systemError(EFBIG));
  bytes.resize(used);
  ::close(fd);
  return Answer<std::string>::success(std::move(bytes));
}

namespace {

bool sameFile(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The permission bits a newly created file gets: 0666 less the process's umask, read without
// changing it.
mode_t newFileMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

struct TempFile {
  int fd = -1;
  int error = 0;
  std::string path;
};

TempFile takeTempFile(const std::string& target) {
  const fs::path targetPath(target);
  const std::string prefix =
      (targetPath.parent_path() / tempPrefixFor(targetPath.filename().string())).string();
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string tmp = prefix + randomPart() + std::string(kTempSuffix);
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return {-1, errno, {}};
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return {fd, 0, std::move(tmp)};
  }
  return {-1, EEXIST, {}};
}

// Removes the marked file at `path` when it is a regular file of this user that no writer holds.
bool removeIfStale(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                     ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path) &&
                     ::unlink(path.c_str()) == 0;
  ::close(fd);
  return stale;
}

// Removes the stale marked files in `folder` whose names start with `prefix` (empty: all).
std::size_t sweepStaleTempFiles(const fs::path& folder, const std::string& prefix) {
  std::size_t removed = 0;
  std::error_code error;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!hasTempMark(name) || !name.starts_with(prefix)) continue;
    if (removeIfStale(it->path().string())) ++removed;
  }
  return removed;
}

}  // namespace

std::vector<std::string> listFilesNow(const std::string& folder, std::string_view prefix,
                                      std::string_view suffix) {
  std::vector<std::string> found;
  std::error_code error;
  fs::directory_iterator it(pathOf(folder), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = textOf(it->path().filename());
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
      continue;
    }
    std::error_code kind;
    if (fs::is_regular_file(it->path(), kind)) found.push_back(textOf(it->path()));
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::size_t removeStaleTempFiles(const std::string& folder) {
  return sweepStaleTempFiles(folder, {});
}

FolderId folderOfNow(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Answer<std::optional<FileStamp>> fileStampNow(const std::string& path) {
  using Result = Answer<std::optional<FileStamp>>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Result::success(std::nullopt);
    return Result::failure(systemError(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Result::success(std::nullopt);
  }
  FileStamp stamp;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.folder = folderOfNow(path);
  ContentHasher hasher;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      return Result::failure(systemError(code));
    }
    if (n == 0) break;
    hasher.add(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  stamp.contentHash = hasher.value();
  return Result::success(stamp);
}

Answer<Done> replaceFile(const std::string& requested, std::string_view bytes) {
  const std::string path = resolveLinks(requested);
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    if (const int code = createFolders(parent.string())) return fail(code);
  }
  for (int attempt = 0;; ++attempt) {
    // A replaced file keeps its permission bits; a new one gets the usual 0666 less the umask.
    struct stat existing {};
    const bool hadTarget = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    const TempFile temp = takeTempFile(path);
    if (temp.fd < 0) return fail(temp.error);
    const int fd = temp.fd;
    const std::string& tmp = temp.path;
    // Every failure from here on removes the temporary file again: a stale copy must not keep
    // a full disk full.
    auto abandon = [&](Answer<Done> answer) {
      if (sameFile(fd, tmp)) ::unlink(tmp.c_str());
      ::close(fd);
      return answer;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return abandon(fail(errno));
      }
      if (w == 0) return abandon(Answer<Done>::failure("failed to write whole buffer"));
      done += static_cast<std::size_t>(w);
    }
    if (::fchmod(fd, hadTarget ? (existing.st_mode & 07777) : newFileMode()) != 0) {
      return abandon(fail(errno));
    }
    if (::fsync(fd) != 0) return abandon(fail(errno));

    if (::rename(tmp.c_str(), path.c_str()) != 0) {
      const int code = errno;
      if (code == ENOENT) {
        // The temporary file was taken away by someone else: never remove the target for that.
        ::close(fd);
        if (attempt < 3) continue;
        return fail(code);
      }
      // Second chance: only an empty folder standing at the target blocks the rename in a way
      // that removing it mends. A file is never removed here: rename replaces files itself.
      struct stat blocker {};
      if (::lstat(path.c_str(), &blocker) == 0 && S_ISDIR(blocker.st_mode) &&
          ::rmdir(path.c_str()) == 0 && ::rename(tmp.c_str(), path.c_str()) == 0) {
        // renamed after all
      } else {
        return abandon(fail(code));
      }
    }
    // The lock is let go only now that the file has its final name.
    ::close(fd);
    break;
  }
  // Leftovers of earlier writes of this target that were killed half-way.
  sweepStaleTempFiles(parent, tempPrefixFor(fs::path(path).filename().string()));
  // The rename has happened: the new text is in place, whatever the folder flush says.
  if (const int code = syncFolderOf(path)) {
    qCWarning(bwHost) << "folder flush after writing" << path.c_str() << "failed:"
                      << systemError(code).c_str();
  }
  return ok();
}

Answer<ChosenImage> readImageFileNow(const std::string& path, std::size_t maxBytes) {
  ChosenImage image;
  image.name = fs::path(path).filename().string();
  image.mediaType = imageMediaType(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Answer<ChosenImage>::failure(systemError(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Answer<ChosenImage>::failure("not a regular file");
  }
  image.size = static_cast<std::size_t>(st.st_size);
  if (image.size <= maxBytes) {
    image.bytes.resize(image.size);
    std::size_t done = 0;
    while (done < image.size) {
      const ssize_t r = ::read(fd, image.bytes.data() + done, image.size - done);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        const int code = errno;
        ::close(fd);
        return Answer<ChosenImage>::failure(systemError(code));
      }
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    image.bytes.resize(done);
    image.size = done;
  }
  ::close(fd);
  return Answer<ChosenImage>::success(std::move(image));
}

}  // namespace bw::host
