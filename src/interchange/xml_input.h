#pragma once
// Reading outside XML safely. Before its root element a text may not declare a document type:
// with it go every entity declaration, internal or external, so nothing is ever expanded or
// fetched (an undeclared entity is an error of form). The readers then walk the elements they
// know and skip the rest without recursion; nested tasks are followed at most 256 levels deep,
// the records are counted by the project reader's bound, and any error of form (a truncated
// file) refuses the whole text.

#include <QByteArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "document/file_format.h"

namespace bw::interchange {

inline constexpr int kMaxXmlDepth = 256;

// Reads up to the root element: true when the text has one and declares no document type.
// `xml` is then on the root's start. Otherwise `why`, when given, gets the reason in the words
// of the import's message.
bool openRoot(QXmlStreamReader& xml, std::string* why = nullptr);

// Why a read that ended in an error gave up, in the words of the import's message: too large,
// damaged (with the line), or stopped.
std::string refusalOf(const QXmlStreamReader& xml);
// The reason a file's root element is not the format's.
std::string wrongKindRefusal();
// A field of the file's own in the report: its name, else "veld ID".
std::string customFieldName(const std::string& name, const std::string& id);
// "Dit bestand is niet leesbaar als MS Project XML: …."
std::string unreadableMessage(std::string_view format, std::string_view why);

// A reader over the text. UTF-8 (the encoding nearly every planner writes, declared or not)
// is decoded at once, which reads about a third faster than decoding along the way; a text that
// declares another encoding or starts with a UTF-16 mark is decoded by the reader as it says.
// The text must outlive the reader.
std::unique_ptr<QXmlStreamReader> openXml(std::string_view text);

// Between records of a watched read: publishes how far it got and, when it was asked to stop,
// ends it with an error of form. True when the read is to stop.
inline bool stopRequested(QXmlStreamReader& xml, ReadProgress* progress) {
  if (!progress) return false;
  progress->done.store(static_cast<std::size_t>(std::max<qint64>(0, xml.characterOffset())),
                       std::memory_order_relaxed);
  if (!progress->cancelled.load(std::memory_order_relaxed)) return false;
  xml.raiseError(QStringLiteral("stopped"));
  return true;
}

// The text of the current element (its children's texts skipped), as UTF-8.
std::string elementText(QXmlStreamReader& xml);

// On an element's start: calls `each` on the start of every child named `name` (`each` reads
// it to its end) and skips the other children, ending on the element's end.
template <typename Each>
void forEachChild(QXmlStreamReader& xml, QStringView name, Each each) {
  while (xml.readNextStartElement()) {
    if (xml.name() == name) {
      each();
    } else {
      xml.skipCurrentElement();
    }
  }
}

// On an element's start: calls `each` on the start of every element inside it, at any depth,
// ending on the element's end.
template <typename Each>
void forEachDescendant(QXmlStreamReader& xml, Each each) {
  for (int depth = 1; depth > 0 && !xml.atEnd();) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      each();
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
}

}  // namespace bw::interchange
