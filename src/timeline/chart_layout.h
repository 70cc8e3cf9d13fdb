#pragma once
// The screen chart's boxes, each defined once: the header, the label column's cells, the bar
// and its handles, the phase bar, the milestone marker, the chevron and the today flag; the
// viewport that maps between days and rows and window pixels; and the hit test that finds the
// row and the part under a point. Painting, hover, tooltips, dragging and hit testing all read
// these. Pure: no widgets.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "timeline/geometry.h"

namespace bw::chart {

inline constexpr double headerHeight = 52;
inline constexpr double bandHeight = 26;
inline constexpr double labelWidth = 560;

// Label column: name takes the rest, then these fixed columns, 6 apart; inner space 6 / 8.
inline constexpr double statusWidth = 108;
inline constexpr double dateWidth = 68;
inline constexpr double durationWidth = 46;
inline constexpr double progressWidth = 42;
inline constexpr double columnGap = 6;
// A plan with a basisplanning has one more column, "Afwijking", after the progress: its label
// column is that much wider than labelWidth.
inline constexpr double varianceWidth = 56;
inline constexpr double varianceLabelWidth = labelWidth + columnGap + varianceWidth;
inline constexpr double innerLeft = 6;
inline constexpr double innerRight = 8;
inline constexpr double taskIndent = 18;
inline constexpr double chevronSize = 18;
inline constexpr double priorityDotSize = 8;
inline constexpr double phaseNameLeft = chevronSize + 6;  // the name after the chevron

// Timeline boxes, relative to the row's top and the timeline's left edge.
inline constexpr double barTop = 9;
inline constexpr double barHeight = 18;
inline constexpr double barRadius = 3;
inline constexpr double handleWidth = 8;
inline constexpr double phaseBarTop = 12;
inline constexpr double phaseBarHeight = 10;
inline constexpr double phaseBarRadius = 2;
inline constexpr double markerHitWidth = 22;
inline constexpr double markerHitHeight = 24;
inline constexpr double markerHitTop = 6;
inline constexpr double markerCentreY = 18;
inline constexpr double diamondSide = 12;
inline constexpr double flagWidth = 10;
inline constexpr double flagHeight = 6;
inline constexpr double flagLeft = 4;  // left of the today line

struct Box {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  friend bool operator==(const Box&, const Box&) = default;
};

struct LabelColumns {
  double nameX, nameW, statusX, startX, endX, durX, progressX;
  double varianceX;  // negative without the column
};
LabelColumns labelColumns(double labelWidth);

// Boxes of one row; x in timeline pixels (0 = the first day's left edge), y from the row top.
Box barBox(PixelSpan span);
// The basisplanning's thin bar under a task's bar.
inline constexpr double baselineBarGap = 2;
inline constexpr double baselineBarHeight = 4;
Box baselineBarBox(PixelSpan span);
// Auto-scroll during a drag: the pointer within `autoScrollZone` of an edge of the chart (or
// past it) scrolls that way by autoScrollStep(depth) pixels a tick, depth being how far it is
// into the zone; 0 outside the zone. The speed grows with the depth, up to 48 a tick.
inline constexpr double autoScrollZone = 24;
inline constexpr int autoScrollTickMs = 16;
double autoScrollStep(double depth);
// The width of a bar's resize handles: 8, or a third of a bar narrower than 24.
double handleWidthOf(double barWidth);
Box leftHandleBox(PixelSpan span);
Box rightHandleBox(PixelSpan span);
Box phaseBarBox(PixelSpan span);
// The marker's hit area around its centre x (the middle of its day).
Box markerBox(double centreX);
double markerCentreX(int dayIndex, double dayWidth);
// Label-column boxes (x from the label column's left edge), for a row of this height.
Box chevronBox(const LabelColumns& c, double rowHeight);
Box priorityDotBox(const LabelColumns& c, double rowHeight);
// The today flag in the header, from the today line's x in the timeline.
Box todayFlagBox(double lineX);
// Where a week's number ("wk 30", `textWidth` wide) starts in the header's top band: at the
// start of its week [weekX, weekX + weekWidth) or of the visible timeline from `visibleLeft`,
// moved past the months' names that stand there (`taken`, spans of x); none when it then no
// longer fits inside its week and before `visibleRight`.
std::optional<double> weekLabelLeft(double weekX, double weekWidth, double textWidth,
                                    double visibleLeft, double visibleRight,
                                    const std::vector<std::pair<double, double>>& taken);

// What the chart shows of its content: scroll offsets, size and scale.
struct Viewport {
  double width = 0;
  double height = 0;
  double hOffset = 0;
  double vOffset = 0;
  double labelWidth = chart::labelWidth;
  double dayWidth = 20;
  int dayCount = 1;

  // Window x of a day's left edge (fractions allowed), and the day index at a window x.
  double xOfDay(double day) const { return labelWidth + day * dayWidth - hOffset; }
  // Timeline x (content) of a window x.
  double timelineX(double x) const { return x - labelWidth + hOffset; }
  // Window y of a content y (0 = the first row's top).
  double yOfContent(double y) const { return headerHeight + y - vOffset; }
  double contentY(double y) const { return y - headerHeight + vOffset; }
  // Where the timeline ends in the window (what lies right of it is empty).
  double timelineEnd() const { return xOfDay(dayCount); }
  // Width of the visible timeline, at least 200.
  double visibleChartWidth() const;
};

// The row at a window y (none in the header or below the last row); logarithmic in the rows.
std::optional<std::size_t> rowAtY(const Viewport& v, std::span<const LaidOutRow> rows, double y);
// The rows [first, last) that reach into the viewport.
std::pair<std::size_t, std::size_t> visibleRows(const Viewport& v, std::span<const LaidOutRow> rows);

enum class HitPart {
  none,          // outside the chart, or past the timeline's end
  header,        // the pinned header, away from the today flag
  todayFlag,
  chevron,
  phaseName,
  taskName,
  milestoneName,
  priorityDot,
  dataCell,      // another cell of the label column
  bar,
  leftHandle,
  rightHandle,
  milestoneMarker,
  timeline,      // empty timeline (phase summary bars take no pointer input)
};

struct Hit {
  HitPart part = HitPart::none;
  std::optional<std::size_t> row;
  friend bool operator==(const Hit&, const Hit&) = default;
};

// The row and the part under the window point. `index` looks up the rows' records (views into
// the document the rows were built from); today's column, when inside the range, places the
// flag. Logarithmic in the number of rows, constant otherwise.
Hit hitTest(const Viewport& v, std::span<const LaidOutRow> rows, const DocumentIndex& index,
            IsoDate rangeStart, std::optional<int> todayColumn, double x, double y);

}  // namespace bw::chart
