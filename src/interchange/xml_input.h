#pragma once
// Reading outside XML safely: a first pass refuses what no plan file needs and what could make
// a reader run away — a document type declaration (and with it every entity declaration,
// internal or external, so nothing is ever expanded or fetched), nesting deeper than 256
// levels, more elements than a plan can hold, and any error of form (a truncated file). Only a
// text that passes is read for its content.

#include <QByteArray>
#include <QXmlStreamReader>
#include <string>
#include <string_view>

namespace bw::interchange {

inline constexpr int kMaxXmlDepth = 256;

// True when the text passes the first pass.
bool isSafeXml(std::string_view text);

// The text as UTF-8, without copying; it must outlive the reader.
inline QByteArray xmlBytes(std::string_view text) {
  return QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
}

// The text of the current element (its children's texts skipped), as UTF-8.
std::string elementText(QXmlStreamReader& xml);

}  // namespace bw::interchange
