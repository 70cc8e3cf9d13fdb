#include "chart/chart_tooltips.h"

#include <cmath>

#include "document/messages.h"
#include "document/text.h"

namespace bw::chart {
namespace {

std::string taskTooltip(const Task& t, const WorkCalendar& calendar) {
  return t.name + " · " + formatDate(t.startDate) + " – " + formatDate(t.endDate) + " · " +
         calendar.durationLabel(t.startDate, t.endDate) + " · " + std::to_string(t.progress) + "%";
}

// The day under the pointer in the timescale, named when it is no working day.
std::string dayTooltip(const ChartModel& model, const Viewport& v, double x) {
  const double column = std::floor(v.timelineX(x) / v.dayWidth);
  if (column < 0 || column >= model.geometry().dayCount) return {};
  const IsoDate day = addDays(model.geometry().rangeStart, static_cast<int>(column));
  // Contractors speak in weeks: every day says its ISO week, a day off its name, and a summer
  // day of a year whose bouwvak is not known says so.
  std::string text = formatDate(day) + " · week " + std::to_string(isoWeekOf(day).week);
  const std::string name = model.calendar().dayOffName(day);
  if (!name.empty()) {
    text += " · " + name;
  } else if (const auto note = unknownBouwvakNote(day, model.calendar().settings())) {
    text += " · " + *note;
  }
  return text;
}

}  // namespace

std::string tooltipFor(const ChartModel& model, const Hit& hit, const Viewport& v, double x) {
  const DocumentIndex& index = model.index();
  const auto rowRef = [&]() { return model.geometry().rows[*hit.row].ref; };
  switch (hit.part) {
    case HitPart::todayFlag: return std::string(msg(Msg::today));
    case HitPart::header: {
      const LabelColumns c = labelColumns(model.geometry().labelWidth);
      if (x >= c.progressX && x < c.progressX + progressWidth) {
        return std::string(msg(Msg::progress));
      }
      if (x >= v.labelWidth) return dayTooltip(model, v, x);
      return {};
    }
    case HitPart::chevron: {
      auto p = index.phases.find(rowRef().id);
      if (p == index.phases.end()) return {};
      return std::string(msg(p->second->collapsed ? Msg::expand : Msg::collapse));
    }
    case HitPart::priorityDot: {
      auto t = index.tasks.find(rowRef().id);
      return t == index.tasks.end() ? std::string() : std::string(priorityLabel(t->second->priority));
    }
    case HitPart::taskName:
    case HitPart::dataCell: {
      const RowRef ref = rowRef();
      if (ref.kind == RowKind::task) {
        auto t = index.tasks.find(ref.id);
        if (t == index.tasks.end()) return {};
        std::string text = taskTooltip(*t->second, model.calendar());
        if (!t->second->notes.empty()) text += "\n" + t->second->notes;
        return text;
      }
      if (ref.kind == RowKind::milestone) {
        auto m = index.milestones.find(ref.id);
        return m == index.milestones.end() ? std::string() : m->second->notes;
      }
      return {};
    }
    case HitPart::milestoneName: {
      auto m = index.milestones.find(rowRef().id);
      return m == index.milestones.end() ? std::string() : m->second->notes;
    }
    case HitPart::bar:
    case HitPart::leftHandle:
    case HitPart::rightHandle: {
      auto t = index.tasks.find(rowRef().id);
      return t == index.tasks.end() ? std::string() : taskTooltip(*t->second, model.calendar());
    }
    case HitPart::milestoneMarker: {
      auto m = index.milestones.find(rowRef().id);
      if (m == index.milestones.end()) return {};
      return m->second->name + " · " + formatDate(m->second->date);
    }
    default: return {};
  }
}

}  // namespace bw::chart

namespace bw {

std::string dragTipText(IsoDate start, IsoDate end, const WorkCalendar& calendar) {
  if (start == end) return formatDate(start);
  return formatDayMonth(start) + " – " + formatDayMonth(end) + " · " +
         calendar.spanLabel(start, end, WorkCalendar::SpanWording::tip);
}

}  // namespace bw
