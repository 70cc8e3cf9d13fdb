/*
 * Turns task states and priorities into "#rrggbb" strings, converts such strings to integer
 * channels and back, and builds the colour list for the style sheet. A tint takes the whole path:
 * the text is parsed into channels, each channel is mixed toward 255, and the result is written
 * out as text again. The style sheet list uses the same parser to turn the shadow colour into an
 * rgba() value. The list is the one piece of stored state; the rest depends on the arguments
 * alone.
 */
#include "timeline/palette.h"

#include <algorithm>
#include <cstdio>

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
  // Reached when the value equals none of the cases above, such as an integer cast to the enum; it
  // then gets the grey of not_started.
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
// Gives 0 to 15, or -1 for a character that is no hex digit, which parseColour tests for. 'c'
// gives 99 - 97 + 10 = 12.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Rgb parseColour(std::string_view c) {
  // The size is tested first, so that c[0] is not read from an empty view. A short form such as
  // "#fff" fails here and comes back black.
  if (c.size() != 7 || c[0] != '#') return {};
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigit(c[static_cast<std::size_t>(i) + 1]);
    if (v[i] < 0) return {};
  }
  // Each pair of digits is high * 16 + low: "#d0892b" gives 13 * 16 + 0 = 208, 8 * 16 + 9 = 137
  // and 2 * 16 + 11 = 43.
  return {v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]};
}

std::string formatColour(Rgb rgb) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "#";
  for (int ch : {rgb.r, rgb.g, rgb.b}) {
    // The clamp must come before the digits are looked up: 256 >> 4 is 16, past the last hex
    // digit, and a negative channel would index before the table. 208 gives 13 and 0, so "d0".
    ch = std::clamp(ch, 0, 255);
    s += kHex[ch >> 4];
    s += kHex[ch & 15];
  }
  return s;
}

std::string tintColor(std::string_view colour, double fraction) {
  const Rgb c = parseColour(colour);
  // Adds the given share of the distance to 255: channel 31 at 0.55 is 31 + 224 * 0.55 = 154.2, so
  // 154. Fraction 0 keeps the colour and 1 gives white.
  const auto mix = [&](int v) { return static_cast<int>(roundHalfUp(v + (255 - v) * fraction)); };
  return formatColour({mix(c.r), mix(c.g), mix(c.b)});
}

const std::vector<NamedColour>& styleSheetColours() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const std::vector<NamedColour> colours = [] {
    const Rgb shadow = parseColour(Palette::shadow);
    char backdrop[48];
    // CSS wants alpha from 0 to 1, hence the division: 89 / 255 gives 0.349, and the text becomes
    // "rgba(20, 24, 30, 0.349)".
    std::snprintf(backdrop, sizeof backdrop, "rgba(%d, %d, %d, %.3f)", shadow.r, shadow.g, shadow.b,
                  Palette::backdropAlpha / 255.0);
    std::vector<NamedColour> list = {
        {"white", std::string(Palette::white)},
        {"text", std::string(Palette::text)},
        {"muted", std::string(Palette::muted)},
        {"heading", std::string(Palette::heading)},
        {"border", std::string(Palette::border)},
        {"accent", std::string(Palette::accent)},
        {"accentHover", std::string(Palette::accentHover)},
        {"headerBand", std::string(Palette::headerBand)},
        {"selectedRow", std::string(Palette::selectedRow)},
        {"previewBackdrop", std::string(Palette::previewBackdrop)},
        {"fieldBorder", std::string(Palette::fieldBorder)},
        {"separator", std::string(Palette::separator)},
        {"buttonHover", std::string(Palette::buttonHover)},
        {"activeButton", std::string(Palette::activeButton)},
        {"danger", std::string(Palette::danger)},
        {"conflict", std::string(Palette::conflict)},
        {"critical", std::string(Palette::critical)},
        {"deadline", std::string(Palette::deadline)},
        {"dangerBorder", std::string(Palette::dangerBorder)},
        {"savedStatus", std::string(Palette::savedStatus)},
        {"unsavedStatus", std::string(Palette::unsavedStatus)},
        {"dropZone", std::string(Palette::dropZone)},
        {"recommendBackground", std::string(Palette::recommendBackground)},
        {"recommendBorder", std::string(Palette::recommendBorder)},
        {"backdrop", backdrop},
    };
    // Puts "accentHover" before "accent" and "dangerBorder" before "danger". The sort is stable,
    // so names of equal length keep the order in which they are listed above.
    std::stable_sort(list.begin(), list.end(), [](const NamedColour& a, const NamedColour& b) {
      return a.name.size() > b.name.size();
    });
    return list;
  }();
  return colours;
}

}  // namespace bw
