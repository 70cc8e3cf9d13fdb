#pragma once
// The fixed colour table shared by the chart, the print pages and the PDF, and the rule that
// mixes a colour toward white.

#include <string>
#include <string_view>
#include <vector>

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
// A link whose successor starts too early: the warning colour, drawn dashed as well.
inline constexpr std::string_view conflict = "#c2410c";
// The outline of a critical task's bar when the critical path is shown.
inline constexpr std::string_view critical = "#9f1239";
// The contract's deadline line ("Uiterlijke oplevering") and the hatching of onwerkbare dagen.
inline constexpr std::string_view deadline = "#6d28d9";
// The peildatum's line and flag.
inline constexpr std::string_view statusDate = "#0f766e";
// The basisplanning's thin bars under the bars, and the voorspelling's hollow outline.
inline constexpr std::string_view baseline = "#7b8794";
inline constexpr std::string_view forecast = "#b45309";
inline constexpr std::string_view text = "#1c2128";
inline constexpr std::string_view muted = "#5c6772";
// A row that counts nothing (a register day that is no werkdag, say): greyed.
inline constexpr std::string_view notCounted = "#6b7280";
inline constexpr std::string_view milestone = "#1f4e79";
inline constexpr std::string_view headerBand = "#f7f8fa";
inline constexpr std::string_view phaseRow = "#f4f6f8";
inline constexpr std::string_view sectionRow = "#e8edf2";
inline constexpr std::string_view grid = "#e6e9ed";
inline constexpr std::string_view accent = "#1f4e79";  // selection, focus, the logo's ground
inline constexpr std::string_view white = "#ffffff";
inline constexpr std::string_view cell = "#3c4652";      // the label column's values
inline constexpr std::string_view heading = "#243040";   // column titles, the top band's labels
inline constexpr std::string_view border = "#d8dee4";    // the label column's edge on screen
inline constexpr std::string_view rule = "#d5dae0";      // the timescale's frame on paper
inline constexpr std::string_view hoverRow = "#f7fafc";
inline constexpr std::string_view selectedRow = "#e7f0f8";
// A bar's drag handles: white, faintly over the bar.
inline constexpr int handleAlpha = 0x59;
// Shadows under raised things (the toolbar, dialogs, print preview pages).
inline constexpr std::string_view shadow = "#14181e";
inline constexpr int shadowAlpha = 0x1f;
inline constexpr int dialogShadowAlpha = 0x2e;
inline constexpr std::string_view previewBackdrop = "#e8eaee";  // around the preview's pages
// Weekend days: the accent colour, faintly over the body (on paper an opaque tint of it).
inline constexpr std::string_view weekend = "#1f4e79";
inline constexpr int weekendAlpha = 0x0f;
inline constexpr std::string_view weekendPaper = "#eef3f8";
// Weekdays that are no working day (holidays, bouwvak, closing days): a warm tint, opaque.
inline constexpr std::string_view dayOff = "#fbe3cc";
// The window's chrome (buttons, fields, status, the modal backdrop).
inline constexpr std::string_view fieldBorder = "#cfd6de";
inline constexpr std::string_view separator = "#d0d6dd";
inline constexpr std::string_view buttonHover = "#f2f5f8";
inline constexpr std::string_view accentHover = "#1a4368";
inline constexpr std::string_view activeButton = "#e6eef6";
inline constexpr std::string_view danger = "#8d2f2f";  // error texts, the delete button
inline constexpr std::string_view dangerBorder = "#e2c8c8";
inline constexpr std::string_view savedStatus = "#2f7d57";
inline constexpr std::string_view unsavedStatus = "#8a5a12";
inline constexpr std::string_view dropZone = "#fafbfc";
inline constexpr std::string_view recommendBackground = "#f4f7fb";
inline constexpr std::string_view recommendBorder = "#d5deea";
inline constexpr int backdropAlpha = 89;  // the shadow colour under an open dialog
}  // namespace Palette

// The colours the style sheet names: "@name" there stands for the colour here (the backdrop as
// rgba()). Longer names come first, so that no name is taken for the start of another.
struct NamedColour {
  std::string_view name;
  std::string value;
};
const std::vector<NamedColour>& styleSheetColours();

inline constexpr double taskTint = 0.55;
inline constexpr double phaseTint = 0.35;

// "#rrggbb" mixed toward white by the fraction, each channel rounded half up; lower-case hex.
std::string tintColor(std::string_view colour, double fraction);
// The channels of "#rrggbb" (black for anything else).
Rgb parseColour(std::string_view colour);
std::string formatColour(Rgb rgb);

}  // namespace bw
