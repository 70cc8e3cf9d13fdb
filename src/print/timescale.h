#pragma once
// The two-level date scale above the rows of a printed page, and the clipping of dates to a
// page's slice. Labels are fitted by a character count, so paper and PDF show the same texts.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "print/layout.h"

namespace bw {

struct ScaleBand {
  std::string label;  // empty: the cell is not drawn
  double x = 0;       // mm from the page's chartLeft
  double width = 0;
  int level = 0;  // 0 top row, 1 bottom row
};

// Top-row cells left to right, then bottom-row cells left to right.
std::vector<ScaleBand> printScaleBands(const PrintPage& page);

using BandKey = std::function<long long(IsoDate)>;
using BandLabel = std::function<std::string(IsoDate firstDay, double width)>;
std::vector<ScaleBand> groupScaleBands(std::span<const IsoDate> days, double dayWidth, int level,
                                       const BandKey& key, const BandLabel& label);

// The text, its first floor(width / 1.45) characters, or empty when fewer than two fit.
std::string fitLabel(std::string_view text, double width);
// "Q3 2026"
std::string shortQuarterLabel(IsoDate date);

std::optional<DateSpan> clipToSlice(IsoDate rangeStart, int dayOffset, int dayCount, IsoDate start,
                                    IsoDate end);
// x and w in mm from the chart area's left edge; at least 0.4 mm wide, never past the right edge.
std::optional<PixelSpan> printBarSpan(const PrintPage& page, IsoDate start, IsoDate end);

}  // namespace bw
