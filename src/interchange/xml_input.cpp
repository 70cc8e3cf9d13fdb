#include "interchange/xml_input.h"

#include <cctype>
#include <string>

namespace bw::interchange {

namespace {

bool isUtf8(std::string_view text) {
  if (text.size() >= 2 &&
      ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
    return false;  // a UTF-16 byte order mark
  }
  if (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0')) return false;  // UTF-16 without one
  if (!text.starts_with("<?xml")) return true;
  const std::string_view prolog = text.substr(0, text.find("?>"));
  const std::size_t at = prolog.find("encoding");
  if (at == std::string_view::npos) return true;
  std::string name;
  for (char c : prolog.substr(at + 8)) {
    if (c == '=' || c == ' ' || c == '"' || c == '\'') {
      if (!name.empty()) break;
      continue;
    }
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name == "utf-8" || name == "utf8";
}

}  // namespace

std::unique_ptr<QXmlStreamReader> openXml(std::string_view text) {
  if (isUtf8(text)) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Only the constructor takes a string as decoded text (addData would encode it again).
    return std::make_unique<QXmlStreamReader>(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  return std::make_unique<QXmlStreamReader>(
      QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
}

bool openRoot(QXmlStreamReader& xml) {
  // Nothing can be declared, so nothing can expand; the limit is a second fence.
  xml.setEntityExpansionLimit(0);
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        return false;
      case QXmlStreamReader::StartElement:
        return true;
      default:
        break;
    }
  }
  return false;
}

std::string elementText(QXmlStreamReader& xml) {
  return xml.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
}

}  // namespace bw::interchange
