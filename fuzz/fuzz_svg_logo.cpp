// Any bytes as an SVG logo file: the stored text is checked and sized, made safe for rendering
// and loaded by the renderer, without crashing.

#include <QByteArray>
#include <QSvgRenderer>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/logo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bw::LogoImportResult r = bw::prepareSvgLogo(input);
  if (r.dataUrl.has_value() == !r.error.empty()) std::abort();
  if (!r.dataUrl) return 0;
  const auto bytes = bw::dataUrlBytes(*r.dataUrl);
  if (!bytes) std::abort();
  const QByteArray safe =
      bw::safeSvgForRendering(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
  QSvgRenderer renderer(safe);
  (void)renderer.defaultSize();
  return 0;
}
