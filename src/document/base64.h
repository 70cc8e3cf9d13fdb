#pragma once

#include <string>
#include <string_view>

namespace bw {

// Standard base64 (RFC 4648 alphabet, "=" padding) of the bytes.
std::string base64Encode(std::string_view bytes);

}  // namespace bw
