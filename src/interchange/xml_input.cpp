#include "interchange/xml_input.h"

#include "document/file_format.h"

namespace bw::interchange {

bool isSafeXml(std::string_view text) {
  QXmlStreamReader xml(xmlBytes(text));
  // Nothing is declared, so nothing can expand; the limit is a second fence.
  xml.setEntityExpansionLimit(0);
  int depth = 0;
  std::size_t elements = 0;
  // A plan's records have a few dozen elements each at most.
  const std::size_t maxElements = kMaxProjectRecords * 64;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference: return false;
      case QXmlStreamReader::StartElement:
        if (++depth > kMaxXmlDepth || ++elements > maxElements) return false;
        break;
      case QXmlStreamReader::EndElement: --depth; break;
      default: break;
    }
  }
  return !xml.hasError() && elements > 0;
}

std::string elementText(QXmlStreamReader& xml) {
  return xml.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
}

}  // namespace bw::interchange
