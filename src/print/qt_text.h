#pragma once
// Program values at the Qt edge: UTF-8 text, message texts and palette colours.

#include <QColor>
#include <QString>
#include <string_view>

#include "document/messages.h"
#include "timeline/palette.h"

namespace bw {

inline QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The text of a message.
inline QString qmsg(Msg key) { return qs(msg(key)); }

// "#rrggbb" with an alpha channel.
inline QColor qcolor(std::string_view hex, int alpha = 255) {
  const Rgb c = parseColour(hex);
  return QColor(c.r, c.g, c.b, alpha);
}

}  // namespace bw
