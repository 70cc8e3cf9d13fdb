/*
 * Turns a hit on the chart into the text shown on hover, and a dragged span into the text of its
 * tip. tooltipFor chooses by the part that was hit, takes the row's id from the laid-out rows and
 * looks the record up in the model's index. A missing record, like a part without a text, gives an
 * empty string.
 */
#include "planner/chart/chart_tooltips.h"

#include "document/messages.h"
#include "document/text.h"

namespace bw::chart {
namespace {

// Shared by the bar and the label of a task; only the label adds the notes, in tooltipFor.
std::string taskTooltip(const Task& t) {
  return t.name + " · " + formatDate(t.startDate) + " – " + formatDate(t.endDate) + " · " +
         daysLabel(inclusiveDays(t.startDate, t.endDate)) + " · " + std::to_string(t.progress) + "%";
}

}  // namespace

std::string tooltipFor(const ChartModel& model, const Hit& hit, double x) {
  const DocumentIndex& index = model.index();
  // Dereferences hit.row, so only cases whose part lies in a row may call it. The today flag and
  // the header return without it.
  const auto rowRef = [&]() { return model.geometry().rows[*hit.row].ref; };
  switch (hit.part) {
    case HitPart::todayFlag: return std::string(msg(Msg::today));
    case HitPart::header: {
      const LabelColumns c = labelColumns(model.geometry().labelWidth);
      if (x >= c.progressX && x < c.progressX + progressWidth) {
        return std::string(msg(Msg::progress));
      }
      return {};
    }
    case HitPart::chevron: {
      auto p = index.phases.find(rowRef().id);
      if (p == index.phases.end()) return {};
      // The text names what a click will do, not the present state: a collapsed phase reads as
      // expand.
      return std::string(msg(p->second->collapsed ? Msg::expand : Msg::collapse));
    }
    case HitPart::priorityDot: {
      auto t = index.tasks.find(rowRef().id);
      return t == index.tasks.end() ? std::string() : std::string(priorityLabel(t->second->priority));
    }
    case HitPart::taskName:
    case HitPart::dataCell: {
      // These parts occur in rows of more than one kind, so the row's kind decides which index to
      // search.
      const RowRef ref = rowRef();
      if (ref.kind == RowKind::task) {
        auto t = index.tasks.find(ref.id);
        if (t == index.tasks.end()) return {};
        std::string text = taskTooltip(*t->second);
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
      return t == index.tasks.end() ? std::string() : taskTooltip(*t->second);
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

std::string dragTipText(IsoDate start, IsoDate end) {
  if (start == end) return formatDate(start);
  return formatDayMonth(start) + " – " + formatDayMonth(end) + " · " +
         daysLabel(inclusiveDays(start, end));
}

}  // namespace bw
