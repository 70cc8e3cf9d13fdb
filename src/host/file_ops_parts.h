#pragma once
// What the file operations of every system share: paths as UTF-8 text and the names of this
// program's temporary files. Only the host's own sources include this.

#include <filesystem>
#include <string>
#include <string_view>

namespace bw::host::parts {

namespace fs = std::filesystem;

// A path from UTF-8 text, and back: on Windows a narrow path would be read in the system's
// code page, which garbles any name outside it.
inline fs::path pathOf(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}
inline std::string textOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline constexpr std::string_view kTempSuffix = ".tmp";

// The leading part that every temporary file of a target named `targetName` shares.
std::string tempPrefixFor(const std::string& targetName);
// A fresh random part for a temporary file's name.
std::string randomPart();
// True for a file name this program gives its temporary files.
bool hasTempMark(std::string_view name);
// "image/png", "image/jpeg", "image/svg+xml" by the file name's extension, else empty.
std::string imageMediaType(const std::string& path);

}  // namespace bw::host::parts
