// The strict base64 decoder against a plain reference: whatever it accepts must encode back
// to the same (trimmed) text, and it must accept every canonical encoding.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/base64.h"
#include "host/base64_strict.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view trimmed = bw::host::trimUnicodeWhiteSpace(input);
  const bw::host::Base64Result r = bw::host::decodeBase64Strict(trimmed);
  if (r.bytes) {
    if (bw::base64Encode(*r.bytes) != trimmed) std::abort();
  } else if (r.error.empty()) {
    std::abort();
  }
  // The input's bytes, encoded, always decode back.
  const std::string encoded = bw::base64Encode(input);
  const bw::host::Base64Result back = bw::host::decodeBase64Strict(encoded);
  if (!back.bytes || *back.bytes != input) std::abort();
  return 0;
}
