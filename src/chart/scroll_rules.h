#pragma once
// Where the chart scrolls to, and what the pointer shows over it: pure rules on the laid-out
// rows, so the view only applies their answers to its scroll bars and cursor.
// Horizontal positions are timeline pixels (0 = the first day of the range), vertical ones
// are row pixels below the header.

#include <Qt>
#include <optional>

#include "chart/chart_model.h"

namespace bw::chart {

struct ScrollPosition {
  double h = 0;
  double v = 0;
  friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};

// The position that puts `date` at the left edge (never before the range).
double scrollXOfDate(const ChartGeometry& g, IsoDate date);
// The day at the left edge for a position, rounded to the nearest day and kept in the range.
IsoDate dateAtScrollX(const ChartGeometry& g, double x);
// The opening view: today when it lies within the project, else the project's start, a
// little (15% of the visible width) right of the left edge.
double openingScrollX(const ChartGeometry& g, const ProjectInfo& project, IsoDate today,
                      double visibleWidth);
// "Vandaag": today 20% of the visible width right of the left edge; none when today lies
// outside the range.
std::optional<double> todayScrollX(const ChartGeometry& g, IsoDate today, double visibleWidth);

// The position that brings `row` into view: the least vertical move that shows it whole, and,
// when its bar (a phase: its summary) lies wholly outside the visible days, the bar's start
// at 15% of the visible width.
ScrollPosition revealRow(const ChartGeometry& g, const DocumentIndex& index, std::size_t row,
                         ScrollPosition now, double visibleWidth, double visibleHeight);

// The rows' area in window pixels, for auto-scroll during a drag.
struct RowsArea {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};
// Whether the pointer is within the auto-scroll zone of an edge (or past it).
bool inAutoScrollZone(double x, double y, const RowsArea& area);
// One auto-scroll tick: how far to scroll each way, faster the further past the zone.
ScrollPosition autoScrollDelta(double x, double y, const RowsArea& area);

// The pointer over each part: the open hand over a bar or milestone, the sizing arrows over a
// bar's ends, the pointing hand over a chevron.
Qt::CursorShape cursorFor(HitPart part);
// Whether the part belongs to a task's bar (the hover outline shows).
bool isBarPart(HitPart part);

}  // namespace bw::chart
