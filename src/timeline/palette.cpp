#include "timeline/palette.h"

#include <algorithm>

namespace bw {

std::string_view Palette::status(TaskStatus status) {
  switch (status) {
    case TaskStatus::not_started: return "#7e93a8";
    case TaskStatus::planned: return "#5d87a8";
    case TaskStatus::in_progress: return "#1f4e79";
    case TaskStatus::completed: return "#2f7d57";
    case TaskStatus::delayed: return "#a34545";
  }
  return "#7e93a8";
}

std::string_view Palette::priority(TaskPriority priority) {
  switch (priority) {
    case TaskPriority::low: return "#9aa3ad";
    case TaskPriority::normal: return "#5d87a8";
    case TaskPriority::high: return "#d0892b";
    case TaskPriority::critical: return "#a34545";
  }
  return "#5d87a8";
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Rgb parseColour(std::string_view c) {
  if (c.size() != 7 || c[0] != '#') return {};
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigit(c[static_cast<std::size_t>(i) + 1]);
    if (v[i] < 0) return {};
  }
  return {v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]};
}

std::string formatColour(Rgb rgb) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "#";
  for (int ch : {rgb.r, rgb.g, rgb.b}) {
    ch = std::clamp(ch, 0, 255);
    s += kHex[ch >> 4];
    s += kHex[ch & 15];
  }
  return s;
}

std::string tintColor(std::string_view colour, double fraction) {
  const Rgb c = parseColour(colour);
  const auto mix = [&](int v) { return static_cast<int>(roundHalfUp(v + (255 - v) * fraction)); };
  return formatColour({mix(c.r), mix(c.g), mix(c.b)});
}

}  // namespace bw
