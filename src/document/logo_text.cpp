/*
 * Turns SVG text, unchecked and unaltered, into a base64 data URL.
 */
#include "document/logo_text.h"

#include "document/base64.h"

namespace bw {

std::string svgToDataUrl(std::string_view svgText) {
  return "data:image/svg+xml;base64," + base64Encode(svgText);
}

}  // namespace bw
