/*
 * Turns a project's dates, phases, tasks and milestones into rows, pixel offsets and labelled
 * timescale cells. Horizontal positions share one scale: whole days since the range's start times
 * dayWidth, so bars, weekend shading and scale cells line up when given the same range and width.
 * Rows are built in two steps, first as an ordered list of references and then stacked into tops
 * and heights. Row references and the index point into the ProjectFile, so they are usable only
 * while it stays unchanged. The functions keep no chart state between calls, though the range and
 * the scale bands read today's date.
 */
#include "timeline/geometry.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace bw {

double zoomPixelsPerDay(ZoomLevel zoom) {
  switch (zoom) {
    case ZoomLevel::day: return 36;
    case ZoomLevel::week: return 20;
    case ZoomLevel::month: return 8;
    case ZoomLevel::quarter: return 3;
  }
  // Reached when no case matches; falls back to the week scale.
  return 20;
}

std::string_view toText(RowKind kind) {
  switch (kind) {
    case RowKind::phase: return "phase";
    case RowKind::task: return "task";
    case RowKind::section: return "section";
    case RowKind::milestone: return "milestone";
  }
  return "phase";
}

// Pads the project by 2 days before and 5 after, then stretches the range to today when today lies
// within 14 days of the padded range. With a project starting 10 March the range starts 8 March;
// if today is 4 March it starts 3 March, one day before today. A today further away leaves the
// range alone, so an old plan doesn't grow a long empty stretch. dayCount counts both ends and is
// at least 1, even for reversed dates.
TimelineRange computeTimelineRange(const ProjectFile& file) {
  IsoDate start = addDays(file.project.startDate, -2);
  IsoDate end = addDays(file.project.endDate, 5);
  const IsoDate today = todayIso();
  if (addDays(start, -14) <= today && today <= addDays(end, 14)) {
    if (today < start) start = addDays(today, -1);
    if (today > end) end = addDays(today, 1);
  }
  return TimelineRange{start, end, std::max(1, daysBetween(start, end) + 1)};
}

std::vector<const Milestone*> sortedMilestones(const ProjectFile& file) {
  std::vector<const Milestone*> out;
  out.reserve(file.milestones.size());
  for (const Milestone& m : file.milestones) out.push_back(&m);
  std::stable_sort(out.begin(), out.end(),
                   [](const Milestone* a, const Milestone* b) { return a->date < b->date; });
  // Names are compared only inside runs of equal dates. Opening a collator is costly, so one
  // is kept per thread.
  thread_local const QCollator collator = [] {
    QCollator c{QLocale(QLocale::Dutch, QLocale::Netherlands)};
    c.setNumericMode(false);
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  // Holds each name already converted, so a comparison doesn't convert it again.
  std::vector<std::pair<QString, const Milestone*>> run;
  std::size_t i = 0;
  while (i < out.size()) {
    std::size_t j = i + 1;
    while (j < out.size() && out[j]->date == out[i]->date) ++j;
    if (j - i > 1) {
      run.clear();
      for (std::size_t k = i; k < j; ++k) {
        run.emplace_back(QString::fromStdString(out[k]->name), out[k]);
      }
      // Stable, as the sort by date is, so milestones equal in both date and name stay in document
      // order.
      std::stable_sort(run.begin(), run.end(), [](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
      });
      for (std::size_t k = i; k < j; ++k) out[k] = run[k - i].second;
    }
    i = j;
  }
  return out;
}

// Emits each phase followed by its tasks, then the milestone section. When given, rowTasks is
// filled in step with the rows, so the same position in both vectors means the same row.
std::vector<RowRef> buildRowList(const ProjectFile& file, std::vector<const Task*>* rowTasks) {
  std::vector<RowRef> rows;
  const std::size_t most = file.phases.size() + file.tasks.size() + file.milestones.size() + 1;
  rows.reserve(most);
  if (rowTasks) {
    rowTasks->clear();
    rowTasks->reserve(most);
  }
  const auto add = [&](RowKind kind, std::string_view id, const Task* task) {
    rows.push_back({kind, id});
    if (rowTasks) rowTasks->push_back(task);
  };
  const PhaseGroups groups = groupTasksByPhase(file);
  for (std::size_t i = 0; i < groups.phases.size(); ++i) {
    add(RowKind::phase, groups.phases[i]->id, nullptr);
    // A collapsed phase keeps its own row and loses only its task rows.
    if (groups.phases[i]->collapsed) continue;
    for (std::size_t k = groups.start[i]; k < groups.start[i + 1]; ++k) {
      add(RowKind::task, groups.tasks[k]->id, groups.tasks[k]);
    }
  }
  if (!file.milestones.empty()) {
    // The id is a string literal, so the view to it can't dangle.
    add(RowKind::section, "milestones", nullptr);
    for (const Milestone* m : sortedMilestones(file)) add(RowKind::milestone, m->id, nullptr);
  }
  return rows;
}

std::vector<LaidOutRow> layoutRows(std::span<const RowRef> rows) {
  std::vector<LaidOutRow> out;
  layoutRows(rows, out);
  return out;
}

// Each top is the sum of the heights before it: a phase and two tasks get tops 0, 34 and 70. Rows
// therefore touch without gaps and are sorted by top, which a binary search by y needs.
void layoutRows(std::span<const RowRef> rows, std::vector<LaidOutRow>& out) {
  out.clear();
  out.reserve(rows.size());
  double top = 0;
  for (const RowRef& r : rows) {
    const double h = rowHeightOf(r.kind);
    out.push_back({r, top, h});
    top += h;
  }
}

// The end day is included: a bar starting 3 days into the range and lasting 2 days at 20 pixels a
// day gets x 60 and width 40. The minimum of 2 pixels keeps very narrow or reversed spans visible.
// A start before the range gives a negative x.
PixelSpan barGeometry(IsoDate rangeStart, IsoDate start, IsoDate end, double dayWidth) {
  return {daysBetween(rangeStart, start) * dayWidth,
          std::max(2.0, inclusiveDays(start, end) * dayWidth)};
}

namespace {

// Takes a getter so that both overloads share one calculation. Progress is averaged by duration: a
// 1-day task at 100 and a 3-day task at 0 give 100 / 4 = 25. The empty case must return first,
// because the summary is seeded from task 0.
template <typename Get>
std::optional<PhaseSummary> summarize(std::size_t n, Get task) {
  if (n == 0) return std::nullopt;
  PhaseSummary s{task(0).startDate, task(0).endDate, 0};
  double weighted = 0;
  double weights = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Task& t = task(i);
    s.start = std::min(s.start, t.startDate);
    s.end = std::max(s.end, t.endDate);
    // At least 1, so a task with reversed dates can't take weight away or bring the total to zero.
    const double w = std::max(1, inclusiveDays(t.startDate, t.endDate));
    weighted += t.progress * w;
    weights += w;
  }
  s.progress = weights > 0 ? static_cast<int>(roundHalfUp(weighted / weights)) : 0;
  return s;
}

}  // namespace

std::optional<PhaseSummary> summarizePhase(std::span<const Task* const> tasks) {
  return summarize(tasks.size(), [&](std::size_t i) -> const Task& { return *tasks[i]; });
}

std::optional<PhaseSummary> summarizePhase(std::span<const Task> tasks) {
  return summarize(tasks.size(), [&](std::size_t i) -> const Task& { return tasks[i]; });
}

// A move shifts both dates and keeps the duration. Dragging one edge stops at the other, so a
// 3-day task whose start is dragged 10 days later ends up as a single day on its end date.
DateSpan applyDragDelta(IsoDate start, IsoDate end, DragMode mode, int delta) {
  switch (mode) {
    case DragMode::move: return {addDays(start, delta), addDays(end, delta)};
    case DragMode::start: return {std::min(addDays(start, delta), end), end};
    case DragMode::end: return {start, std::max(addDays(end, delta), start)};
  }
  return {start, end};
}

// `open` is the first column of the weekend being collected, or -1 outside one. For 10 days from a
// Friday at 20 pixels, the runs are {20, 40} and {160, 40}.
std::vector<PixelSpan> weekendRuns(const TimelineRange& range, double dayWidth) {
  std::vector<PixelSpan> runs;
  int open = -1;
  // Weekdays repeat every seven columns: test the first column, then step.
  int weekday = range.start.weekday();
  for (int i = 0; i < range.dayCount; ++i, weekday = (weekday + 1) % 7) {
    const bool weekend = weekday == 0 || weekday == 6;
    if (weekend && open < 0) open = i;
    if (!weekend && open >= 0) {
      runs.push_back({open * dayWidth, (i - open) * dayWidth});
      open = -1;
    }
  }
  // A range that ends in a weekend never meets the weekday that would close the run, so it is
  // closed here.
  if (open >= 0) runs.push_back({open * dayWidth, (range.dayCount - open) * dayWidth});
  return runs;
}

std::vector<PixelSpan> dayOffRuns(const TimelineRange& range, double dayWidth,
                                  const WorkCalendar& calendar) {
  std::vector<PixelSpan> runs;
  const IsoDate last = addDays(range.start, range.dayCount - 1);
  for (const IsoDate d : calendar.weekdaysOff(range.start, last)) {
    const double x = daysBetween(range.start, d) * dayWidth;
    // Extends the last run when this day starts where that run ends; the tolerance absorbs
    // rounding in the summed widths. This relies on the days coming in ascending order. A Friday
    // and the next Monday stay separate, as the weekend's columns lie between them.
    if (!runs.empty() && std::abs(runs.back().x + runs.back().w - x) < 1e-9) {
      runs.back().w += dayWidth;
    } else {
      runs.push_back({x, dayWidth});
    }
  }
  return runs;
}

std::vector<double> monthStartOffsets(const TimelineRange& range, double dayWidth) {
  std::vector<double> out;
  IsoDate d = range.start;
  for (int i = 0; i < range.dayCount; ++i, d = addDays(d, 1)) {
    if (d.day() == 1) out.push_back(i * dayWidth);
  }
  return out;
}

long long monthKeyNumber(IsoDate date) { return date.year() * 12LL + date.month() - 1; }
// The division maps months 1-3 to 0 and 4-6 to 1: March 2025 gives 8100, April 8101.
long long quarterKeyNumber(IsoDate date) { return date.year() * 4LL + (date.month() - 1) / 3; }
// Uses the year of the ISO week, not of the date: 30 December 2024 and 1 January 2025 both give
// 202501, so a week across New Year stays one cell.
long long weekKeyNumber(IsoDate date) {
  const IsoWeek w = isoWeekOf(date);
  return w.year * 100LL + w.week;
}
long long yearKeyNumber(IsoDate date) { return date.year(); }

std::vector<ScaleCell> groupScaleCells(std::span<const IsoDate> days, double dayWidth,
                                       const DayKey& key, const DayLabel& label) {
  std::vector<ScaleCell> cells;
  forEachKeyRun(days, key, [&](std::size_t i, std::size_t j) {
    ScaleCell c;
    c.label = label(days[i]);
    c.x = static_cast<double>(i) * dayWidth;
    c.width = static_cast<double>(j - i) * dayWidth;
    c.iso = days[i];
    // The first cell counts as a week start even when the range begins midweek.
    c.weekStart = cells.empty() || days[i].weekday() == 1;
    cells.push_back(std::move(c));
  });
  return cells;
}

// The quarter zoom shows quarters over months, and the month zoom months over weeks labelled with
// their first day's number. The remaining zooms get one bottom cell per day plus the separate week
// cells; `weeks` stays empty otherwise.
ScreenScale screenScaleBands(const TimelineRange& range, double dayWidth, ZoomLevel zoom) {
  std::vector<IsoDate> days;
  days.reserve(static_cast<std::size_t>(range.dayCount));
  for (int i = 0; i < range.dayCount; ++i) days.push_back(addDays(range.start, i));
  const IsoDate today = todayIso();
  ScreenScale scale;
  if (zoom == ZoomLevel::quarter) {
    scale.top = groupScaleCells(days, dayWidth, quarterKeyNumber,
                                [](IsoDate d) { return quarterLabel(d); });
    scale.bottom = groupScaleCells(days, dayWidth, monthKeyNumber,
                                   [](IsoDate d) { return monthAbbrevLabel(d); });
    return scale;
  }
  scale.top =
      groupScaleCells(days, dayWidth, monthKeyNumber, [](IsoDate d) { return monthYearLabel(d); });
  if (zoom == ZoomLevel::month) {
    scale.bottom = groupScaleCells(days, dayWidth, weekKeyNumber,
                                   [](IsoDate d) { return std::to_string(d.day()); });
    return scale;
  }
  scale.weeks = groupScaleCells(days, dayWidth, weekKeyNumber, [](IsoDate d) {
    return "wk " + std::to_string(isoWeekOf(d).week);
  });
  scale.bottom.reserve(days.size());
  for (std::size_t i = 0; i < days.size(); ++i) {
    const IsoDate d = days[i];
    ScaleCell c;
    c.label = zoom == ZoomLevel::day
                  ? std::string(weekdayAbbrev(d)) + ' ' + std::to_string(d.day())
                  : std::to_string(d.day());
    c.x = static_cast<double>(i) * dayWidth;
    c.width = dayWidth;
    c.iso = d;
    c.weekend = isWeekend(d);
    c.today = d == today;
    c.weekStart = d.weekday() == 1 || d.day() == 1;
    scale.bottom.push_back(std::move(c));
  }
  return scale;
}

DocumentIndex indexDocument(const ProjectFile& file) {
  DocumentIndex index;
  indexDocument(file, index);
  return index;
}

// Tasks must be grouped before the summaries are made, since those read tasksByPhase. try_emplace
// keeps the first record of a repeated id.
void indexDocument(const ProjectFile& file, DocumentIndex& index) {
  index.phases.clear();
  index.tasks.clear();
  index.milestones.clear();
  index.summaries.clear();
  index.tasksByPhase.clear();
  index.phases.reserve(file.phases.size());
  index.tasks.reserve(file.tasks.size());
  index.milestones.reserve(file.milestones.size());
  index.summaries.reserve(file.phases.size());
  index.tasksByPhase.reserve(file.phases.size());
  auto& byPhase = index.tasksByPhase;
  for (const Phase& p : file.phases) index.phases.try_emplace(p.id, &p);
  // Tasks come in runs of one phase: the run's list is looked up once.
  std::vector<const Task*>* run = nullptr;
  std::string_view runPhase;
  constexpr std::ptrdiff_t kAhead = 8;
  // Runs 8 tasks ahead of the insertion, so the table's memory is requested before it is needed.
  // The minimum keeps the iterator from passing the end of a short list.
  auto ahead = file.tasks.begin() + std::min<std::ptrdiff_t>(kAhead, std::ssize(file.tasks));
  for (const Task& t : file.tasks) {
    if (ahead != file.tasks.end()) index.tasks.prefetch((ahead++)->id);
    index.tasks.try_emplace(t.id, &t);
    if (!run || t.phaseId != runPhase) {
      // The pointer is used only until the next insertion into byPhase, which happens here and
      // replaces it.
      run = &byPhase[t.phaseId];
      runPhase = t.phaseId;
    }
    run->push_back(&t);
  }
  for (const Milestone& m : file.milestones) index.milestones.try_emplace(m.id, &m);
  for (const Phase& p : file.phases) {
    auto it = byPhase.find(p.id);
    // A phase without tasks still gets an entry, holding no summary.
    index.summaries.try_emplace(p.id,
                                it == byPhase.end() ? std::nullopt : summarizePhase(it->second));
  }
}

// With at least 10 pixels of room the line bends once, halfway: x 100 to 140 turns at 120.
// Otherwise it loops: x 100 to 105 goes out to 108, back at half height to 97, and enters from the
// left.
std::vector<Point> connectorPoints(double x1, double y1, double x2, double y2) {
  if (x2 >= x1 + 10) {
    const double m = (x1 + x2) / 2;
    return {{x1, y1}, {m, y1}, {m, y2}, {x2, y2}};
  }
  const double h = (y1 + y2) / 2;
  return {{x1, y1}, {x1 + 8, y1}, {x1 + 8, h}, {x2 - 8, h}, {x2 - 8, y2}, {x2, y2}};
}

std::vector<LinePiece> clipLine(const std::vector<Point>& line, const ClipRect& clip) {
  std::vector<LinePiece> pieces;
  double walked = 0;
  for (std::size_t n = 1; n < line.size(); ++n) {
    const Point a = line[n - 1], b = line[n];
    // The sum of both differences is the true length only because segments are horizontal or
    // vertical.
    const double length = std::abs(b.x - a.x) + std::abs(b.y - a.y);
    // The segment as a parameter t in [0, 1], narrowed to the rectangle on each axis.
    double t0 = 0, t1 = 1;
    const auto narrow = [&](double from, double to, double low, double high) {
      // A segment that doesn't move on this axis would divide by zero. It is either within the
      // limits, or rejected by putting t1 below every possible t0.
      if (from == to) {
        if (from < low || from > high) t1 = -1;
        return;
      }
      double u0 = (low - from) / (to - from), u1 = (high - from) / (to - from);
      // A segment running left or up meets the high limit first.
      if (u0 > u1) std::swap(u0, u1);
      t0 = std::max(t0, u0);
      t1 = std::min(t1, u1);
    };
    narrow(a.x, b.x, clip.left, clip.right);
    narrow(a.y, b.y, clip.top, clip.bottom);
    if (t0 <= t1) {
      const auto at = [&](double t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
      // For a segment from x 0 to 100 clipped to 20-50, t runs from 0.2 to 0.5 and `before` grows
      // by 20.
      pieces.push_back({at(t0), at(t1), walked + length * t0});
    }
    // Counted for skipped segments too, or the dashes after them would shift.
    walked += length;
  }
  return pieces;
}

// Checking the corners is enough, because a rectangle contains the whole segment between two
// points inside it. Edges count as inside, and an empty line gives true.
bool lineInside(const std::vector<Point>& line, const ClipRect& clip) {
  return std::all_of(line.begin(), line.end(), [&](const Point& p) {
    return p.x >= clip.left && p.x <= clip.right && p.y >= clip.top && p.y <= clip.bottom;
  });
}

std::string formatOneDecimal(double value) {
  // Halves are rounded away from zero on the exact binary value; a long double holds x * 10
  // exactly for the coordinates the chart uses.
  const bool negative = value < 0;
  // The sign is taken off first so that floor(x + 0.5) rounds halves away from zero on both sides:
  // -0.25 becomes "-0.3".
  const long double scaled = std::fabs(static_cast<long double>(value)) * 10.0L;
  const long long n = static_cast<long long>(std::floor(scaled + 0.5L));
  std::string s = negative ? "-" : "";
  s += std::to_string(n / 10);
  s += '.';
  s += static_cast<char>('0' + n % 10);
  return s;
}

std::string connectorPath(double x1, double y1, double x2, double y2) {
  std::string path;
  bool first = true;
  for (const Point& p : connectorPoints(x1, y1, x2, y2)) {
    if (!first) path += ' ';
    path += first ? 'M' : 'L';
    path += formatOneDecimal(p.x);
    path += ' ';
    path += formatOneDecimal(p.y);
    first = false;
  }
  return path;
}

}  // namespace bw
