#pragma once
// UTF-8 document text at the widget edge.

#include <QString>
#include <string_view>

namespace bw {

inline QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace bw
