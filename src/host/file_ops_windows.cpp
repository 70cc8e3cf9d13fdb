#include "host/file_ops.h"

// Windows 10's file calls (the program needs Windows 10 or later, as Qt 6 does).
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0A00
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cwctype>
#include <chrono>
#include <cstring>
#include <vector>
#include <thread>

#include "host/file_ops_parts.h"

// The file operations on Windows. Paths are UTF-8 text in the program and UTF-16 towards the
// system, always in their long form (\\?\), so that names outside the system's code page and
// paths longer than 260 characters work alike.

namespace bw::host {
namespace {

using namespace parts;

Answer<Done> ok() {
  return Answer<Done>::success(Done{});
}
Answer<Done> fail(DWORD code) {
  return Answer<Done>::failure(systemError(static_cast<int>(code)));
}

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

// The path as the system's long form: absolute, backslashes, "\\?\" (or "\\?\UNC\") in front.
std::wstring longPath(const std::string& path) {
  std::wstring w = wide(path);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  if (w.starts_with(LR"(\\?\)")) return w;
  const DWORD need = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (need == 0) return w;
  std::wstring full(need, L'\0');
  const DWORD got = ::GetFullPathNameW(w.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return w;
  full.resize(got);
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

// True when a name in the path holds what Windows forbids in file names (<>:"|?* and control
// characters), ends in a dot or a space, or is a device name (CON, NUL, COM1 …). The long form
// would take some of these literally or as a stream name (a:b), making a file other programs
// cannot open: such a path is refused, never changed into another.
bool forbiddenName(const std::string& path) {
  std::wstring w = wide(path);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  std::size_t start = 0;
  if (w.starts_with(LR"(\\?\)")) start = 4;
  if (w.size() >= start + 2 && w[start + 1] == L':') start += 2;  // the drive
  std::size_t at = start;
  while (at <= w.size()) {
    std::size_t end = w.find(L'\\', at);
    if (end == std::wstring::npos) end = w.size();
    const std::wstring name = w.substr(at, end - at);
    if (!name.empty() && name != L"." && name != L"..") {
      for (const wchar_t c : name) {
        if (c < 32 || std::wstring_view(LR"(<>:"|?*)").find(c) != std::wstring_view::npos) {
          return true;
        }
      }
      if (name.back() == L'.' || name.back() == L' ') return true;
      std::wstring stem = name.substr(0, name.find(L'.'));
      while (!stem.empty() && stem.back() == L' ') stem.pop_back();
      for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
      static constexpr std::wstring_view kDevices[] = {
          L"CON",  L"PRN",  L"AUX",  L"NUL",  L"COM1", L"COM2", L"COM3", L"COM4",
          L"COM5", L"COM6", L"COM7", L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3",
          L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9"};
      for (const std::wstring_view device : kDevices) {
        if (stem == device) return true;
      }
    }
    at = end + 1;
  }
  return false;
}

// Closes a handle when it goes.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  Handle() = default;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  void close() {
    if (valid()) ::CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
  bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens an existing file for reading, whatever else holds it open.
HANDLE openForReading(const std::string& path) {
  return ::CreateFileW(longPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// True when the handle is a regular file on a disk (not a folder, a pipe or a device).
bool isRegularFile(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  if (::GetFileType(h) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION local{};
  BY_HANDLE_FILE_INFORMATION& i = info ? *info : local;
  return ::GetFileInformationByHandle(h, &i) && !(i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::uint64_t sizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// Reads the whole of an open file, at most `limit` bytes (more: the error "too large").
Answer<std::string> readAll(HANDLE h, std::uint64_t expected, std::size_t limit) {
  if (expected > limit) return Answer<std::string>::failure(systemError(ERROR_FILE_TOO_LARGE));
  std::string bytes(static_cast<std::size_t>(expected) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > limit)
        return Answer<std::string>::failure(systemError(ERROR_FILE_TOO_LARGE));
      bytes.resize(std::min(limit + 1, bytes.size() * 2));
    }
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - used, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(h, bytes.data() + used, want, &got, nullptr)) {
      return Answer<std::string>::failure(systemError(static_cast<int>(::GetLastError())));
    }
    if (got == 0) break;
    used += got;
  }
  if (used > limit) return Answer<std::string>::failure(systemError(ERROR_FILE_TOO_LARGE));
  bytes.resize(used);
  return Answer<std::string>::success(std::move(bytes));
}

// Takes the whole-file lock that says a writer still holds its temporary file.
bool lockWhole(HANDLE h, bool wait) {
  OVERLAPPED at{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return ::LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

struct TempFile {
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD error = 0;
  std::string path;
};

// This write's own temporary sibling of `target`, created new and locked by this writer until
// it has its final name. It is shared for reading and deleting only: the rename needs the
// latter, and the sweep of leftovers opens it to try the lock.
TempFile takeTempFile(const std::string& target) {
  const std::string prefix = joinPath(folderPart(target), tempPrefixFor(fileNamePart(target)));
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string tmp = prefix + randomPart() + std::string(kTempSuffix);
    const HANDLE h = ::CreateFileW(longPath(tmp).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return {INVALID_HANDLE_VALUE, code, {}};
    }
    lockWhole(h, true);
    return {h, 0, std::move(tmp)};
  }
  return {INVALID_HANDLE_VALUE, ERROR_FILE_EXISTS, {}};
}

// Marks the open file for deletion: it goes when its last handle closes.
bool deleteOnClose(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

// Removes the marked file at `path` when it is a regular file that no writer holds.
bool removeIfStale(const std::string& path) {
  Handle file(::CreateFileW(longPath(path).c_str(), GENERIC_READ | DELETE, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!isRegularFile(file.h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  return lockWhole(file.h, false) && deleteOnClose(file.h);
}

struct FolderEntry {
  std::string name;
  DWORD attributes = 0;
};

// The names in a folder (without "." and ".."), read in the long form so that deep folders
// list too.
std::vector<FolderEntry> listFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::wstring pattern = longPath(folder.empty() ? "." : folder);
  if (!pattern.ends_with(L'\\')) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    entries.push_back({narrow(name), found.dwFileAttributes});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

std::size_t sweepStaleTempFiles(const std::string& folder, const std::string& prefix) {
  std::size_t removed = 0;
  for (const FolderEntry& entry : listFolder(folder)) {
    if (!hasTempMark(entry.name) || !entry.name.starts_with(prefix)) continue;
    if (removeIfStale(joinPath(folder, entry.name))) ++removed;
  }
  return removed;
}

// Another program (a virus scanner, a sync client, the Explorer preview) may hold the target
// open for a moment: these errors are worth another try.
bool isPassing(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED || code == ERROR_USER_MAPPED_FILE;
}

// Renames the open file over `target` the POSIX way: the target's name is free at once even
// while another program still reads the old file (opened with delete sharing, as sync clients
// and viewers do); that program keeps reading the old text. Gives the system's error code, 0
// on success. File systems and systems without this rename answer "not supported" and the
// caller falls back to MoveFileExW.
DWORD renameOver(HANDLE file, const std::wstring& target) {
  const std::size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, target.data(), nameBytes);
  // FileRenameInfoEx (22): the headers name it only for a later system version than they mean.
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  if (::SetFileInformationByHandle(file, kFileRenameInfoEx, info,
                                   static_cast<DWORD>(buffer.size()))) {
    return 0;
  }
  return ::GetLastError();
}

bool isUnsupported(DWORD code) {
  return code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED ||
         code == ERROR_INVALID_FUNCTION || code == ERROR_CALL_NOT_IMPLEMENTED;
}

// 1601-01-01 to 1970-01-01 in units of 100 ns.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

}  // namespace

int createFolders(const std::string& folder) {
  if (folder.empty()) return 0;
  if (forbiddenName(folder)) return ERROR_INVALID_NAME;
  const std::wstring path = longPath(folder);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_ALREADY_EXISTS;
  }
  const std::string parent = folderPart(folder);
  if (!parent.empty() && parent != folder) {
    if (const int code = createFolders(parent)) return code;
  }
  if (::CreateDirectoryW(path.c_str(), nullptr)) return 0;
  const DWORD code = ::GetLastError();
  return code == ERROR_ALREADY_EXISTS ? 0 : static_cast<int>(code);
}

std::string systemError(int code) {
  wchar_t* buffer = nullptr;
  // The system's own words, in the user's language.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) text = L"Unknown error";
  return narrow(text) + " (os error " + std::to_string(code) + ")";
}

std::string roamingDataFolder() {
  wchar_t* folder = nullptr;
  std::string found;
  if (SUCCEEDED(
          ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)) &&
      folder) {
    found = narrow(folder);
  }
  if (folder) ::CoTaskMemFree(folder);
  if (found.empty()) {
    if (const wchar_t* appData = ::_wgetenv(L"APPDATA"); appData && *appData) {
      found = narrow(appData);
    }
  }
  return found;
}

bool fileExistsNow(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(longPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_DEVICE);
}

Answer<std::string> readBytesFileNow(const std::string& path) {
  Handle file(openForReading(path));
  if (!file.valid())
    return Answer<std::string>::failure(systemError(static_cast<int>(::GetLastError())));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!isRegularFile(file.h, &info)) return Answer<std::string>::failure("not a regular file");
  return readAll(file.h, sizeOf(info), kMaxReadBytes);
}

std::vector<std::string> listFilesNow(const std::string& folder, std::string_view prefix,
                                      std::string_view suffix) {
  std::vector<std::string> found;
  for (const FolderEntry& entry : listFolder(folder)) {
    const std::string& name = entry.name;
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
      continue;
    }
    // Regular files, a linked one by what it points to.
    const std::string path = joinPath(folder, name);
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !fileExistsNow(path)) continue;
    found.push_back(path);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::size_t removeStaleTempFiles(const std::string& folder) {
  return sweepStaleTempFiles(folder, {});
}

FolderId folderOfNow(const std::string& path) {
  std::string folder = folderPart(path);
  if (folder.empty()) folder = ".";
  // A folder opens only with the backup-semantics flag; the volume serial number and the file
  // index say which folder it is, as device and inode do elsewhere.
  Handle handle(::CreateFileW(longPath(folder).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || !::GetFileInformationByHandle(handle.h, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {};
  }
  return {true, info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

Answer<std::optional<FileStamp>> fileStampNow(const std::string& path) {
  using Result = Answer<std::optional<FileStamp>>;
  Handle file(openForReading(path));
  if (!file.valid()) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return Result::success(std::nullopt);
    }
    // A folder does not open as a file: it is no file, as elsewhere.
    const DWORD attributes = ::GetFileAttributesW(longPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Result::success(std::nullopt);
    }
    return Result::failure(systemError(static_cast<int>(code)));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!isRegularFile(file.h, &info)) return Result::success(std::nullopt);
  FileStamp stamp;
  stamp.size = sizeOf(info);
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  stamp.modifiedNs = (ticks - kEpochDifference) * 100;
  stamp.folder = folderOfNow(path);
  ContentHasher hasher;
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.h, buffer, sizeof buffer, &got, nullptr)) {
      return Result::failure(systemError(static_cast<int>(::GetLastError())));
    }
    if (got == 0) break;
    hasher.add(std::string_view(buffer, got));
  }
  stamp.contentHash = hasher.value();
  return Result::success(stamp);
}

Answer<Done> replaceFile(const std::string& path, std::string_view bytes) {
  if (forbiddenName(path)) return fail(ERROR_INVALID_NAME);
  const std::string parent = folderPart(path);
  if (!parent.empty()) {
    if (const int code = createFolders(parent)) return fail(static_cast<DWORD>(code));
  }
  const std::wstring target = longPath(path);
  TempFile temp = takeTempFile(path);
  if (temp.h == INVALID_HANDLE_VALUE) return fail(temp.error);
  Handle file(temp.h);
  // Every failure from here on removes the temporary file again: a stale copy must not keep a
  // full disk full.
  auto abandon = [&](DWORD code) {
    deleteOnClose(file.h);
    return fail(code);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file.h, bytes.data() + done, want, &wrote, nullptr)) {
      return abandon(::GetLastError());
    }
    if (wrote == 0) {
      deleteOnClose(file.h);
      return Answer<Done>::failure("failed to write whole buffer");
    }
    done += wrote;
  }
  if (!::FlushFileBuffers(file.h)) return abandon(::GetLastError());

  // A read-only plan stays read-only, as its permission bits stay elsewhere: the mark is taken
  // off for the replacement and put on the new file.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                        !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        (attributes & FILE_ATTRIBUTE_READONLY);
  if (readOnly) ::SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});

  const std::wstring source = longPath(temp.path);
  DWORD code = 0;
  bool posixRename = true;
  // Retried for about a second and a half while another program holds the target open.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (posixRename) {
      code = renameOver(file.h, target);
      if (code == 0) {
        // The new name is on disk too before the write counts as done.
        ::FlushFileBuffers(file.h);
        break;
      }
      posixRename = !isUnsupported(code);
    }
    if (!posixRename) {
      if (::MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        code = 0;
        break;
      }
      code = ::GetLastError();
    }
    // An empty folder where the file should be is taken away, as elsewhere; a folder with
    // something in it stays and the write fails.
    const DWORD now = ::GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) {
      if (::RemoveDirectoryW(target.c_str())) continue;
      break;
    }
    if (!isPassing(code)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 5 * attempt));
  }
  if (code != 0) {
    if (readOnly) ::SetFileAttributesW(target.c_str(), attributes);
    return abandon(code);
  }
  if (readOnly) ::SetFileAttributesW(target.c_str(), attributes);
  // The file has its final name; the lock goes with the handle.
  file.close();
  sweepStaleTempFiles(parent, tempPrefixFor(fileNamePart(path)));
  return ok();
}

Answer<ChosenImage> readImageFileNow(const std::string& path, std::size_t maxBytes) {
  ChosenImage image;
  image.name = fileNamePart(path);
  image.mediaType = imageMediaType(path);
  Handle file(openForReading(path));
  if (!file.valid())
    return Answer<ChosenImage>::failure(systemError(static_cast<int>(::GetLastError())));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!isRegularFile(file.h, &info)) return Answer<ChosenImage>::failure("not a regular file");
  image.size = static_cast<std::size_t>(sizeOf(info));
  if (image.size <= maxBytes) {
    Answer<std::string> read = readAll(file.h, image.size, maxBytes);
    if (!read.ok()) return Answer<ChosenImage>::failure(read.error);
    image.bytes = std::move(*read.value);
    image.size = image.bytes.size();
  }
  return Answer<ChosenImage>::success(std::move(image));
}

}  // namespace bw::host
