#include "planning/forecast.h"

#include <algorithm>
#include <cstdint>

#include "document/messages.h"
#include "planning/contract_report.h"

namespace bw {

namespace {

// The plan's dates, the peildatum and the basisplanning's dates, widened by a few years for ends
// that move later.
std::pair<IsoDate, IsoDate> forecastRange(const ProjectFile& file, IsoDate statusDate) {
  const DateSpan plan = planDates(file);
  IsoDate from = std::min(plan.start, statusDate);
  IsoDate to = std::max(plan.end, statusDate);
  if (file.project.baseline) {
    for (const auto& [id, dates] : file.project.baseline->entries()) {
      from = std::min(from, dates.start);
      to = std::max(to, dates.end);
    }
  }
  return {from, addDays(to, 3 * 366)};
}

// The working days of a span and those of it through the peildatum.
struct Elapsed {
  long long total = 0;
  long long done = 0;
};
Elapsed elapsedOf(const WorkingDayTable& days, DateSpan span, IsoDate statusDate) {
  Elapsed e;
  e.total = days.between(span.start, span.end);
  e.done = statusDate < span.start ? 0 : days.between(span.start, std::min(statusDate, span.end));
  return e;
}

int expectedOf(Elapsed e, DateSpan span, IsoDate statusDate) {
  if (e.total == 0) return statusDate >= span.end ? 100 : 0;
  return static_cast<int>(
      roundHalfUp(100.0 * static_cast<double>(e.done) / static_cast<double>(e.total)));
}

}  // namespace

IsoDate statusDateOf(const ProjectFile& file) {
  return file.project.statusDate.value_or(todayIso());
}

bool isFinished(const Task& task) {
  return task.status == TaskStatus::completed || task.progress >= 100;
}

long long varianceDays(const WorkingDayTable& days, IsoDate baseline, IsoDate current) {
  return workingDaysSlack(days, baseline, current);
}

int expectedProgress(const WorkingDayTable& days, DateSpan span, IsoDate statusDate) {
  return expectedOf(elapsedOf(days, span, statusDate), span, statusDate);
}

Forecast forecastPlan(const ProjectFile& file, const WorkCalendar& calendar, IsoDate statusDate) {
  return forecastPlan(file, calendar, statusDate, PlanIndex(file));
}

Forecast forecastPlan(const ProjectFile& file, const WorkCalendar& calendar, IsoDate statusDate,
                      const PlanIndex& index) {
  if (!index.fits(file)) return forecastPlan(file, calendar, statusDate);
  const auto [from, to] = forecastRange(file, statusDate);
  const WorkingDayTable days(calendar, from, to);
  const Baseline* baseline = file.project.baseline ? &*file.project.baseline : nullptr;

  Forecast out;
  out.statusDate = statusDate;
  const std::size_t n = file.tasks.size();
  out.tasks.resize(n);
  // The tasks' dates, read once (the records lie apart in memory).
  std::vector<const Task*> tasks;
  tasks.reserve(n);
  for (const Task& t : file.tasks) tasks.push_back(&t);

  // The first slot each item's predecessors allow, from their forecasts (milestones pass it
  // on from their own date or later).
  const std::size_t items = index.itemCount();
  std::vector<std::optional<long long>> allowed(items);
  std::vector<Slots> forecastSlots(items);
  const LinkGroups& groups = index.groups();
  std::vector<bool> circled(n, false);
  std::vector<std::optional<IsoDate>> pushedTo(file.milestones.size());
  for (std::size_t g = 0; g < groups.groups(); ++g) {
    const std::uint32_t* b = groups.order.data() + groups.start[g];
    const std::uint32_t* e = groups.order.data() + groups.start[g + 1];
    const bool circle = groups.cyclic(g);
    for (const std::uint32_t* at = b; at != e; ++at) {
      const std::uint32_t place = *at;
      if (index.isMilestone(place)) {
        const Slots own = milestoneSlots(days, file.milestones[place - n].date);
        const long long first =
            circle ? own.first : std::max(own.first, allowed[place].value_or(own.first));
        forecastSlots[place] = {first, first};
        if (first > own.first) pushedTo[place - n] = days.workingDay(first);
        continue;
      }
      const Task& task = *tasks[place];
      TaskForecast& f = out.tasks[place];
      const DateSpan span{task.startDate, task.endDate};
      const Elapsed elapsed = elapsedOf(days, span, statusDate);
      f.expected = expectedOf(elapsed, span, statusDate);
      const bool finished = isFinished(task);
      const bool started = task.startDate <= statusDate;
      // Work is under way only when some is reported: a task at 0 % whose start has passed has
      // not begun, whatever its status says.
      const bool underWay = started && task.progress > 0;
      if (!finished && started && f.expected - task.progress > kBehindPoints) {
        f.behind = true;
        f.behindBy = f.expected - task.progress;
      }
      f.forecast = span;
      if (circle) {
        f.inCycle = true;
        circled[place] = true;
      } else if (finished) {
        // Done: its dates are what happened.
      } else if (!underWay) {
        // Not begun: not before its predecessors allow, and for one whose start has passed not
        // before the first working day after the peildatum; it keeps its working days.
        IsoDate earliest = allowed[place] ? days.workingDay(*allowed[place] + 1) : IsoDate::kMin;
        if (started) earliest = std::max(earliest, days.forward(addDays(statusDate, 1), 1));
        if (earliest > span.start) f.forecast = movedSpan(days, true, span, earliest);
      } else {
        // Under way: what is left is done after the peildatum at the pace so far (its working
        // days from its start through the peildatum for the progress reported). The pace does
        // not depend on the end, so the voorspelling of a plan moved to it moves nothing more.
        const long long worked = days.between(span.start, statusDate);
        const long long left = (100 - task.progress) * worked;
        if (worked > 0 && left > 0) {
          const IsoDate end =
              days.forward(addDays(statusDate, 1), (left + task.progress - 1) / task.progress);
          f.forecast.end = std::max(span.end, end);
        }
      }
    }
    for (const std::uint32_t* at = b; at != e; ++at) {
      if (!index.isMilestone(*at)) {
        const DateSpan f = out.tasks[*at].forecast;
        forecastSlots[*at] = taskSlots(days, f.start, f.end);
      }
      const auto [lb, le] = index.linksFrom(*at);
      for (const std::uint32_t* l = lb; l != le; ++l) {
        const std::uint32_t s = index.ends()[*l].to;
        if (s == PlanIndex::none || s == *at) continue;
        const Dependency& link = file.dependencies[*l];
        const long long length =
            index.isMilestone(s) ? 0
                                 : taskSlots(days, tasks[s]->startDate, tasks[s]->endDate).length();
        const long long first = requiredFirst(link.type, link.lag, forecastSlots[*at], length);
        allowed[s] = allowed[s] ? std::max(*allowed[s], first) : first;
      }
    }
  }

  // Intervals from a current end (on or before a milestone) to a later forecast end.
  std::vector<std::pair<IsoDate, IsoDate>> slipping;
  constexpr std::size_t kAhead = 8;  // baseline lookups fetched this many tasks ahead
  for (std::size_t i = 0; i < n; ++i) {
    if (baseline && i + kAhead < n) baseline->prefetch(tasks[i + kAhead]->id);
    const TaskForecast& f = out.tasks[i];
    const Task& t = *tasks[i];
    if (circled[i]) out.cycle.push_back(t.name);
    if (f.behind) ++out.behind;
    if (f.forecast.start != t.startDate || f.forecast.end != t.endDate) out.moving.push_back(i);
    if (f.forecast.end > t.endDate) slipping.emplace_back(t.endDate, f.forecast.end);
    out.end = out.end ? std::max(*out.end, f.forecast.end) : f.forecast.end;
    if (baseline) {
      if (const BaselineDates* base = baseline->find(t.id)) {
        out.tasks[i].startVariance = varianceDays(days, base->start, t.startDate);
        out.tasks[i].endVariance = varianceDays(days, base->end, t.endDate);
      }
    }
  }
  std::sort(slipping.begin(), slipping.end());

  out.milestones.resize(file.milestones.size());
  std::vector<std::pair<IsoDate, std::size_t>> byDate;
  byDate.reserve(file.milestones.size());
  std::size_t m = 0;
  for (const Milestone& ms : file.milestones) {
    byDate.emplace_back(ms.date, m);
    out.end = out.end ? std::max(*out.end, ms.date) : ms.date;
    if (baseline) {
      if (const BaselineDates* base = baseline->find(ms.id)) {
        out.milestones[m].variance = varianceDays(days, base->start, ms.date);
      }
    }
    ++m;
  }
  // In date order: a milestone is at risk when a task ending on or before it is forecast to
  // end after it.
  std::sort(byDate.begin(), byDate.end());
  std::size_t next = 0;
  IsoDate latest = IsoDate::kMin;
  for (const auto& [date, place] : byDate) {
    while (next < slipping.size() && slipping[next].first <= date) {
      latest = std::max(latest, slipping[next++].second);
    }
    out.milestones[place].pushedTo = pushedTo[place];
    if (latest > date || pushedTo[place]) {
      out.milestones[place].atRisk = true;
      ++out.atRisk;
    }
  }
  return out;
}

void moveToForecast(ProjectFile& file, const Forecast& forecast) {
  if (forecast.moving.empty() || forecast.tasks.size() != file.tasks.size()) return;
  std::vector<bool> moves(file.tasks.size(), false);
  for (std::size_t place : forecast.moving) moves[place] = true;
  // One pass in order: only the leaves holding a task that moves are copied.
  std::size_t next = 0, at = 0;
  file.tasks.editWhere(
      [&](const Task&) {
        at = next++;
        return moves[at];
      },
      [&](Task& t) {
        t.startDate = forecast.tasks[at].forecast.start;
        t.endDate = forecast.tasks[at].forecast.end;
      });
}

ProjectFile applyForecast(const ProjectFile& file, const Forecast& forecast) {
  ProjectFile out = file;
  moveToForecast(out, forecast);
  return out;
}

Baseline takeBaseline(const ProjectFile& file, std::string moment) {
  std::vector<Baseline::Entry> entries;
  entries.reserve(file.tasks.size() + file.milestones.size());
  for (const Task& t : file.tasks) {
    entries.push_back({t.id, {t.startDate, std::max(t.startDate, t.endDate)}});
  }
  for (const Milestone& m : file.milestones) entries.push_back({m.id, {m.date, m.date}});
  return Baseline(std::move(moment), std::move(entries));
}

IsoDate lookaheadStart(IsoDate statusDate) {
  // 0 Sunday … 6 Saturday; a Monday's next Monday is a week on.
  const int ahead = (8 - statusDate.weekday()) % 7;
  return addDays(statusDate, ahead == 0 ? 7 : ahead);
}

bool inLookahead(const Task& task, IsoDate statusDate, IsoDate from, IsoDate to) {
  if (task.startDate <= to && task.endDate >= from) return true;
  return task.endDate <= statusDate && !isFinished(task);
}

Lookahead lookahead(const ProjectFile& file, IsoDate statusDate, int weeks) {
  Lookahead out;
  out.from = lookaheadStart(statusDate);
  out.to = addDays(out.from, 7LL * std::clamp(weeks, 1, kMaxLookaheadWeeks) - 1);
  for (const Task* t : tasksInDisplayOrder(file)) {
    if (inLookahead(*t, statusDate, out.from, out.to)) out.tasks.push_back(t);
  }
  return out;
}

std::string varianceText(long long days) {
  if (days < 0) return "\u2212" + std::to_string(-days) + " wd";
  return (days > 0 ? "+" : "") + std::to_string(days) + " wd";
}

std::string statusDateLabel(IsoDate date) {
  return msgWith(Msg::statusDateLabel, {{"datum", formatDate(date)}});
}

std::string baselineLabel(const Baseline& baseline) {
  if (!validMoment(baseline.taken())) return std::string(msg(Msg::baselineLabel));
  return msgWith(Msg::baselineTakenLabel, {{"moment", momentLabel(baseline.taken())}});
}

std::string behindText(const TaskForecast& f, int progress) {
  return msgWith(Msg::behindLabel, {{"n", std::to_string(f.behindBy)},
                                    {"verwacht", std::to_string(f.expected)},
                                    {"gereed", std::to_string(progress)}});
}

std::string forecastSpanText(DateSpan span) {
  return msgWith(Msg::forecastSpan, {{"van", dayText(span.start)}, {"tot", dayText(span.end)}});
}

std::string forecastCycleMessage(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return msgWith(Msg::forecastCycle, {{"taken", list}});
}

}  // namespace bw
