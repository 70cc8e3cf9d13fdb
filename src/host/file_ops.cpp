#include "host/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/base64_strict.h"
#include "host/log.h"

namespace bw::host {
namespace {

namespace fs = std::filesystem;

Answer<Done> ok() { return Answer<Done>::success(Done{}); }
Answer<Done> fail(int code) { return Answer<Done>::failure(systemError(code)); }

// Creates the folder and every missing folder above it.
int createFolders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ec.value();
  return 0;
}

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

std::string systemError(int code) {
  char buffer[256];
  // The GNU strerror_r returns the message, which may or may not be in the buffer.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(code) + ")";
}

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // Plain ASCII, eight bytes at a time.
    if (i + 8 <= n) {
      std::uint64_t eight;
      std::memcpy(&eight, s.data() + i, 8);
      if ((eight & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned cp;
    if (c >= 0xc2 && c <= 0xdf) {
      len = 2;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      len = 3;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3f);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
      return false;
    }
    i += len;
  }
  return true;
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

Answer<AppPaths> appPathsNow() {
  const std::string roaming = roamingDataFolder();
  if (roaming.empty()) return Answer<AppPaths>::failure("unknown path");
  const fs::path dataDirectory = fs::path(roaming) / kApplicationId;
  if (const int code = createFolders(dataDirectory)) {
    return Answer<AppPaths>::failure(systemError(code));
  }
  return Answer<AppPaths>::success(AppPaths{(dataDirectory / "autosave.bwproj").string(),
                                            (dataDirectory / "session.json").string()});
}

bool fileExistsNow(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Answer<std::string> readTextFileNow(const std::string& path) {
  Answer<std::string> read = readBytesFileNow(path);
  if (!read.ok()) return read;
  std::string bytes = std::move(*read.value);
  if (!isValidUtf8(bytes)) {
    return Answer<std::string>::failure("stream did not contain valid UTF-8");
  }
  std::size_t skip = 0;
  while (bytes.compare(skip, 3, "\xEF\xBB\xBF") == 0) skip += 3;
  bytes.erase(0, skip);
  return Answer<std::string>::success(std::move(bytes));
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

constexpr std::string_view kTempMark = ".balkwerk-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempRandomLength = 10;
// Room for the dot in front, the mark, the random part and the suffix in a 255-byte name.
constexpr std::size_t kTempNameRoom =
    255 - 1 - kTempMark.size() - kTempRandomLength - kTempSuffix.size();

// The leading part that every temporary file of `target` shares: "." + its file name (cut at a
// character boundary when the whole would not fit in a file name) + ".balkwerk-".
std::string tempPrefixFor(const std::string& targetName) {
  std::size_t cut = std::min(targetName.size(), kTempNameRoom);
  while (cut > 0 && cut < targetName.size() &&
         (static_cast<unsigned char>(targetName[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return "." + targetName.substr(0, cut) + std::string(kTempMark);
}

std::string randomPart() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      (static_cast<std::uint64_t>(::getpid()) << 32)};
  std::string part(kTempRandomLength, 'a');
  for (char& c : part) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
  return part;
}

// True for a file name this program gives its temporary files.
bool hasTempMark(std::string_view name) {
  if (name.size() < 1 + kTempMark.size() + kTempRandomLength + kTempSuffix.size()) return false;
  if (name.front() != '.' || !name.ends_with(kTempSuffix)) return false;
  const std::string_view stem = name.substr(0, name.size() - kTempSuffix.size());
  const std::string_view random = stem.substr(stem.size() - kTempRandomLength);
  const bool plain = std::all_of(random.begin(), random.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
  return plain && stem.substr(0, stem.size() - kTempRandomLength).ends_with(kTempMark);
}

// Creates this write's own temporary sibling of `target`, under a name no other file has
// (".plan.bwproj.balkwerk-<random>.tmp", created exclusively, never through a link) and locked
// by this writer until it has been renamed: a marked file nobody holds is a leftover of a write
// that was killed. Files of any other name are never touched.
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

std::size_t removeStaleTempFiles(const std::string& folder) {
  return sweepStaleTempFiles(folder, {});
}

bool isTempFileName(std::string_view name) { return hasTempMark(name); }

void ContentHasher::add(std::string_view bytes) {
  total_ += bytes.size();
  if (pendingSize_ > 0 && !bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), sizeof pending_ - pendingSize_);
    std::memcpy(pending_ + pendingSize_, bytes.data(), take);
    pendingSize_ += take;
    bytes.remove_prefix(take);
    if (pendingSize_ < sizeof pending_) return;
    block(pending_);
    pendingSize_ = 0;
  }
  while (bytes.size() >= sizeof pending_) {
    block(bytes.data());
    bytes.remove_prefix(sizeof pending_);
  }
  if (!bytes.empty()) std::memcpy(pending_, bytes.data(), bytes.size());
  pendingSize_ = bytes.size();
}

std::uint64_t ContentHasher::value() const {
  std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
  char tail[sizeof pending_] = {};
  std::memcpy(tail, pending_, pendingSize_);
  for (std::size_t w = 0; w < 4; ++w) lanes[w] = step(lanes[w], word(tail + 8 * w));
  std::uint64_t h = total_;
  for (const std::uint64_t lane : lanes) h = step(h, lane);
  return h ^ (h >> 29);
}

std::uint64_t ContentHasher::word(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, 8);
  return w;
}

void ContentHasher::block(const char* at) {
  for (std::size_t w = 0; w < 4; ++w) lanes_[w] = step(lanes_[w], word(at + 8 * w));
}

std::uint64_t contentHash(std::string_view bytes) {
  ContentHasher hasher;
  hasher.add(bytes);
  return hasher.value();
}

std::vector<std::string> listFilesNow(const std::string& folder, std::string_view prefix,
                                      std::string_view suffix) {
  std::vector<std::string> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
      continue;
    }
    std::error_code kind;
    if (fs::is_regular_file(it->path(), kind)) found.push_back(it->path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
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
    if (const int code = createFolders(parent)) return fail(code);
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
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") image.mediaType = "image/png";
  if (ext == ".jpg" || ext == ".jpeg") image.mediaType = "image/jpeg";
  if (ext == ".svg") image.mediaType = "image/svg+xml";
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

Answer<Done> writeTextFileNow(const std::string& path, std::string_view contents) {
  return replaceFile(path, contents);
}

Answer<Done> writeBase64FileNow(const std::string& path, std::string_view data) {
  const Base64Result decoded = decodeBase64Strict(trimUnicodeWhiteSpace(data));
  if (!decoded.bytes) return Answer<Done>::failure(decoded.error);
  return replaceFile(path, *decoded.bytes);
}

}  // namespace bw::host
