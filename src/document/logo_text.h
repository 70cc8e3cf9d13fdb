#pragma once
// Logo helpers that need no image decoding.

#include <string>
#include <string_view>

namespace bw {

// "data:image/svg+xml;base64," followed by the base64 of the text's UTF-8 bytes.
std::string svgToDataUrl(std::string_view svgText);

}  // namespace bw
