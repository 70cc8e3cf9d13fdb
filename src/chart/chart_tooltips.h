#pragma once
// What the chart says when the pointer rests on it: the hover text of each part of a row.

#include <string>

#include "chart/chart_model.h"
#include "planning/network.h"
#include "timeline/chart_layout.h"

namespace bw {

namespace chart {

// The hover text of the part under the pointer (`x` in window pixels, for the header's
// columns and days); empty for none. A task reads "{name} · {start} – {end} · {duration} ·
// {progress}%", with its notes on a line of their own over its label; a day of the timescale
// that is no working day reads "{date} · {name}" ("14-05-2026 · Hemelvaartsdag").
// A task that holds no working day says so ("0 werkdagen — valt in de bouwvak"); with the
// critical path shown it gives its speling ("Speling: 4 wd"). On the empty timeline a link under
// the pointer reads "{predecessor} → {successor}", with its lag, and says when its successor
// starts too early.
struct TooltipContext {
  bool showCritical = false;
};
std::string tooltipFor(const ChartModel& model, const Hit& hit, const Viewport& v, double x,
                       double y, const TooltipContext& context = {});

}  // namespace chart

// The drag tip's text: one date for a one-day span, else "{start} – {end} · {duration}", with
// the span's working days after it ("12 d · 10 wd"); a span without a working day says where it
// fell, and the successors a release would push are counted ("+4 opvolgers").
std::string dragTipText(IsoDate start, IsoDate end, const WorkCalendar& calendar,
                        std::size_t successorsMoving = 0);

}  // namespace bw
