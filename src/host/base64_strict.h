#pragma once
// Strict base64 decoding (RFC 4648, standard alphabet, canonical padding required, unused bits
// of the last symbol must be zero), with the host's four failure texts.

#include <optional>
#include <string>
#include <string_view>

namespace bw::host {

struct Base64Result {
  std::optional<std::string> bytes;
  std::string error;  // "Invalid symbol 45, offset 4.", "Invalid input length: 5",
                      // "Invalid last symbol 66, offset 3.", "Invalid padding"
};

// Decodes exactly the given text (no trimming).
Base64Result decodeBase64Strict(std::string_view text);
// Removes Unicode White_Space characters at both ends of UTF-8 text.
std::string_view trimUnicodeWhiteSpace(std::string_view text);

}  // namespace bw::host
