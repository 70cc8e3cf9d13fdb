#pragma once
// The host's file operations, carried out synchronously. The desktop host runs them one after
// another on its worker thread; the command-line tool calls them directly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_services.h"

namespace bw::host {

// The application identifier: names the per-user data folder. Never change it.
inline constexpr std::string_view kApplicationId = "nl.balkwerk.planner";

// "<system message> (os error N)": the system's own text for the error code (errno on POSIX,
// the system error code on Windows).
std::string systemError(int code);

// Paths are UTF-8 text on every system. The folder part, a name joined to a folder, and the
// last name of a path.
std::string folderPart(const std::string& path);
std::string joinPath(const std::string& folder, std::string_view name);
std::string fileNamePart(const std::string& path);
// Creates the folder and every missing folder above it: 0, or the system's error code.
int createFolders(const std::string& folder);

Answer<AppPaths> appPathsNow();
// The roaming application-data folder: on Windows the user's roaming application data
// (%APPDATA%); elsewhere $XDG_DATA_HOME, else ~/.local/share (empty when there is no home
// folder either).
std::string roamingDataFolder();
bool fileExistsNow(const std::string& path);
// Files above this size (far beyond any real project) and anything that is not a regular file
// are refused before they are read.
inline constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;
Answer<std::string> readTextFileNow(const std::string& path);
// The file's bytes as they are (another program's XML may be UTF-16 or Latin-1), by the same
// rules as readTextFileNow otherwise.
Answer<std::string> readBytesFileNow(const std::string& path);
Answer<Done> writeTextFileNow(const std::string& path, std::string_view contents);
Answer<Done> writeBase64FileNow(const std::string& path, std::string_view data);

// Replaces the file whole: the bytes go to a temporary sibling of this write's own
// (".plan.bwproj.balkwerk-<random>.tmp", created exclusively), locked by this writer until it is
// flushed to stable storage and renamed over the target (the folder is flushed after).
// Concurrent writers of one target each rename their own file, so the target always holds one
// whole text. A failed write removes its temporary file; marked leftovers of this target that a
// killed writer left are removed after a successful write. Files of any other name (a user's
// "plan.bwproj.tmp") are never touched. An existing target keeps its permission bits; a target
// that is a symbolic link is written through to the file it points to.
Answer<Done> replaceFile(const std::string& path, std::string_view bytes);
// Removes this program's temporary files in `folder` (marked names, see replaceFile) that are
// regular files of this user and that no writer holds: leftovers of a write that was killed. A
// file some writer still has locked stays; links and files of any other name are never touched.
// Gives the number removed.
std::size_t removeStaleTempFiles(const std::string& folder);
// True when the file name is one this program gives its temporary files.
bool isTempFileName(std::string_view name);
// The regular files (links followed) in `folder` named prefix…suffix, as full paths, sorted.
std::vector<std::string> listFilesNow(const std::string& folder, std::string_view prefix,
                                      std::string_view suffix);
// The folder that holds (or would hold) a file at the path, following links; one that is not
// there says so.
FolderId folderOfNow(const std::string& path);
// The stamp of the regular file at the path (following links, as the writer does), or none.
Answer<std::optional<FileStamp>> fileStampNow(const std::string& path);
// A content hash fed in pieces of any size: four lanes, each taking every fourth 8-byte word of
// the bytes, so that the multiplications run side by side (a byte-at-a-time hash was the
// slowest part of opening a large file). Every step is a bijection of the lane's state, so two
// contents of one length that differ in one word always hash differently.
class ContentHasher {
 public:
  void add(std::string_view bytes);
  std::uint64_t value() const;

 private:
  static constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ull;
  static std::uint64_t word(const char* at);
  static std::uint64_t step(std::uint64_t lane, std::uint64_t w) { return (lane ^ w) * kPrime; }
  void block(const char* at);

  std::uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                             0x082EFA98EC4E6C89ull};
  char pending_[32] = {};
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};
// A 64-bit hash of the bytes, as the stamps hold it: ContentHasher over all of them.
std::uint64_t contentHash(std::string_view bytes);

// A chosen image file: name, media type by extension, size, and the bytes when the file is no
// larger than `maxBytes`. Only regular files are read.
Answer<ChosenImage> readImageFileNow(const std::string& path, std::size_t maxBytes);

// True when the bytes are valid UTF-8.
bool isValidUtf8(std::string_view bytes);

}  // namespace bw::host
