/*
 * Walks UTF-8 text forward, one code point at a time; trimming and cutting share one decoder and
 * so agree on where a character ends. Both return views into the caller's text, which must outlive
 * them.
 */
#include "document/text.h"

namespace bw {

// Needs i < s.size(), as s[i] is read unchecked.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xe  ? 3
                    : (c >> 3) == 0x1e ? 4
                                       : 1;
  // A sequence cut off by the end of the text counts as one byte, so the loop below stays inside
  // it.
  if (i + len > s.size()) len = 1;
  char32_t cp = len == 1 ? c : c & (0xffu >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3fu);
  }
  i += len;
  return cp;
}

bool isWhiteSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
         c == 0x205f || c == 0x3000 || c == 0xfeff;
}

std::string_view trimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!isWhiteSpace(nextCodePoint(text, next))) break;
    begin = next;
  }
  // Moves only past visible characters, so inner white space stays.
  std::size_t end = begin;
  std::size_t i = begin;
  while (i < text.size()) {
    const char32_t c = nextCodePoint(text, i);
    if (!isWhiteSpace(c)) end = i;
  }
  return text.substr(begin, end - begin);
}

std::string_view cutAtCharacter(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    nextCodePoint(text, i);
    // With maxBytes 4, "abcé" (5 bytes) gives "abc".
    if (i > maxBytes) break;
    end = i;
  }
  return text.substr(0, end);
}

}  // namespace bw
