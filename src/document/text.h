#pragma once
// Small helpers for UTF-8 text.

#include <string_view>

namespace bw {

// The code point at s[i]; advances i past it. A malformed byte counts as itself.
char32_t nextCodePoint(std::string_view s, std::size_t& i);
// White space as typed text knows it: ASCII space, tab, line feed, vertical tab, form feed and
// carriage return, the Unicode space separators, no-break space, line and paragraph separators
// and the byte-order mark.
bool isWhiteSpace(char32_t c);
// The text without white space at both ends.
std::string_view trimWhiteSpace(std::string_view text);
// The longest start of the text of at most `maxBytes` bytes that ends at a character's boundary.
std::string_view cutAtCharacter(std::string_view text, std::size_t maxBytes);

}  // namespace bw
