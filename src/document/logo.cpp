/*
 * Turns a picked logo file into a data URL for keeping in the plan, and turns that URL back into
 * pixels for the screen or the PDF. On import a raster file is decoded, shrunk and encoded again,
 * while an SVG stays text and only gains a size where it needs one. The filtering of SVG content
 * happens later, each time one is drawn, so the kept text still holds what the filter drops. The
 * functions share no state; failures come back as an empty optional, a null image or a message.
 */
#include "document/logo.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#ifdef BW_HAVE_SVG
#include <QSvgRenderer>
#endif
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

#include "document/base64.h"
#include "document/logo_text.h"
#include "document/messages.h"
#include "document/model.h"

namespace bw {
namespace {

LogoImportResult error(Msg key) { return {std::nullopt, std::string(msg(key))}; }

// Bytes pass through unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold in UTF-8 text.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Only the text is lowered, so `prefix` must be given in lower case or it can never match.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

std::string toDataUrl(const QByteArray& bytes, std::string_view mediaType) {
  return "data:" + std::string(mediaType) + ";base64," +
         base64Encode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Returns empty bytes when writing fails, which callers must test for. A quality of -1 leaves the
// choice to Qt.
QByteArray encode(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) return {};
  return bytes;
}

// Target size: shrunk so the longer side is at most `maxSide`, each side rounded and at least 1.
QSize shrunk(QSize natural, int defaultSide, int maxSide) {
  // A side that is zero or negative, as for a picture without a size of its own, counts as
  // `defaultSide`, which also keeps the division below away from zero.
  const double w = natural.width() > 0 ? natural.width() : defaultSide;
  const double h = natural.height() > 0 ? natural.height() : defaultSide;
  // The cap of 1 means a small picture is never enlarged. With `maxSide` 800, 1600 by 400 gets
  // factor 0.5 and becomes 800 by 200; 2000 by 1 gets 0.4, whose height rounds to 0 and is raised
  // to 1.
  const double factor = std::min(1.0, maxSide / std::max(w, h));
  return {static_cast<int>(std::max(1.0, roundHalfUp(w * factor))),
          static_cast<int>(std::max(1.0, roundHalfUp(h * factor)))};
}

QImage drawSvg(const QByteArray& svg, int maxSide) {
#ifndef BW_HAVE_SVG
  // A build without Qt SVG keeps an SVG logo in the plan but cannot draw it.
  (void)svg;
  (void)maxSide;
  return {};
#else
  // Text the filter could not parse arrives here empty, so the renderer is not valid and the
  // result is a null image.
  QSvgRenderer renderer(safeSvgForRendering(svg));
  if (!renderer.isValid()) return {};
  const QSize size = shrunk(renderer.defaultSize(), 256, maxSide);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  // Painting must be finished before the image is handed out.
  painter.end();
  return image;
#endif
}

}  // namespace

// Splits at the first comma: the header before it says how the rest is encoded. No value means the
// URL is malformed; an empty payload still gives an empty string.
std::optional<std::string> dataUrlBytes(std::string_view url) {
  if (!startsWithNoCase(url, "data:")) return std::nullopt;
  const std::size_t comma = url.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string header = lower(url.substr(0, comma));
  const QByteArray payload(url.data() + comma + 1, static_cast<qsizetype>(url.size() - comma - 1));
  QByteArray bytes;
  if (endsWith(header, ";base64")) {
    // Strict decoding: one character outside the alphabet fails the whole URL instead of being
    // skipped.
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    bytes = *decoded;
  } else {
    // Without the base64 mark the payload is percent-encoded text: "%3Csvg%3E" becomes "<svg>".
    bytes = QByteArray::fromPercentEncoding(payload);
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Copies the document token by token, leaving out what reaches beyond it. Input that is not
// well-formed XML gives empty bytes, not the part read so far.
QByteArray safeSvgForRendering(const QByteArray& svg) {
  QXmlStreamReader reader(svg);
  QByteArray out;
  QXmlStreamWriter writer(&out);
  while (!reader.atEnd()) {
    reader.readNext();
    switch (reader.tokenType()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::ProcessingInstruction:
      case QXmlStreamReader::EntityReference:
        continue;  // no outside definitions, style sheets or entities
      case QXmlStreamReader::StartElement: {
        // The local name, without its prefix, so "svg:image" is tested as "image".
        const QString name = reader.name().toString().toLower();
        // A reference in any namespace (xlink:href, href) counts.
        QString href;
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
          if (attribute.name().compare(u"href", Qt::CaseInsensitive) == 0) {
            href = attribute.value().toString().trimmed();
          }
        }
        // Pictures may only be embedded; uses may only point inside this document.
        const bool outside =
            (name == u"image" && !href.startsWith(u"data:", Qt::CaseInsensitive)) ||
            (name == u"use" && !href.isEmpty() && !href.startsWith(u'#'));
        if (outside) {
          // Reads through the matching end tag, so the children go too and no stray end tag
          // reaches the writer.
          reader.skipCurrentElement();
          continue;
        }
        if (name == u"style") {
          // Style sheets may only style this document: one that imports another is dropped.
          const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
          if (text.contains(u"@import", Qt::CaseInsensitive)) continue;
          writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
          writer.writeCharacters(text);
          writer.writeEndElement();
          continue;
        }
        writer.writeCurrentToken(reader);
        break;
      }
      default: writer.writeCurrentToken(reader);
    }
  }
  if (reader.hasError()) return {};
  return out;
}

LogoImportResult prepareSvgLogo(std::string_view content) {
  QString text = QString::fromUtf8(content.data(), static_cast<qsizetype>(content.size()));
  // Counted in UTF-16 units of the decoded text, not in bytes of the file.
  if (static_cast<std::size_t>(text.size()) > maxSvgLength) return error(Msg::logoSize);
  // "<svg" followed by white space or ">", in any letter case.
  qsizetype root = -1;
  for (qsizetype i = text.indexOf(u"<svg", 0, Qt::CaseInsensitive); i >= 0;
       i = text.indexOf(u"<svg", i + 1, Qt::CaseInsensitive)) {
    // What follows the name must end it, so "<svgfoo>" is no root.
    if (i + 4 < text.size() && (text[i + 4].isSpace() || text[i + 4] == u'>')) {
      root = i;
      break;
    }
  }
  if (root < 0) return error(Msg::logoType);
  // An attribute counts only with white space before it, so "stroke-width=" does not pass for
  // "width=". The search starts at 1 because the character before each match is read.
  const auto hasSpaced = [&](QStringView attribute) {
    for (qsizetype i = text.indexOf(attribute, 1, Qt::CaseInsensitive); i >= 1;
         i = text.indexOf(attribute, i + 1, Qt::CaseInsensitive)) {
      if (text[i - 1].isSpace()) return true;
    }
    return false;
  };
  if (!(hasSpaced(u"width=") && hasSpaced(u"height="))) {
    // Give the root element an explicit size of 256 by 256. Where the root already carries one
    // of the two, only the other is added, so no attribute stands twice.
    qsizetype at = -1;
    for (qsizetype i = text.indexOf(u"<svg", 0, Qt::CaseInsensitive); i >= 0;
         i = text.indexOf(u"<svg", i + 1, Qt::CaseInsensitive)) {
      // The search above already found "<svg" followed by white space or ">", neither of them a
      // word character, so this loop always finds a place and `at` is valid below.
      if (i + 4 >= text.size() || !isWordChar(text[i + 4])) {
        at = i;
        break;
      }
    }
    const qsizetype tagEnd = text.indexOf(u'>', at);
    // Only the opening tag is examined, so sizes on elements further down do not count as the
    // root's. If no ">" follows, the rest of the text is taken.
    const QString tag = text.mid(at, tagEnd < 0 ? -1 : tagEnd - at);
    const auto rootHas = [&](QStringView attribute) {
      for (qsizetype i = tag.indexOf(attribute, 1, Qt::CaseInsensitive); i >= 1;
           i = tag.indexOf(attribute, i + 1, Qt::CaseInsensitive)) {
        if (tag[i - 1].isSpace()) return true;
      }
      return false;
    };
    const bool hasWidth = rootHas(u"width=");
    const bool hasHeight = rootHas(u"height=");
    QString insert = QStringLiteral("<svg");
    // For `<svg height="40">` only the width is missing, giving `<svg width="256" height="40">`;
    // with neither present both are added.
    if (!hasWidth || hasHeight) insert += QStringLiteral(" width=\"256\"");
    if (!hasHeight || hasWidth) insert += QStringLiteral(" height=\"256\"");
    if (hasWidth && hasHeight) insert = QStringLiteral("<svg width=\"256\" height=\"256\"");
    text.replace(at, 4, insert);
  }
  const QByteArray utf8 = text.toUtf8();
  return {svgToDataUrl(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))),
          {}};
}

// The input format is left for the reader to detect; `asPng` decides only what is written.
std::optional<std::string> rasterizeLogo(std::string_view content, bool asPng) {
  QByteArray bytes(content.data(), static_cast<qsizetype>(content.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The limit is in megabytes: four bytes for each allowed pixel, plus one because the division
  // rounds down.
  reader.setAllocationLimit(static_cast<int>(maxLogoPixels * 4 / (1024 * 1024)) + 1);
  const QSize declared = reader.size();
  // Checked from the declared size before decoding, so an oversized picture costs no pixel memory.
  // A format that declares no size goes on to the read, under the limit set above.
  if (declared.isValid() &&
      static_cast<long long>(declared.width()) * declared.height() > maxLogoPixels) {
    return std::nullopt;
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  const QSize target = shrunk(image.size(), 1, 800);
  QImage surface(target, QImage::Format_ARGB32_Premultiplied);
  if (surface.isNull()) return std::nullopt;
  // A new QImage holds undefined pixels, and those would show through wherever the picture is
  // transparent.
  surface.fill(Qt::transparent);
  {
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), target), image);
  }
  const QByteArray encoded =
      asPng ? encode(surface, "png", -1) : encode(surface.convertToFormat(QImage::Format_RGB32), "jpeg", 88);
  if (encoded.isEmpty()) return std::nullopt;
  return toDataUrl(encoded, asPng ? "image/png" : "image/jpeg");
}

LogoImportResult importLogo(std::string_view fileName, std::string_view mediaType,
                            std::size_t size, std::string_view content) {
  const std::string name = lower(fileName);
  const std::string type = lower(mediaType);
  // Either the media type or the file extension is enough, and when they disagree SVG goes before
  // PNG and PNG before JPEG: "logo.png" sent as image/jpeg is stored as PNG.
  const bool svg = type == "image/svg+xml" || endsWith(name, ".svg");
  const bool png = type == "image/png" || endsWith(name, ".png");
  const bool jpeg = type == "image/jpeg" || endsWith(name, ".jpg") || endsWith(name, ".jpeg");
  if (!svg && !png && !jpeg) return error(Msg::logoType);
  // Both the stated size and the actual content are held to the limit, before anything is decoded.
  if (size > maxLogoBytes || content.size() > maxLogoBytes) return error(Msg::logoSize);
  if (svg) return prepareSvgLogo(content);
  auto url = rasterizeLogo(content, png);
  if (!url) return error(Msg::logoRead);
  return {std::move(url), {}};
}

// PNG and JPEG URLs pass through unchanged, without a look at their payload. Anything else is
// drawn as an SVG with its longer side at most 512 and becomes a PNG; no value means there is
// nothing to place.
std::optional<std::string> logoForPdf(std::string_view stored) {
  if (stored.empty()) return std::nullopt;
  if (startsWithNoCase(stored, "data:image/png") || startsWithNoCase(stored, "data:image/jpeg") ||
      startsWithNoCase(stored, "data:image/jpg")) {
    return std::string(stored);
  }
  const auto bytes = dataUrlBytes(stored);
  if (!bytes) return std::nullopt;
  const QImage image = drawSvg(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())), 512);
  if (image.isNull()) return std::nullopt;
  const QByteArray png = encode(image, "png", -1);
  if (png.isEmpty()) return std::nullopt;
  return toDataUrl(png, "image/png");
}

// Whatever is not JPEG is called PNG, which fits the output of `logoForPdf`: it holds one of the
// two.
std::string_view imageFormatOf(std::string_view dataUrl) {
  return startsWithNoCase(dataUrl, "data:image/jpeg") || startsWithNoCase(dataUrl, "data:image/jpg")
             ? "JPEG"
             : "PNG";
}

// Gives a null image when the URL or its content cannot be read. A picture already within
// `maxSide` keeps its own size.
QImage renderLogo(std::string_view stored, int maxSide) {
  const auto bytes = dataUrlBytes(stored);
  if (!bytes) return {};
  QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
  if (startsWithNoCase(stored, "data:image/svg")) return drawSvg(data, maxSide);
  QImage image;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize declared = reader.size();
  if (declared.isValid() &&
      static_cast<long long>(declared.width()) * declared.height() > maxLogoPixels) {
    return {};
  }
  if (!reader.read(&image)) return {};
  if (image.width() > maxSide || image.height() > maxSide) {
    // Both bounds hold with the proportions kept: 2000 by 500 with `maxSide` 400 becomes 400 by
    // 100.
    image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

}  // namespace bw
