#pragma once
// The fixed colour table shared by the chart, the print pages and the PDF, and the rule that
// mixes a colour toward white.

#include <string>
#include <string_view>

#include "document/model.h"

namespace bw {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace Palette {
std::string_view status(TaskStatus status);
std::string_view priority(TaskPriority priority);
inline constexpr std::string_view phase = "#8ea0b0";
inline constexpr std::string_view phaseProgress = "#1f4e79";
inline constexpr std::string_view today = "#c4554e";
inline constexpr std::string_view monthLine = "#c5ccd4";
inline constexpr std::string_view dep = "#60707e";
inline constexpr std::string_view text = "#1c2128";
inline constexpr std::string_view muted = "#5c6772";
inline constexpr std::string_view milestone = "#1f4e79";
inline constexpr std::string_view headerBand = "#f7f8fa";
inline constexpr std::string_view phaseRow = "#f4f6f8";
inline constexpr std::string_view sectionRow = "#e8edf2";
inline constexpr std::string_view grid = "#e6e9ed";
// Weekend days: the accent colour, faintly over the body.
inline constexpr std::string_view weekend = "#1f4e79";
inline constexpr int weekendAlpha = 0x0f;
// Weekdays that are no working day (holidays, bouwvak, closing days): a warm tint, opaque.
inline constexpr std::string_view dayOff = "#fbe3cc";
}  // namespace Palette

inline constexpr double taskTint = 0.55;
inline constexpr double phaseTint = 0.35;

// "#rrggbb" mixed toward white by the fraction, each channel rounded half up; lower-case hex.
std::string tintColor(std::string_view colour, double fraction);
// The channels of "#rrggbb" (black for anything else).
Rgb parseColour(std::string_view colour);
std::string formatColour(Rgb rgb);

}  // namespace bw
