/*
 * Places days on a pixel scale of g.px per day, counted from g.rangeStart, and derives scroll
 * targets from it. No function keeps state or scrolls anything itself. The horizontal targets
 * computed here stop at 0 but have no upper limit.
 */
#include "chart/scroll_rules.h"

#include <algorithm>
#include <cmath>

#include "timeline/chart_layout.h"

namespace bw::chart {

double scrollXOfDate(const ChartGeometry& g, IsoDate date) {
  return std::max(0.0, daysBetween(g.rangeStart, date) * g.px);
}

IsoDate dateAtScrollX(const ChartGeometry& g, double x) {
  // At 20 px a day, x = 65 gives 3.25 and so day 3. The clamp needs a dayCount of at least 1,
  // because std::clamp requires ordered bounds.
  long long i = static_cast<long long>(roundHalfUp(x / g.px));
  i = std::clamp<long long>(i, 0, g.dayCount - 1);
  return addDays(g.rangeStart, static_cast<int>(i));
}

double openingScrollX(const ChartGeometry& g, const ProjectInfo& project, IsoDate today,
                      double visibleWidth) {
  IsoDate focus =
      project.startDate <= today && today <= project.endDate ? today : project.startDate;
  focus = std::clamp(focus, g.rangeStart, g.rangeEnd);
  // With the focus 30 days into the range, 20 px a day and 1000 px visible, this gives 600 - 150 =
  // 450. Near the range's start the margin would go negative, hence the floor.
  return std::max(0.0, daysBetween(g.rangeStart, focus) * g.px - 0.15 * visibleWidth);
}

std::optional<double> todayScrollX(const ChartGeometry& g, IsoDate today, double visibleWidth) {
  if (today < g.rangeStart || today > g.rangeEnd) return std::nullopt;
  return std::max(0.0, daysBetween(g.rangeStart, today) * g.px - 0.2 * visibleWidth);
}

namespace {

// The dates a row's bar covers: a task's span, a milestone's day, a phase's summary.
std::optional<std::pair<IsoDate, IsoDate>> spanOfRow(const DocumentIndex& index,
                                                     const RowRef& ref) {
  switch (ref.kind) {
    case RowKind::task:
      if (auto t = index.tasks.find(ref.id); t != index.tasks.end()) {
        return std::make_pair(t->second->startDate, t->second->endDate);
      }
      break;
    case RowKind::milestone:
      if (auto m = index.milestones.find(ref.id); m != index.milestones.end()) {
        return std::make_pair(m->second->date, m->second->date);
      }
      break;
    case RowKind::phase:
      // The entry is tested as well as the lookup: a phase with an empty summary has no span, and
      // revealRow then leaves the horizontal position alone.
      if (auto s = index.summaries.find(ref.id); s != index.summaries.end() && s->second) {
        return std::make_pair(s->second->start, s->second->end);
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

ScrollPosition revealRow(const ChartGeometry& g, const DocumentIndex& index, std::size_t row,
                         ScrollPosition now, double visibleWidth, double visibleHeight) {
  ScrollPosition to = now;
  const LaidOutRow& r = g.rows[row];
  if (r.top < now.v) {
    to.v = r.top;
  } else if (r.top + r.height > now.v + visibleHeight) {
    // Rounded up so that no fraction of the last pixel stays hidden: a bottom at 428.5 with 300
    // visible gives 129.
    to.v = std::ceil(r.top + r.height - visibleHeight);
  }
  const auto span = spanOfRow(index, r.ref);
  if (!span) return to;
  const double x1 = daysBetween(g.rangeStart, span->first) * g.px;
  // The end date is part of the bar, hence the extra day: a milestone on day 5 at 20 px covers 100
  // to 120, not an empty width.
  const double x2 = (daysBetween(g.rangeStart, span->second) + 1) * g.px;
  if (x2 < now.h || x1 > now.h + visibleWidth) to.h = std::max(0.0, x1 - 0.15 * visibleWidth);
  return to;
}

bool inAutoScrollZone(double x, double y, const RowsArea& area) {
  return x < area.left + autoScrollZone || x > area.right - autoScrollZone ||
         y < area.top + autoScrollZone || y > area.bottom - autoScrollZone;
}

ScrollPosition autoScrollDelta(double x, double y, const RowsArea& area) {
  // Each argument is the distance past a zone's inner border, negative while the pointer has not
  // reached that zone. Subtracting the left and top steps makes opposite edges pull in opposite
  // directions.
  return {autoScrollStep(x - (area.right - autoScrollZone)) -
              autoScrollStep(area.left + autoScrollZone - x),
          autoScrollStep(y - (area.bottom - autoScrollZone)) -
              autoScrollStep(area.top + autoScrollZone - y)};
}

Qt::CursorShape cursorFor(HitPart part) {
  switch (part) {
    case HitPart::bar:
    case HitPart::milestoneMarker:
      return Qt::OpenHandCursor;
    case HitPart::leftHandle:
    case HitPart::rightHandle:
      return Qt::SizeHorCursor;
    case HitPart::chevron:
      return Qt::PointingHandCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// Milestone markers do not count here, although cursorFor gives them the same hand as a bar.
bool isBarPart(HitPart part) {
  return part == HitPart::bar || part == HitPart::leftHandle || part == HitPart::rightHandle;
}

}  // namespace bw::chart
