/*
 * Turns the chart part under the pointer into hover text, and a dragged span into the text of its
 * tip. tooltipFor switches on the hit part, finds the row's item in the model's index by id and
 * passes it to a helper; an id the index does not hold gives an empty string. The helpers take the
 * model as const and build one string: a fixed first part, then optional pieces joined with " · "
 * on the same line or with a newline. dragTipText needs no model and works from two dates, a
 * calendar and a count.
 */
#include "chart/chart_tooltips.h"

#include <cmath>

#include "document/messages.h"
#include "document/text.h"

namespace bw::chart {
namespace {

// Declared ahead because taskTooltip calls it before its definition below.
std::string forecastLines(const ChartModel& model, const Task& t, const TaskForecast& f);

std::string taskTooltip(const ChartModel& model, const Task& t, const TooltipContext& context) {
  const WorkCalendar& calendar = model.calendar();
  std::string text = t.name + " · " + formatDate(t.startDate) + " – " + formatDate(t.endDate) +
                     " · " + calendar.durationLabel(t.startDate, t.endDate) + " · " +
                     std::to_string(t.progress) + "%";
  // A task can be without planning: the pointer is tested before each use, and the slack and
  // driving-link pieces then drop out.
  const TaskPlanning* plan = model.planningOf(t.id);
  if (context.showCritical && plan) text += " · " + slackText(plan->slack);
  // driving is a position in the document's dependencies, so the none value has to be ruled out
  // before it is used as an index.
  if (plan && plan->driving != PlanIndex::none) {
    const Dependency& d = model.document().dependencies[plan->driving];
    text += "\n" + drivenByText(d, model.itemName(d.fromTaskId));
  }
  // The remark about a span without working days applies only when the plan counts durations in
  // working days; an empty remark adds no line.
  if (calendar.settings().durationInWorkingDays) {
    if (const std::string none = noWorkingDaysText(calendar, t.startDate, t.endDate);
        !none.empty()) {
      text += "\n" + none;
    }
  }
  if (const TaskForecast* f = model.forecastOf(t.id)) text += forecastLines(model, t, *f);
  return text;
}

// What the peildatum says of a task: against the basisplanning, behind, and its voorspelling.
std::string forecastLines(const ChartModel& model, const Task& t, const TaskForecast& f) {
  std::string text;
  // The baseline is optional in the project; taking its address gives a pointer that is null
  // without one, and the whole block is then skipped.
  if (const Baseline* base =
          model.document().project.baseline ? &*model.document().project.baseline : nullptr) {
    if (const BaselineDates* was = base->find(t.id)) {
      text += "\n" + msgWith(Msg::baselineDates,
                             {{"van", formatDate(was->start)}, {"tot", formatDate(was->end)}});
      // The two variances are shown as a pair or not at all, since one message holds both.
      if (f.startVariance && f.endVariance) {
        text += " · " + msgWith(Msg::varianceLabel, {{"start", varianceText(*f.startVariance)},
                                                     {"einde", varianceText(*f.endVariance)}});
      }
    }
  }
  // Being behind takes precedence over the expected progress. The expected line is for a task that
  // has started by the status date and is not finished: with a status date of 10 May, a task
  // starting on 12 May gets neither line unless it is marked behind.
  if (f.behind) {
    text += "\n" + behindText(f, t.progress);
  } else if (t.startDate <= model.statusDate() && !isFinished(t)) {
    text += "\n" + msgWith(Msg::expectedLabel, {{"verwacht", std::to_string(f.expected)}});
  }
  // A forecast equal to the planned dates would repeat the first line, so it is given only when
  // its start or end differs.
  if (f.forecast.start != t.startDate || f.forecast.end != t.endDate) {
    text += "\n" + forecastSpanText(f.forecast);
  }
  return text;
}

// "In gevaar: …": the latest forecast end of the tasks that end on or before the milestone.
std::string milestoneRiskText(const ChartModel& model, const Milestone& m) {
  // A date pushed through links goes first; the scan over the tasks below is the fallback.
  if (const MilestoneForecast* f = model.milestoneForecastOf(m.id); f && f->pushedTo) {
    return msgWith(Msg::milestoneAtRiskLinked, {{"datum", formatDate(*f->pushedTo)}});
  }
  // Starting from the milestone's own date keeps the answer from being earlier than it. For a
  // milestone on 20 May and tasks ending 15 and 18 May with forecast ends 22 and 25 May, the
  // result is 25 May; a task planned to end on 21 May is left out, whatever its forecast.
  IsoDate latest = m.date;
  std::size_t place = 0;
  for (const Task& t : model.document().tasks) {
    // The forecast's tasks are read in step with the document's tasks, so place must advance for
    // every task, also those the date test skips. The model must hold a forecast here; the caller
    // comes this way only after finding one for the milestone.
    const TaskForecast& f = model.forecast()->tasks[place++];
    if (t.endDate <= m.date && f.forecast.end > latest) latest = f.forecast.end;
  }
  return msgWith(Msg::milestoneAtRisk, {{"datum", formatDate(latest)}});
}

std::string linkTooltip(const ChartModel& model, const ChartLink& link) {
  std::string text = model.linkEndName(link, true) + " → " + model.linkEndName(link, false);
  const Dependency& d = model.document().dependencies[link.dependency];
  // FS links go unnamed and a zero lag is left out, so the plainest link reads as just its two
  // names.
  if (d.type != LinkType::FS) text += " · " + std::string(linkTypeLabel(d.type));
  if (d.lag != 0) text += " · " + lagText(d.lag);
  if (const long long early = model.linkEarly(link); early > 0) {
    text += "\n" + linkConflictText(early, d, link.from, model.linkEndName(link, true));
  }
  return text;
}

// The day under the pointer in the timescale, named when it is no working day.
std::string dayTooltip(const ChartModel& model, const Viewport& v, double x) {
  // floor, not a cast, keeps a position left of the range negative: -0.5 becomes -1 and is
  // rejected, where a cast would give day 0. With days 20 pixels wide, timeline x 65 gives 3.25,
  // so column 3, three days after the range start.
  const double column = std::floor(v.timelineX(x) / v.dayWidth);
  if (column < 0 || column >= model.geometry().dayCount) return {};
  const IsoDate day = addDays(model.geometry().rangeStart, static_cast<int>(column));
  // Contractors speak in weeks: every day says its ISO week, a day off its name, and a summer
  // day of a year whose bouwvak is not known says so.
  std::string text = formatDate(day) + " · week " + std::to_string(isoWeekOf(day).week);
  // A named day off wins; the bouwvak note is asked for only when the day has no name.
  const std::string name = model.calendar().dayOffName(day);
  if (!name.empty()) {
    text += " · " + name;
  } else if (const auto note = unknownBouwvakNote(day, model.calendar().settings())) {
    text += " · " + *note;
  }
  // The contract's days: the deadlines, and what the register says of the day.
  if (const auto& marks = model.termMarks()) {
    if (day == marks->deadline) text += " · " + std::string(msg(Msg::deadlineLine));
    if (marks->expected && day == *marks->expected) {
      text += " · " + std::string(msg(Msg::expectedLine));
    }
    for (const UnworkableDay* e : model.unworkableOn(day)) {
      text += "\n" + std::string(msg(Msg::unworkableDays)) + ": " +
              msgWith(Msg::weatherOnDay, {{"oorzaak", label(e->cause)},
                                          {"deel", label(e->part)},
                                          {"status", label(e->status)}});
    }
  }
  return text;
}

}  // namespace

// A name in the label column may be cut: its row's tooltip holds it whole.
static std::string milestoneNameTooltip(const DocumentIndex& index, std::string_view id) {
  auto m = index.milestones.find(id);
  if (m == index.milestones.end()) return {};
  return m->second->notes.empty() ? m->second->name : m->second->name + "\n" + m->second->notes;
}

static std::string phaseNameTooltip(const DocumentIndex& index, std::string_view id) {
  auto p = index.phases.find(id);
  return p == index.phases.end() ? std::string() : p->second->name;
}

std::string tooltipFor(const ChartModel& model, const Hit& hit, const Viewport& v, double x,
                       double y, const TooltipContext& context) {
  const DocumentIndex& index = model.index();
  // Reads the hit's row only when called, because the flag, header and timeline cases do not need
  // one. A case that calls it relies on hit.row being set and within the current rows.
  const auto rowRef = [&]() { return model.geometry().rows[*hit.row].ref; };
  switch (hit.part) {
    case HitPart::todayFlag: return std::string(msg(Msg::today));
    case HitPart::header: {
      const LabelColumns c = labelColumns(model.geometry().labelWidth);
      // The progress column is half open, its left edge in and its right edge out. It is the one
      // header column left of the timescale with a text.
      if (x >= c.progressX && x < c.progressX + progressWidth) {
        return std::string(msg(Msg::progress));
      }
      if (x >= v.labelWidth) return dayTooltip(model, v, x);
      return {};
    }
    case HitPart::chevron: {
      auto p = index.phases.find(rowRef().id);
      if (p == index.phases.end()) return {};
      // The text names what a click will do, not the present state: a collapsed phase offers to
      // expand.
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
        std::string text = taskTooltip(model, *t->second, context);
        // Notes are added over the label columns only; the bar cases below show the same task text
        // without them.
        if (!t->second->notes.empty()) text += "\n" + t->second->notes;
        return text;
      }
      if (ref.kind == RowKind::milestone) return milestoneNameTooltip(index, ref.id);
      if (ref.kind == RowKind::phase) return phaseNameTooltip(index, ref.id);
      return {};
    }
    case HitPart::milestoneName:
      return milestoneNameTooltip(index, rowRef().id);
    case HitPart::phaseName:
      return phaseNameTooltip(index, rowRef().id);
    case HitPart::bar:
    case HitPart::leftHandle:
    case HitPart::rightHandle: {
      auto t = index.tasks.find(rowRef().id);
      return t == index.tasks.end() ? std::string() : taskTooltip(model, *t->second, context);
    }
    case HitPart::milestoneMarker: {
      auto m = index.milestones.find(rowRef().id);
      if (m == index.milestones.end()) return {};
      std::string text = m->second->name + " · " + formatDate(m->second->date);
      if (const MilestoneForecast* f = model.milestoneForecastOf(m->second->id)) {
        // Variance and risk are tested separately, so a milestone can show either one, both or
        // neither.
        if (f->variance) text += " · " + varianceText(*f->variance);
        if (f->atRisk) text += "\n" + milestoneRiskText(model, *m->second);
      }
      return text;
    }
    case HitPart::timeline: {
      // linkAt gives a position in the model's links, or nothing when no link lies under the
      // pointer, and then the tooltip is empty.
      const auto link = model.linkAt(v, x, y);
      return link ? linkTooltip(model, model.links()[*link]) : std::string();
    }
    default: return {};
  }
}

}  // namespace bw::chart

namespace bw {

std::string dragTipText(IsoDate start, IsoDate end, const WorkCalendar& calendar,
                        std::size_t successorsMoving) {
  // A one-day span shows the full date and no duration; a longer one shortens both dates to day
  // and month and adds the span label. Later remarks follow on the same line, and an empty one
  // adds no separator.
  std::string text = start == end
                         ? formatDate(start)
                         : formatDayMonth(start) + " – " + formatDayMonth(end) + " · " +
                               calendar.spanLabel(start, end, WorkCalendar::SpanWording::tip);
  if (calendar.settings().durationInWorkingDays) {
    if (const std::string none = noWorkingDaysText(calendar, start, end); !none.empty()) {
      text += " · " + none;
    }
  }
  if (const std::string moving = successorsMovingText(successorsMoving); !moving.empty()) {
    text += " · " + moving;
  }
  return text;
}

}  // namespace bw
