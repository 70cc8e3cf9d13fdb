#include "host/file_ops.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "host/base64_strict.h"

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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Answer<std::string>::failure(systemError(errno));
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buffer[65536];
  while (true) {
    const ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return Answer<std::string>::failure(systemError(code));
    }
    if (r == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(r));
  }
  ::close(fd);
  if (!isValidUtf8(bytes)) {
    return Answer<std::string>::failure("stream did not contain valid UTF-8");
  }
  std::size_t skip = 0;
  while (bytes.compare(skip, 3, "\xEF\xBB\xBF") == 0) skip += 3;
  bytes.erase(0, skip);
  return Answer<std::string>::success(std::move(bytes));
}

Answer<Done> replaceFile(const std::string& requested, std::string_view bytes) {
  const std::string path = resolveLinks(requested);
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    if (const int code = createFolders(parent)) return fail(code);
  }
  // A replaced file keeps its permission bits; a new one gets the usual 0666 less the umask.
  struct stat existing {};
  const bool hadTarget = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return fail(code);
    }
    if (w == 0) {
      ::close(fd);
      return Answer<Done>::failure("failed to write whole buffer");
    }
    done += static_cast<std::size_t>(w);
  }
  if (hadTarget) ::fchmod(fd, existing.st_mode & 07777);
  if (::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(code);
  }
  if (::close(fd) != 0) return fail(errno);

  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    // Second chance: remove what stands at the target (a file, or an empty folder; never a
    // folder's contents) and rename once more.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) {
      if (!fs::remove(path, ec) || ec) return fail(ec ? ec.value() : EEXIST);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  }
  if (const int code = syncFolderOf(path)) return fail(code);
  return ok();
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
