#pragma once
// The host boundary: the only way the program reads or writes files, shows the native file
// dialogs, sets the window title and learns of close requests. Every operation answers once,
// later, on the GUI thread, with either a result or an error text.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bw::host {

// The per-user data files.
struct AppPaths {
  std::string autosave;  // full path of autosave.bwproj
  std::string session;   // full path of session.json
  friend bool operator==(const AppPaths&, const AppPaths&) = default;
};

// One result or one error text.
template <typename T>
struct Answer {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
  static Answer success(T v) { return Answer{std::move(v), {}}; }
  static Answer failure(std::string e) { return Answer{std::nullopt, std::move(e)}; }
};

using Done = std::monostate;  // the null result of the write operations

// Which folder a path's folder is: on a removable disk that was taken away, the same path
// names another folder (an empty mount point) or none.
struct FolderId {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

// What a file is at one moment: enough to tell whether another program changed it since.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;    // which of two copies is newer
  std::uint64_t contentHash = 0;  // of the bytes
  FolderId folder;                // the folder that holds it
  // The same bytes, by the contents alone: a program that rewrites the same bytes changes
  // nothing, and one that changes them while keeping size and time (or restoring the time) is
  // still seen. Every stamp is made from the bytes, so the hash is always there to compare.
  bool sameContent(const FileStamp& other) const {
    return size == other.size && contentHash == other.contentHash;
  }
};

template <typename T>
using Callback = std::function<void(Answer<T>)>;

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct OpenDialogOptions {
  bool multiple = false;
  std::string title;
  std::vector<DialogFilter> filters;
};

struct SaveDialogOptions {
  std::string title;
  std::string defaultPath;
  std::vector<DialogFilter> filters;
};

// An image file the user chose: its name, media type by extension, size, and its bytes (left
// empty when the file is larger than the caller's bound, so that it is never read whole).
struct ChosenImage {
  std::string name;
  std::string mediaType;
  std::size_t size = 0;
  std::string bytes;
};

// Called with a function that keeps the window open; the window closes when the handler
// returns without calling it. The handler may finish later: it calls `finished` when done.
using PreventClose = std::function<void()>;
using CloseHandler = std::function<void(PreventClose preventClose, std::function<void()> finished)>;

// Operation names as the host knows them.
inline constexpr std::string_view kAppPaths = "app_paths";
inline constexpr std::string_view kFileExists = "file_exists";
inline constexpr std::string_view kReadTextFile = "read_text_file";
inline constexpr std::string_view kWriteTextFile = "write_text_file";
inline constexpr std::string_view kWriteBase64File = "write_base64_file";
inline constexpr std::string_view kFileStamp = "file_stamp";
inline constexpr std::string_view kListFiles = "list_files";
inline constexpr std::string_view kFolderOf = "folder_of";

class HostServices {
 public:
  virtual ~HostServices() = default;

  // The five file operations.
  virtual void appPaths(Callback<AppPaths> done) = 0;
  virtual void fileExists(std::string path, Callback<bool> done) = 0;
  virtual void readTextFile(std::string path, Callback<std::string> done) = 0;
  virtual void writeTextFile(std::string path, std::string contents, Callback<Done> done) = 0;
  virtual void writeBase64File(std::string path, std::string data, Callback<Done> done) = 0;
  // The file's bytes as they are, without the UTF-8 check of readTextFile: for another
  // program's files, which say their own encoding.
  virtual void readBytesFile(std::string path, Callback<std::string> done) {
    readTextFile(std::move(path), std::move(done));
  }
  // The file's stamp, or none when there is no regular file at the path. A host that cannot
  // tell answers none.
  virtual void fileStamp(std::string path, Callback<std::optional<FileStamp>> done) {
    (void)path;
    if (done) done(Answer<std::optional<FileStamp>>::success(std::nullopt));
  }

  // The regular files in `folder` whose names start with `prefix` and end with `suffix`, as
  // full paths (none when the folder is not there).
  virtual void listFiles(std::string folder, std::string prefix, std::string suffix,
                         Callback<std::vector<std::string>> done) {
    (void)folder, (void)prefix, (void)suffix;
    if (done) done(Answer<std::vector<std::string>>::success({}));
  }
  // The folder that would hold a file at `path` now. None when the host cannot tell.
  virtual void folderOf(std::string path, Callback<std::optional<FolderId>> done) {
    (void)path;
    if (done) done(Answer<std::optional<FolderId>>::success(std::nullopt));
  }

  // Native dialogs: the chosen path, or none when the user cancels.
  virtual void openFileDialog(OpenDialogOptions options,
                              Callback<std::optional<std::string>> done) = 0;
  virtual void saveFileDialog(SaveDialogOptions options,
                              Callback<std::optional<std::string>> done) = 0;
  // The system file chooser for one image; the chosen file is read off the user-interface
  // thread. None when the user cancels.
  virtual void chooseImageFile(OpenDialogOptions options, std::size_t maxBytes,
                               Callback<std::optional<ChosenImage>> done) = 0;
  // The main window's title; a failure is only reported back.
  virtual void setWindowTitle(std::string title, Callback<Done> done) = 0;
  virtual void registerCloseHandler(CloseHandler handler) = 0;
  // Closes the main window (completes a close request).
  virtual void destroyWindow() = 0;
};

}  // namespace bw::host
