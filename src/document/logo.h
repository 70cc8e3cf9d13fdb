#pragma once
// Company logos: turning a chosen file into the stored data URL (checking its kind and size,
// shrinking large raster images), and preparing a stored logo for the PDF. Uses QtGui and QtSvg.
// A logo file is untrusted: raster images are measured before they are decoded, and an SVG
// logo is shown and rendered without following any reference to another file or the network.

#include <optional>
#include <string>
#include <string_view>

class QByteArray;
class QImage;

namespace bw {

inline constexpr std::size_t maxLogoBytes = 2'097'152;
inline constexpr std::size_t maxSvgLength = 500'000;  // UTF-16 code units
inline constexpr long long maxLogoPixels = 100'000'000;

struct LogoImportResult {
  std::optional<std::string> dataUrl;
  std::string error;  // one of the Dutch logo messages
};

// `mediaType` may be empty; `size` is the file's size in bytes as the system reports it.
LogoImportResult importLogo(std::string_view fileName, std::string_view mediaType,
                            std::size_t size, std::string_view content);
// The SVG text a logo is stored as: refused texts give the Dutch message.
LogoImportResult prepareSvgLogo(std::string_view content);
// The shrunk (at most 800 pixels on the longer side) and re-encoded raster image.
std::optional<std::string> rasterizeLogo(std::string_view content, bool asPng);
// A PNG or JPEG data URL for the PDF writer, or none (no logo, or it cannot be drawn).
std::optional<std::string> logoForPdf(std::string_view storedLogo);
// "JPEG" or "PNG".
std::string_view imageFormatOf(std::string_view dataUrl);

// The bytes of a data URL (base64 or percent-encoded), or none.
std::optional<std::string> dataUrlBytes(std::string_view dataUrl);
// The SVG with every reference that is not an embedded data: URL removed, ready for a renderer.
QByteArray safeSvgForRendering(const QByteArray& svg);
// The stored logo drawn into an image no larger than maxSide on its longer side (for the
// header and the form's preview); a null image when it cannot be drawn.
QImage renderLogo(std::string_view storedLogo, int maxSide);

}  // namespace bw
