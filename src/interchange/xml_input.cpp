#include "interchange/xml_input.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <cctype>
#include <string>

#include "document/messages.h"
#include "document/text.h"

namespace bw::interchange {

namespace {

// The encoding the XML declaration names, in lower case; empty when it names none.
std::string declaredEncoding(std::string_view text) {
  if (!text.starts_with("<?xml")) return {};
  const std::string_view prolog = text.substr(0, text.find("?>"));
  const std::size_t at = prolog.find("encoding");
  if (at == std::string_view::npos) return {};
  std::string name;
  for (char c : prolog.substr(at + 8)) {
    if (c == '=' || c == ' ' || c == '"' || c == '\'') {
      if (!name.empty()) break;
      continue;
    }
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

bool isUtf8(std::string_view text) {
  if (text.size() >= 2 &&
      ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
    return false;  // a UTF-16 byte order mark
  }
  if (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0')) return false;  // UTF-16 without one
  const std::string name = declaredEncoding(text);
  return name.empty() || name == "utf-8" || name == "utf8";
}

// Windows-1252 (what older Windows programs write) and ISO 8859-1 are decoded here, by table:
// the system's converters know them only where Qt was built with ICU, and a plan must read
// the same on every system. The five bytes Windows-1252 leaves unassigned stay the control
// characters of the same number, as web browsers read them.
std::optional<QString> decodeSingleByte(std::string_view text, const std::string& name) {
  static constexpr char16_t kWindows1252High[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  const bool windows = name == "windows-1252" || name == "cp1252" || name == "x-cp1252";
  const bool latin1 = name == "iso-8859-1" || name == "latin1" || name == "iso_8859-1" ||
                      name == "l1" || name == "us-ascii" || name == "ascii";
  if (!windows && !latin1) return std::nullopt;
  QString decoded(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = decoded.data();
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    char16_t unit = byte;
    if (windows && byte >= 0x80 && byte < 0xA0) unit = kWindows1252High[byte - 0x80];
    *out++ = QChar(unit);
  }
  return decoded;
}

}  // namespace

std::unique_ptr<QXmlStreamReader> openXml(std::string_view text) {
  // UTF-16 without a byte order mark: the reader would take it for UTF-8, so it is decoded here,
  // by the order its "<?" shows (the XML standard's way of telling).
  if (text.size() >= 4 && text.size() % 2 == 0) {
    const bool bigEndian = text.starts_with(std::string_view("\0<\0?", 4));
    const bool littleEndian = text.starts_with(std::string_view("<\0?\0", 4));
    if (bigEndian || littleEndian) {
      QStringDecoder decode(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
      QString decoded = decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
      if (!decode.hasError()) return std::make_unique<QXmlStreamReader>(std::move(decoded));
    }
  }
  if (isUtf8(text)) {
    std::string_view body = text;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = decode(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
    // Only the constructor takes a string as decoded text (addData would encode it again). A
    // text that is no UTF-8 after all goes to the reader as bytes, which refuses it as such
    // instead of reading replacement characters.
    if (!decode.hasError()) return std::make_unique<QXmlStreamReader>(std::move(decoded));
  }
  if (std::optional<QString> decoded = decodeSingleByte(text, declaredEncoding(text))) {
    return std::make_unique<QXmlStreamReader>(std::move(*decoded));
  }
  return std::make_unique<QXmlStreamReader>(
      QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
}

bool openRoot(QXmlStreamReader& xml, std::string* why) {
  // Nothing can be declared, so nothing can expand; the limit is a second fence.
  xml.setEntityExpansionLimit(0);
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        if (why) *why = std::string(msg(Msg::importDoctype));
        return false;
      case QXmlStreamReader::StartElement:
        return true;
      default:
        break;
    }
  }
  if (why) *why = refusalOf(xml);
  return false;
}

std::string refusalOf(const QXmlStreamReader& xml) {
  const QString error = xml.errorString();
  if (error == u"too deep" || error == u"too many records") return std::string(msg(Msg::importTooLarge));
  if (error == u"stopped") return std::string(msg(Msg::importStopped));
  std::string damaged(msg(Msg::importDamaged));
  damaged.replace(damaged.find("{n}"), 3, std::to_string(std::max<qint64>(1, xml.lineNumber())));
  return damaged;
}

std::string wrongKindRefusal() { return std::string(msg(Msg::importWrongKind)); }

std::string customFieldName(const std::string& name, const std::string& id) {
  if (!trimWhiteSpace(name).empty()) return name;
  std::string text(msg(Msg::customFieldNumber));
  text.replace(text.find("{n}"), 3, id);
  return text;
}

std::string unreadableMessage(std::string_view format, std::string_view why) {
  std::string text(msg(Msg::importUnreadable));
  text.replace(text.find("{formaat}"), 9, format);
  text.replace(text.find("{reden}"), 7, why);
  return text;
}

std::string elementText(QXmlStreamReader& xml) {
  return xml.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
}

}  // namespace bw::interchange
