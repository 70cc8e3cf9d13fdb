/*
 * Makes and recognises file names, and turns the session record into JSON text and back. The
 * functions only compute on their arguments: they touch no disk and share no state. Two pairs must
 * change together: the recovery name's layout is written in one function and checked by position
 * in another, and the record's two keys are spelled out in both its writer and its reader.
 */
#include "app/file_names.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>

#include "document/base64.h"
#include "document/file_format.h"
#include "document/text.h"

namespace bw {
namespace {

bool isForbidden(char32_t c) {
  return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' ||
         c == '|' || c == '?' || c == '*';
}

}  // namespace

std::string safeFileName(std::string_view name, std::string_view extension) {
  // Pieces of the name between white space, with forbidden characters counted as white space.
  std::string out;
  std::string word;
  std::size_t i = 0;
  // Ends a word. The hyphen goes in only before a second or later word, and an empty word adds
  // nothing, so "Dak / Gevel" flushes three times between its words yet gets one hyphen.
  const auto flush = [&] {
    if (word.empty()) return;
    if (!out.empty()) out += '-';
    out += word;
    word.clear();
  };
  while (i < name.size()) {
    const std::size_t start = i;
    const char32_t c = nextCodePoint(name, i);
    if (isWhiteSpace(c) || isForbidden(c)) {
      flush();
    } else {
      // The code point's original bytes are copied, so multi-byte characters stay whole.
      word.append(name.substr(start, i - start));
    }
  }
  flush();
  if (out.empty()) out = "Project";
  out += '.';
  out += extension;
  return out;
}

std::string baseName(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return std::string(last.empty() ? path : last);
}

std::string recoveryFileName(int year, int month, int day, int hour, int minute, int second) {
  char text[48];
  std::snprintf(text, sizeof text, "herstel-%04d%02d%02d-%02d%02d%02d.bwproj", year, month, day,
                hour, minute, second);
  return text;
}

bool isRecoveryFile(std::string_view path) {
  const std::string name = baseName(path);
  if (name.size() != std::string_view("herstel-20261215-143000.bwproj").size()) return false;
  // The length check above keeps size() - 7 from wrapping below zero.
  if (name.rfind("herstel-", 0) != 0 || name.compare(name.size() - 7, 7, ".bwproj") != 0) return false;
  // Positions 8 to 15 hold the date, 16 the hyphen and 17 to 22 the time. Only digits are checked,
  // not ranges, so month 99 passes.
  for (std::size_t i = 8; i < 23; ++i) {
    if (i == 16 ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

std::string bytesToBase64(std::string_view bytes) { return base64Encode(bytes); }

std::string serializeSessionRecord(const SessionRecord& record) {
  std::string out = "{\"filePath\":";
  if (record.filePath) {
    appendJsonString(out, *record.filePath);
  } else {
    out += "null";
  }
  out += ",\"useAutosave\":";
  out += record.useAutosave ? "true" : "false";
  out += '}';
  return out;
}

std::optional<SessionRecord> parseSessionRecord(std::string_view text) {
  // A record is a few hundred bytes; anything far larger is not one, and is not parsed at all
  // (a document tree of megabytes would hold up the start).
  if (text.empty() || text.size() > kMaxSessionRecordBytes) return std::nullopt;
  // Malformed text gives a discarded value instead of an exception, and that is no object either.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  SessionRecord record;
  // A missing or null filePath leaves the field unset without rejecting the record, so "{}" parses
  // to the defaults.
  if (auto it = value.find("filePath"); it != value.end() && it->is_string()) {
    record.filePath = it->get<std::string>();
  }
  if (auto it = value.find("useAutosave"); it != value.end() && it->is_boolean()) {
    record.useAutosave = it->get<bool>();
  }
  return record;
}

}  // namespace bw
