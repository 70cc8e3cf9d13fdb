/*
 * Computes where the parts of a chart row lie and which part a point hits. The box functions give
 * positions relative to the row's top and, on the timeline side, to the start of the timeline.
 * hitTest converts a point with the Viewport, finds its row with rowAtY and tries these same
 * boxes, so changing one also moves the area that responds to the mouse. The row searches are
 * binary and need rows sorted by their top.
 */
#include "timeline/chart_layout.h"

#include <algorithm>

namespace bw::chart {

LabelColumns labelColumns(double width) {
  const double inner = width - 1 - innerLeft - innerRight;  // right border, inner space
  const bool variance = width >= varianceLabelWidth;
  // Six columns have five gaps between them; the variance column brings its own width and one more
  // gap.
  const double fixed = statusWidth + 2 * dateWidth + durationWidth + progressWidth + 5 * columnGap +
                       (variance ? varianceWidth + columnGap : 0);
  LabelColumns c{};
  c.nameX = innerLeft;
  // The name takes what the fixed columns leave, and stops at zero in a narrow panel.
  c.nameW = std::max(0.0, inner - fixed);
  c.statusX = c.nameX + c.nameW + columnGap;
  c.startX = c.statusX + statusWidth + columnGap;
  c.endX = c.startX + dateWidth + columnGap;
  c.durX = c.endX + dateWidth + columnGap;
  c.progressX = c.durX + durationWidth + columnGap;
  // -1 marks the column as absent.
  c.varianceX = variance ? c.progressX + progressWidth + columnGap : -1;
  return c;
}

Box barBox(PixelSpan span) { return {span.x, barTop, span.w, barHeight}; }
Box baselineBarBox(PixelSpan span) {
  return {span.x, barTop + barHeight + baselineBarGap, span.w, baselineBarHeight};
}

double autoScrollStep(double depth) {
  if (depth <= 0) return 0;
  // The step grows with the depth and levels off: a depth of 10 gives 7, and from 92 on it stays
  // 48.
  return std::min(48.0, 2 + depth / 2);
}

double handleWidthOf(double barWidth) {
  // A bar narrower than three handles keeps its middle third for moving: a press in the middle
  // of a short bar (a 5-day bar at Kwartaal zoom is 15 wide) moves it rather than resizing it.
  return barWidth < 3 * handleWidth ? std::max(0.0, barWidth) / 3 : handleWidth;
}

Box leftHandleBox(PixelSpan span) {
  return {span.x, barTop, handleWidthOf(span.w), barHeight};
}

Box rightHandleBox(PixelSpan span) {
  const double w = handleWidthOf(span.w);
  // Measured back from the bar's right end, so the handle lies inside the bar.
  return {span.x + span.w - w, barTop, w, barHeight};
}

Box phaseBarBox(PixelSpan span) { return {span.x, phaseBarTop, span.w, phaseBarHeight}; }

// The box keeps its size at every zoom, so a milestone can still be hit when days are narrow.
Box markerBox(double centreX) {
  return {centreX - markerHitWidth / 2, markerHitTop, markerHitWidth, markerHitHeight};
}

double markerCentreX(int dayIndex, double dayWidth) { return dayIndex * dayWidth + dayWidth / 2; }

Box chevronBox(const LabelColumns& c, double rowHeight) {
  return {c.nameX, (rowHeight - chevronSize) / 2, chevronSize, chevronSize};
}

Box priorityDotBox(const LabelColumns& c, double rowHeight) {
  return {c.nameX + taskIndent, (rowHeight - priorityDotSize) / 2, priorityDotSize, priorityDotSize};
}

Box todayFlagBox(double lineX) { return {lineX - flagLeft, 0, flagWidth, flagHeight}; }

// Starts at the left of the week's visible part and moves right past the taken stretches, giving
// none when the text no longer fits. A text of 40 in a week from 0 to 140, with 20 to 50 taken,
// first tries 4, moves to 50 + 8 = 58 and ends at 98, within the limit of 136.
std::optional<double> weekLabelLeft(double weekX, double weekWidth, double textWidth,
                                    double visibleLeft, double visibleRight,
                                    const std::vector<std::pair<double, double>>& taken) {
  constexpr double inset = 4, clearance = 8;
  double left = std::max(weekX + inset, visibleLeft + inset);
  // The taken stretches may be in any order, so a move can run into one already checked; the
  // passes repeat until none moves the label. This ends because the label only moves right and
  // clears each stretch it jumps over.
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [from, to] : taken) {
      if (left < to + clearance && left + textWidth > from - clearance) {
        left = to + clearance;
        moved = true;
      }
    }
  }
  const double right = left + textWidth;
  if (right > weekX + weekWidth - inset || right > visibleRight) return std::nullopt;
  return left;
}

double Viewport::visibleChartWidth() const { return std::max(200.0, width - labelWidth); }

std::optional<std::size_t> rowAtY(const Viewport& v, std::span<const LaidOutRow> rows, double y) {
  if (y < headerHeight || y >= v.height) return std::nullopt;
  const double cy = v.contentY(y);
  // Finds the first row that starts below the point; the row before it is the only one that can
  // contain it.
  auto it = std::upper_bound(rows.begin(), rows.end(), cy,
                             [](double value, const LaidOutRow& r) { return value < r.top; });
  if (it == rows.begin()) return std::nullopt;
  --it;
  // The point can still lie under that row, in a gap or after the last row.
  if (cy >= it->top + it->height) return std::nullopt;
  return static_cast<std::size_t>(it - rows.begin());
}

std::pair<std::size_t, std::size_t> visibleRows(const Viewport& v, std::span<const LaidOutRow> rows) {
  auto first = std::upper_bound(rows.begin(), rows.end(), v.vOffset,
                                [](double value, const LaidOutRow& r) { return value < r.top; });
  // Steps back one row to include the one that is partly scrolled out at the top.
  if (first != rows.begin()) --first;
  const double bottom = v.vOffset + v.height - headerHeight;
  auto last = std::lower_bound(first, rows.end(), bottom,
                               [](const LaidOutRow& r, double value) { return r.top < value; });
  // The second index is one past the last visible row. With rows 30 high, an offset of 45 and 60
  // of visible body, the bottom is 105 and the result is 1 and 4: rows 1, 2 and 3.
  return {static_cast<std::size_t>(first - rows.begin()), static_cast<std::size_t>(last - rows.begin())};
}

Hit hitTest(const Viewport& v, std::span<const LaidOutRow> rows, const DocumentIndex& index,
            IsoDate rangeStart, std::optional<int> todayColumn, double x, double y) {
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return {};
  const bool inLabels = x < v.labelWidth;
  if (!inLabels && x >= v.timelineEnd()) return {};
  if (y < headerHeight) {
    if (!inLabels && todayColumn) {
      const double lineX = *todayColumn * v.dayWidth;
      // The x is converted to the timeline's coordinates but y is used as it is, because the
      // header is outside the vertical scrolling.
      if (todayFlagBox(lineX).contains(v.timelineX(x), y)) return {HitPart::todayFlag, std::nullopt};
    }
    return {HitPart::header, std::nullopt};
  }
  const auto row = rowAtY(v, rows, y);
  if (!row) return {};
  const LaidOutRow& r = rows[*row];
  // The row boxes are measured from the row's own top, so the point is made relative to it as
  // well.
  const double ry = v.contentY(y) - r.top;
  if (inLabels) {
    const LabelColumns c = labelColumns(v.labelWidth);
    const bool inName = x >= c.nameX && x < c.nameX + c.nameW;
    switch (r.ref.kind) {
      case RowKind::section: return {HitPart::dataCell, row};
      case RowKind::phase:
        // The chevron starts at the name column's left edge, so it must be tried before the name,
        // which would otherwise claim the press. The same holds for the priority dot below.
        if (chevronBox(c, r.height).contains(x, ry)) return {HitPart::chevron, row};
        return {inName ? HitPart::phaseName : HitPart::dataCell, row};
      case RowKind::task:
        if (priorityDotBox(c, r.height).contains(x, ry)) return {HitPart::priorityDot, row};
        return {inName ? HitPart::taskName : HitPart::dataCell, row};
      case RowKind::milestone: return {inName ? HitPart::milestoneName : HitPart::dataCell, row};
    }
    return {HitPart::dataCell, row};
  }
  const double tx = v.timelineX(x);
  if (r.ref.kind == RowKind::task) {
    auto t = index.tasks.find(r.ref.id);
    if (t != index.tasks.end()) {
      const PixelSpan span = barGeometry(rangeStart, t->second->startDate, t->second->endDate, v.dayWidth);
      if (barBox(span).contains(tx, ry)) {
        // The handles lie within the bar, so they are tried before the bar itself is reported.
        if (rightHandleBox(span).contains(tx, ry)) return {HitPart::rightHandle, row};
        if (leftHandleBox(span).contains(tx, ry)) return {HitPart::leftHandle, row};
        return {HitPart::bar, row};
      }
    }
  } else if (r.ref.kind == RowKind::milestone) {
    auto m = index.milestones.find(r.ref.id);
    if (m != index.milestones.end()) {
      const double cx = markerCentreX(daysBetween(rangeStart, m->second->date), v.dayWidth);
      if (markerBox(cx).contains(tx, ry)) return {HitPart::milestoneMarker, row};
    }
  }
  // What remains is empty timeline: a press beside a bar or marker, a phase or section row, or an
  // item that the index does not know.
  return {HitPart::timeline, row};
}

}  // namespace bw::chart
