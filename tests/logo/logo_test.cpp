/*
 * Checks how a chosen file becomes a logo data URL, how that URL is turned into a copy for the
 * PDF, and what an SVG may refer to when it is drawn. The tests build their input in memory with
 * pngOf or as SVG text, pass it to importLogo, logoForPdf or renderLogo, and decode the result
 * again to look at bytes, size or pixels. Refusals are compared with the exact Dutch message, so
 * rewording one means changing it here too. The tests share no state; only the last one writes to
 * disk.
 */
#include "qt_test_main.h"
#include "document/logo.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/base64.h"
#include "document/sample.h"

namespace bw {
namespace {

// Despite its name it encodes in whatever format is passed, so the raster cases also get JPEG
// bytes from it. The buffer has to be open for writing before the image is saved into it.
std::string pngOf(int w, int h, QColor colour = Qt::red, const char* format = "png") {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// Gives a null image when the data URL cannot be decoded, so a size comparison then fails instead
// of reading a missing value.
QImage imageOf(const std::string& dataUrl) {
  const auto bytes = dataUrlBytes(dataUrl);
  if (!bytes) return {};
  return QImage::fromData(QByteArray::fromStdString(*bytes));
}

std::string svgText(const std::string& dataUrl) { return dataUrlBytes(dataUrl).value_or(""); }

TEST(Logo, ClassifiesAndLimitsFiles) {
  const std::string png = pngOf(10, 10);
  // The capital extension alone is enough here, because the media type is empty. The case without
  // an extension below shows the reverse, with only the media type to go by.
  EXPECT_TRUE(importLogo("logo.PNG", "", png.size(), png).dataUrl);
  EXPECT_EQ(importLogo("logo.gif", "image/gif", 10, "GIF89a").error,
            "Gebruik een PNG-, JPG- of SVG-bestand.");
  EXPECT_TRUE(importLogo("logo", "image/png", png.size(), png).dataUrl);
  // The declared size is what counts against the limit: the same small PNG passes at 2 x 1024 x
  // 1024 = 2'097'152 bytes and is refused at one more.
  EXPECT_TRUE(importLogo("logo.png", "", 2'097'152, png).dataUrl);
  EXPECT_EQ(importLogo("logo.png", "", 2'097'153, png).error,
            "Het logo is te groot (maximaal 2 MB).");
  EXPECT_EQ(importLogo("logo.png", "", png.size(), "not an image").error,
            "Het logo kon niet worden gelezen.");
  std::string damaged = png;
  // Half the file keeps the PNG signature but loses the end of the data, so this covers a broken
  // image, where the text above is no image at all.
  damaged.resize(damaged.size() / 2);
  EXPECT_EQ(importLogo("logo.png", "", damaged.size(), damaged).error,
            "Het logo kon niet worden gelezen.");
}

TEST(Logo, SvgTextRules) {
  const std::string sized = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"/>)";
  // An SVG that has both a width and a height must come back byte for byte.
  EXPECT_EQ(svgText(*importLogo("a.svg", "", sized.size(), sized).dataUrl), sized);

  const std::string viewBoxOnly = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 2"/>)";
  // The missing size goes in directly after the tag name as 256 by 256, whatever the proportions
  // of the viewBox, and the other attributes keep their order.
  EXPECT_EQ(svgText(*importLogo("a.svg", "", viewBoxOnly.size(), viewBoxOnly).dataUrl),
            R"(<svg width="256" height="256" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 2"/>)");

  const std::string capitals = "<?xml version=\"1.0\"?><SVG viewBox=\"0 0 1 1\"></SVG>";
  // Only the opening tag is rewritten in lower case. The closing tag stays in capitals, so the
  // expected text is deliberately uneven.
  EXPECT_EQ(svgText(*importLogo("A.SVG", "", capitals.size(), capitals).dataUrl),
            "<?xml version=\"1.0\"?><svg width=\"256\" height=\"256\" viewBox=\"0 0 1 1\"></SVG>");

  // The root has a width but no height anywhere: only the height is added.
  const std::string widthOnly = R"(<svg width="50" viewBox="0 0 1 1"></svg>)";
  EXPECT_EQ(svgText(*importLogo("a.svg", "", widthOnly.size(), widthOnly).dataUrl),
            R"(<svg height="256" width="50" viewBox="0 0 1 1"></svg>)");
  // The first "<svg" not followed by a word character gets the size.
  const std::string svgFont = "<svgfont/><svg\nviewBox=\"0 0 1 1\"/>";
  EXPECT_EQ(svgText(*importLogo("a.svg", "", svgFont.size(), svgFont).dataUrl),
            "<svgfont/><svg width=\"256\" height=\"256\"\nviewBox=\"0 0 1 1\"/>");

  // Text without an svg root gets the message about the file type, not the one about an unreadable
  // logo.
  EXPECT_EQ(importLogo("a.svg", "", 5, "hello").error, "Gebruik een PNG-, JPG- of SVG-bestand.");
  EXPECT_EQ(importLogo("a.svg", "", 6, "<svgx>").error, "Gebruik een PNG-, JPG- of SVG-bestand.");
  // This makes 600,011 bytes, far below what a PNG may declare, and it is still refused: SVG text
  // has a lower limit of its own.
  const std::string big = "<svg>" + std::string(600'000, ' ') + "</svg>";
  EXPECT_EQ(importLogo("a.svg", "", big.size(), big).error, "Het logo is te groot (maximaal 2 MB).");
  // An SVG named .png counts as SVG when its media type says so.
  EXPECT_EQ(importLogo("a.png", "image/svg+xml", sized.size(), sized).dataUrl->rfind("data:image/svg+xml;base64,", 0), 0u);
}

TEST(Logo, RasterImagesAreShrunkAndReencoded) {
  // No side may exceed 800 pixels, and smaller images are not enlarged. 1600 x 400 is halved to
  // 800 x 200, 900 x 300 gives 800 x 266.7 and rounds to 267, and 1000 x 1 keeps a height of 1.
  // The expected prefix in the last case follows the file name, not the bytes.
  const struct {
    int w, h;
    const char* name;
    const char* format;
    int expectW, expectH;
    const char* prefix;
  } cases[] = {
      {1600, 400, "a.png", "png", 800, 200, "data:image/png;base64,"},
      {640, 480, "a.jpg", "jpeg", 640, 480, "data:image/jpeg;base64,"},
      {100, 100, "a.png", "png", 100, 100, "data:image/png;base64,"},
      {1000, 1, "a.png", "png", 800, 1, "data:image/png;base64,"},
      {900, 300, "a.png", "jpeg", 800, 267, "data:image/png;base64,"},  // a JPEG named .png
  };
  for (const auto& c : cases) {
    const std::string file = pngOf(c.w, c.h, Qt::blue, c.format);
    const LogoImportResult r = importLogo(c.name, "", file.size(), file);
    ASSERT_TRUE(r.dataUrl) << c.name << r.error;
    EXPECT_EQ(r.dataUrl->rfind(c.prefix, 0), 0u) << c.name;
    const QImage back = imageOf(*r.dataUrl);
    EXPECT_EQ(back.size(), QSize(c.expectW, c.expectH)) << c.w << "x" << c.h;
  }
}

TEST(Logo, RefusesHugeImagesBeforeDecoding) {
  // A PNG whose header claims 20000 x 20000 pixels.
  std::string png = pngOf(2, 2);
  // Writes big-endian, as PNG stores its numbers. The signature takes 8 bytes and the chunk length
  // and type 4 each, so the width is at offset 16 and the height at 20.
  auto put32 = [&](std::size_t at, quint32 v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
  };
  put32(16, 20000);
  put32(20, 20000);
  // Recompute the header chunk's CRC so the file is well-formed up to the pixel data.
  quint32 crc = 0xffffffffu;
  // The checksum covers the chunk type and its 13 data bytes, offsets 12 to 28, and is stored
  // right behind them at 29.
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= static_cast<unsigned char>(png[i]);
    // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is applied
    // only when that bit was set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  put32(29, ~crc);
  EXPECT_EQ(importLogo("huge.png", "", png.size(), png).error, "Het logo kon niet worden gelezen.");
}

TEST(Logo, PdfCopies) {
  const auto sample = logoForPdf(sampleProject().project.logo.str());
  ASSERT_TRUE(sample);
  EXPECT_EQ(imageFormatOf(*sample), "PNG");
  const QImage sampleImage = imageOf(*sample);
  EXPECT_EQ(sampleImage.size(), QSize(96, 96));
  EXPECT_EQ(sampleImage.pixelColor(10, 48), QColor("#1f4e79"));  // the blue square

  const std::string wide = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="1000"><rect width="2000" height="1000" fill="red"/></svg>)";
  const auto wideUrl = logoForPdf("data:image/svg+xml;base64," + base64Encode(wide));
  ASSERT_TRUE(wideUrl);
  // The longest side is brought down to 512, and the other follows: 1000 x 512 / 2000 = 256.
  EXPECT_EQ(imageOf(*wideUrl).size(), QSize(512, 256));

  const std::string png = "data:image/png;base64," + base64Encode(pngOf(3, 3));
  // Raster logos pass through unchanged. The next case shows that the media type is matched
  // without regard to case and that the payload is not checked, since AAAA is no image.
  EXPECT_EQ(logoForPdf(png), png);
  EXPECT_EQ(logoForPdf("DATA:IMAGE/JPG;base64,AAAA"), "DATA:IMAGE/JPG;base64,AAAA");
  EXPECT_FALSE(logoForPdf(""));
  EXPECT_FALSE(logoForPdf("data:image/svg+xml;base64,!!!"));
  EXPECT_FALSE(logoForPdf("data:image/svg+xml;base64," + base64Encode("<svg")));
  EXPECT_FALSE(logoForPdf("no data url"));
  EXPECT_EQ(imageFormatOf("data:image/jpeg;base64,x"), "JPEG");
  // An SVG reports PNG because its copy for the PDF is a PNG, as the sample above shows.
  EXPECT_EQ(imageFormatOf("data:image/svg+xml;base64,x"), "PNG");
}

TEST(Logo, SvgCannotReadOtherFiles) {
  // A red picture on disk that an SVG logo points to: it must not show up.
  const auto dir = std::filesystem::temp_directory_path() / ("bw-logo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string picture = (dir / "secret.png").string();
  std::ofstream(picture, std::ios::binary) << pngOf(50, 50, Qt::red);
  for (const std::string& href : {picture, "file://" + picture}) {
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="50" height="50">)"
        R"(<image x="0" y="0" width="50" height="50" xlink:href=")" + href + R"("/>)"
        R"(<image x="0" y="0" width="50" height="50" href=")" + href + R"("/></svg>)";
    // The whole element has to be gone, not just its reference, for the plain path as well as the
    // file URL and for both spellings of the attribute.
    EXPECT_EQ(safeSvgForRendering(QByteArray::fromStdString(svg)).indexOf("image"), -1);
    const QImage drawn = renderLogo("data:image/svg+xml;base64," + base64Encode(svg), 50);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixelColor(25, 25).alpha(), 0) << href;  // nothing was drawn
    // Without the sanitising the renderer would have shown the file: the test can fail.
    QSvgRenderer raw(QByteArray::fromStdString(svg));
    QImage unsafe(50, 50, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before anything is painted on it.
    unsafe.fill(Qt::transparent);
    QPainter painter(&unsafe);
    raw.render(&painter);
    painter.end();
    // Only the plain path is compared with red; the file URL form is drawn but its result is not
    // checked.
    if (href == picture) {
      EXPECT_EQ(unsafe.pixelColor(25, 25), QColor(Qt::red));
    }
  }
  // An embedded picture is allowed.
  const std::string embedded =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="50" height="50">)"
      R"(<image width="50" height="50" xlink:href="data:image/png;base64,)" +
      base64Encode(pngOf(50, 50, Qt::green)) + R"("/></svg>)";
  const QImage shown = renderLogo("data:image/svg+xml;base64," + base64Encode(embedded), 50);
  EXPECT_EQ(shown.pixelColor(25, 25), QColor(Qt::green));
  // External definitions and style sheet imports are dropped too.
  const QByteArray withDtd = R"(<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]><svg xmlns="http://www.w3.org/2000/svg"><style>@import url(file:///x.css);</style><use href="other.svg#a"/><rect width="1" height="1"/></svg>)";
  const QByteArray safe = safeSvgForRendering(withDtd);
  EXPECT_EQ(safe.indexOf("ENTITY"), -1);
  EXPECT_EQ(safe.indexOf("@import"), -1);
  EXPECT_EQ(safe.indexOf("other.svg"), -1);
  // The harmless rectangle must survive, otherwise a function that returned nothing would pass the
  // checks above.
  EXPECT_NE(safe.indexOf("rect"), -1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bw

BW_QT_TEST_MAIN(QGuiApplication)
