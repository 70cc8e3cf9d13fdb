#pragma once
// What the chart says when the pointer rests on it: the hover text of each part of a row.

#include <string>

#include "planner/chart/chart_model.h"
#include "timeline/chart_layout.h"

namespace bw {

namespace chart {

// The hover text of the part under the pointer (`x` in window pixels, for the header's
// columns); empty for none. A task reads "{name} · {start} – {end} · {duration} ·
// {progress}%", with its notes on a line of their own over its label.
std::string tooltipFor(const ChartModel& model, const Hit& hit, double x);

}  // namespace chart

// The drag tip's text: one date for a one-day span, else "{start} – {end} · {duration}".
std::string dragTipText(IsoDate start, IsoDate end);

}  // namespace bw
