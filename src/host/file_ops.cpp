#include "host/file_ops.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <random>

#include "host/base64_strict.h"
#include "host/file_ops_parts.h"

// The file operations that are the same on every system; the rest is in file_ops_posix.cpp
// and file_ops_windows.cpp.

namespace bw::host {

namespace parts {

constexpr std::string_view kTempMark = ".balkwerk-";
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
  // Seeded by the system's randomness and the clock, so that two processes started together
  // still pick different names.
  thread_local std::mt19937_64 random{
      (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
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

std::string imageMediaType(const std::string& path) {
  std::string ext = textOf(pathOf(path).extension());
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".svg") return "image/svg+xml";
  return {};
}

}  // namespace parts

using namespace parts;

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

Answer<AppPaths> appPathsNow() {
  const std::string roaming = roamingDataFolder();
  if (roaming.empty()) return Answer<AppPaths>::failure("unknown path");
  const std::string dataDirectory = joinPath(roaming, kApplicationId);
  if (const int code = createFolders(dataDirectory)) {
    return Answer<AppPaths>::failure(systemError(code));
  }
  return Answer<AppPaths>::success(AppPaths{joinPath(dataDirectory, "autosave.bwproj"),
                                            joinPath(dataDirectory, "session.json")});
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

bool isTempFileName(std::string_view name) { return hasTempMark(name); }

std::string folderPart(const std::string& path) { return textOf(pathOf(path).parent_path()); }

std::string joinPath(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/' || folder.back() == fs::path::preferred_separator) {
    return folder + std::string(name);
  }
  // The folder's own separator: on Windows a backslash when the folder has one, else the slash
  // every system reads.
  const bool backslash = fs::path::preferred_separator == '\\' &&
                         folder.find('\\') != std::string::npos;
  return folder + (backslash ? '\\' : '/') + std::string(name);
}

std::string fileNamePart(const std::string& path) { return textOf(pathOf(path).filename()); }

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


Answer<Done> writeTextFileNow(const std::string& path, std::string_view contents) {
  return replaceFile(path, contents);
}

Answer<Done> writeBase64FileNow(const std::string& path, std::string_view data) {
  const Base64Result decoded = decodeBase64Strict(trimUnicodeWhiteSpace(data));
  if (!decoded.bytes) return Answer<Done>::failure(decoded.error);
  return replaceFile(path, *decoded.bytes);
}

}  // namespace bw::host
