#include "app/file_names.h"

#include <nlohmann/json.hpp>

#include "document/base64.h"
#include "document/file_format.h"

namespace bw {
namespace {

// Decodes one UTF-8 character at s[i]; returns its code point and advances i. Invalid bytes
// count as themselves.
char32_t next(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
  if (i + len > s.size()) len = 1;
  char32_t cp = len == 1 ? c : c & (0xff >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  i += len;
  return cp;
}

bool isWhiteSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
         c == 0x205f || c == 0x3000 || c == 0xfeff;
}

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
  const auto flush = [&] {
    if (word.empty()) return;
    if (!out.empty()) out += '-';
    out += word;
    word.clear();
  };
  while (i < name.size()) {
    const std::size_t start = i;
    const char32_t c = next(name, i);
    if (isWhiteSpace(c) || isForbidden(c)) {
      flush();
    } else {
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
  if (text.empty()) return std::nullopt;
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  SessionRecord record;
  if (auto it = value.find("filePath"); it != value.end() && it->is_string()) {
    record.filePath = it->get<std::string>();
  }
  if (auto it = value.find("useAutosave"); it != value.end() && it->is_boolean()) {
    record.useAutosave = it->get<bool>();
  }
  return record;
}

}  // namespace bw
