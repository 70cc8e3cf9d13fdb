/*
 * Describes a chart row for accessibility: a spoken text and a set of state flags. Both start from
 * the row's RowRef in the model's geometry and look the item up by kind and id, so they follow the
 * rows as currently laid out. The selection is passed in rather than stored, and is matched to
 * rows in both directions: isSelectedRowRef tests one row, selectedRowOf finds the row of a
 * selection. A row past the end gives an empty text or default facts instead of an error.
 */
#include "chart/row_facts.h"

#include "document/messages.h"
#include "document/text.h"

namespace bw::chart {

std::string rowAccessibleText(const ChartModel& model, std::size_t row) {
  const auto& rows = model.geometry().rows;
  if (row >= rows.size()) return {};
  const RowRef& ref = rows[row].ref;
  const DocumentIndex& index = model.index();
  // Puts the label before the value, as a listener has no column header to go by; the separator is
  // included, so calls can simply be chained.
  const auto field = [](Msg label, const std::string& value) {
    return " · " + std::string(msg(label)) + " " + value;
  };
  switch (ref.kind) {
    case RowKind::section: return std::string(msg(Msg::milestones));
    case RowKind::phase: {
      auto p = index.phases.find(ref.id);
      if (p == index.phases.end()) return {};
      std::string text = std::string(msg(Msg::phase)) + ": " + p->second->name;
      auto s = index.summaries.find(ref.id);
      // The summary is tested twice, for an entry and for a value in it. A phase without one is
      // announced by its name alone, with no dates or progress.
      if (s != index.summaries.end() && s->second) {
        text += field(Msg::start, formatDayMonth(s->second->start));
        text += field(Msg::end, formatDayMonth(s->second->end));
        text += field(Msg::duration,
                      model.calendar().durationLabel(s->second->start, s->second->end));
        text += field(Msg::progress, std::to_string(s->second->progress) + "%");
      }
      return text;
    }
    case RowKind::task: {
      auto t = index.tasks.find(ref.id);
      if (t == index.tasks.end()) return {};
      const Task& task = *t->second;
      // A nameless task gets a fixed wording, so the listener does not hear a label with nothing
      // after it.
      std::string text = std::string(msg(Msg::task)) + ": " +
                         (task.name.empty() ? std::string(msg(Msg::unnamedTask)) : task.name) +
                         " · " + std::string(statusLabel(task.status));
      text += field(Msg::start, formatDayMonth(task.startDate));
      text += field(Msg::end, formatDayMonth(task.endDate));
      text += field(Msg::duration, model.calendar().durationLabel(task.startDate, task.endDate));
      text += field(Msg::progress, std::to_string(task.progress) + "%");
      // What the orange link shows, said: the task starts too early for a predecessor.
      if (const TaskPlanning* plan = model.planningOf(task.id); plan && plan->early > 0) {
        // One day has a message of its own because the singular is worded differently; from 2 on
        // the number is filled in.
        text += " · " + (plan->early == 1 ? std::string(msg(Msg::startsEarlyShortOne))
                                          : msgWith(Msg::startsEarlyShort,
                                                    {{"n", std::to_string(plan->early)}}));
      }
      // What the peildatum shows: the variance, behind, the voorspelling.
      if (const TaskForecast* f = model.forecastOf(task.id)) {
        // Only the end variance is spoken here, while the tooltip gives start and end together
        // against the baseline.
        if (f->endVariance) text += field(Msg::varianceColumn, varianceText(*f->endVariance));
        if (f->behind) text += " · " + behindText(*f, task.progress);
        // The forecast is added only when its start or end differs from the dates already spoken.
        if (f->forecast.start != task.startDate || f->forecast.end != task.endDate) {
          text += " · " + forecastSpanText(f->forecast);
        }
      }
      return text;
    }
    case RowKind::milestone: {
      auto m = index.milestones.find(ref.id);
      if (m == index.milestones.end()) return {};
      std::string text = std::string(msg(Msg::milestone)) + ": " + m->second->name +
                         field(Msg::date, formatDayMonth(m->second->date));
      // A link into it broken: it lies too early for a predecessor.
      if (const TaskPlanning* plan = model.planningOf(m->second->id); plan && plan->early > 0) {
        text += " · " + (plan->early == 1
                             ? std::string(msg(Msg::liesEarlyShortOne))
                             : msgWith(Msg::liesEarlyShort, {{"n", std::to_string(plan->early)}}));
      }
      if (const MilestoneForecast* f = model.milestoneForecastOf(m->second->id)) {
        // The two are independent: a milestone can have a variance without being at risk. The risk
        // is only named here, without the date the tooltip works out.
        if (f->variance) text += field(Msg::varianceColumn, varianceText(*f->variance));
        if (f->atRisk) text += " · " + std::string(msg(Msg::atRisk));
      }
      return text;
    }
  }
  // Each kind above returns by itself, so this is reached only by a value outside the listed
  // kinds.
  return {};
}

bool isSelectedRowRef(const std::optional<Selection>& selection, const RowRef& row) {
  // Section rows stand for no item, so they are ruled out before the kinds are compared.
  if (!selection || row.kind == RowKind::section) return false;
  // Kind and id must both match: an id alone does not say whether a task, phase or milestone is
  // meant.
  return rowKindOf(selection->kind) == row.kind && selection->id == row.id;
}

std::optional<std::size_t> selectedRowOf(const ChartModel& model, const std::optional<Selection>& selection) {
  if (!selection) return std::nullopt;
  // A selection can outlive its row, so the result can be none even when something is selected.
  return model.rowOf(rowKindOf(selection->kind), selection->id);
}

RowFacts rowFacts(const ChartModel& model, const std::optional<Selection>& selection, std::size_t row) {
  RowFacts facts;
  const auto& rows = model.geometry().rows;
  if (row >= rows.size()) return facts;
  const RowRef& ref = rows[row].ref;
  // Set only after the range test, so a caller can tell a real row from the defaults returned for
  // one past the end.
  facts.exists = true;
  facts.selectable = ref.kind != RowKind::section;
  facts.selected = isSelectedRowRef(selection, ref);
  if (ref.kind == RowKind::phase) {
    facts.expandable = true;
    const auto p = model.index().phases.find(ref.id);
    // A phase the index does not hold counts as not collapsed, though it is still marked
    // expandable.
    facts.collapsed = p != model.index().phases.end() && p->second->collapsed;
  }
  return facts;
}

}  // namespace bw::chart
