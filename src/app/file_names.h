#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bw {

// A file name made from a project name: characters that file names may not hold become spaces,
// white space is trimmed and runs of it become one hyphen; "Project" when nothing is left.
// "Dak / Gevel: fase 2" with "bwproj" gives "Dak-Gevel-fase-2.bwproj".
std::string safeFileName(std::string_view name, std::string_view extension);
// The last piece of a path split at "/" and "\"; the whole path when that piece is empty.
std::string baseName(std::string_view path);
// The emergency copy written when the program must end and its work could not be saved:
// "herstel-YYYYMMDD-HHMMSS.bwproj" for the given local time.
std::string recoveryFileName(int year, int month, int day, int hour, int minute, int second);
// True for a path whose file name is such a copy's.
bool isRecoveryFile(std::string_view path);
// Standard base64 of the bytes.
std::string bytesToBase64(std::string_view bytes);

// The record of the last written document, session.json.
struct SessionRecord {
  std::optional<std::string> filePath;
  bool useAutosave = false;
  friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

// Compact JSON: {"filePath":"/a/b.bwproj","useAutosave":false}, no line feed.
std::string serializeSessionRecord(const SessionRecord& record);
inline constexpr std::size_t kMaxSessionRecordBytes = 64 * 1024;
// Lenient: anything that is not a JSON object, or larger than 64 KiB, is no record; a filePath that is not text is none;
// useAutosave is true only for the boolean true.
std::optional<SessionRecord> parseSessionRecord(std::string_view text);

}  // namespace bw
