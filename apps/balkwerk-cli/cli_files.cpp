/*
 * Loads text and saves output for the command-line tool, with failures reported as false plus a
 * reason in `error`. Reading strips byte-order marks before checking the encoding; writing passes
 * the bytes on unchecked. Until the final rename succeeds, a save touches only the temporary file,
 * so a failed one leaves the old target as it was.
 */
#include "cli_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace bwcli {
namespace {

std::string systemError(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

bool isValidUtf8(const std::string& s) {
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
    if ((c & 0xe0) == 0xc0) {
      len = 2;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      len = 3;
      cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here, before s[i + k] could read past it.
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3f);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below 0x80,
    // and fails; E2 82 AC gives 0x20AC and passes.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
      return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

bool readTextFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = systemError(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = systemError(errno);
    return false;
  }
  text = std::move(buffer).str();
  // Two marks before the text give skip = 6; a text of marks alone becomes empty.
  std::size_t skip = 0;
  while (text.compare(skip, 3, "\xEF\xBB\xBF") == 0) skip += 3;
  text.erase(0, skip);
  if (!isValidUtf8(text)) {
    error = "stream did not contain valid UTF-8";
    return false;
  }
  return true;
}

bool writeFileWhole(const std::string& path, const std::string& bytes, std::string& error) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = systemError(errno);
    return false;
  }
  std::size_t done = 0;
  // write may take fewer bytes than asked, so `done` advances by what was taken. Empty input skips
  // the loop and gives an empty file.
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      error = systemError(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  const bool synced = ::fsync(fd) == 0;
  // Saved now because close may overwrite errno.
  const int syncError = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    error = systemError(synced ? errno : syncError);
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = systemError(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace bwcli
