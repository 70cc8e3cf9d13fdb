/*
 * Paints one printed page at a time with QPainter from a page record whose positions are in
 * millimetres. makePrintContext gathers once what the pages of a plan share, and renderPrintPage
 * hands that context to one drawing function per section of the page. These functions draw through
 * a Sheet, which multiplies millimetres by the device units per millimetre, so the same code
 * serves screen and printer. Sections are painted in stacking order: a later one covers what lies
 * under it. The context keeps pointers into the ProjectFile, so the file must outlive it and stay
 * unchanged while pages are drawn.
 */
#include "print/print_pages.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "document/logo.h"
#include "document/messages.h"
#include "planning/forecast.h"
#include "print/qt_text.h"
#include "print/timescale.h"
#include "timeline/palette.h"

namespace bw {
namespace {

// Draws in millimetres on a painter whose units are device units.
class Sheet {
 public:
  // k is the number of device units in one millimetre: at 4 units per mm a box 10 mm wide is drawn
  // 40 units wide. The painter is held by reference and must outlive the sheet.
  Sheet(QPainter& p, double k) : p_(p), k_(k) {}
  QRectF r(double x, double y, double w, double h) const { return QRectF(x * k_, y * k_, w * k_, h * k_); }
  void fill(double x, double y, double w, double h, const QColor& c) const {
    // Callers may pass a size they computed without checking it first: zero or less draws nothing.
    if (w <= 0 || h <= 0) return;
    p_.fillRect(r(x, y, w, h), c);
  }
  void rounded(double x, double y, double w, double h, double radius, const QColor& c) const {
    if (w <= 0 || h <= 0) return;
    QPainterPath path;
    // The radius is capped at half the shorter side, so the corners of a very narrow bar cannot
    // overlap: a bar 0.4 mm wide with radius 0.4 gets 0.2.
    const double rad = std::min({radius, w / 2, h / 2}) * k_;
    path.addRoundedRect(r(x, y, w, h), rad, rad);
    p_.fillPath(path, c);
  }
  QFont font(double points, int weight = 400, double letterSpacingEm = 0) const {
    // Points of the page, whatever the painter's device: 1 pt = 25.4 / 72 mm.
    QFont sized(interfaceFontFamily());
    // setPixelSize takes a whole number above zero, hence the rounding and the floor of 1. At 3.78
    // units per mm, 8 pt is 8 * 25.4 / 72 * 3.78 = 10.67, so 11 pixels.
    sized.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 25.4 / 72 * k_))));
    // The cast lets callers pass weights between the named ones, such as 650.
    sized.setWeight(static_cast<QFont::Weight>(weight));
    // Relative spacing: absolute spacing is scaled again on high-resolution printers.
    if (letterSpacingEm != 0) sized.setLetterSpacing(QFont::PercentageSpacing, 100 + letterSpacingEm * 100);
    return sized;
  }
  // One line, vertically centred in the box, clipped at the box.
  void text(const QString& s, double x, double y, double w, double h, const QFont& f, const QColor& c,
            Qt::Alignment align = Qt::AlignLeft, bool clip = true) const {
    if (s.isEmpty()) return;
    // Save and restore keep the clip, font and pen of one text from reaching whatever is drawn
    // next.
    p_.save();
    // Intersecting narrows the clip that is already set; replacing it would let a text box reach
    // outside the page.
    if (clip) p_.setClipRect(r(x, y, w, h), Qt::IntersectClip);
    p_.setFont(f);
    p_.setPen(c);
    // Without clipping the box is made 1000 mm wider than asked, so a small difference between the
    // measured and the drawn width cannot cut the text. The extra room is on the right, so
    // unclipped text keeps its place only when it is left-aligned; callers that want it elsewhere
    // measure it and compute x themselves.
    p_.drawText(r(x, y, clip ? std::max(w, 0.0) : w + 1000, h),
                static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), s);
    p_.restore();
  }
  // Measures for the painter's own device, as font metrics depend on it, and converts the result
  // back to millimetres for use in page positions.
  double textWidth(const QString& s, const QFont& f) const {
    return QFontMetricsF(f, p_.device()).horizontalAdvance(s) / k_;
  }
  QPainter& painter() const { return p_; }
  double k() const { return k_; }

 private:
  QPainter& p_;
  double k_;
};

}  // namespace

QString interfaceFontFamily() {
  // The static is initialised by the first call, so the fonts are registered once and later calls
  // return the stored name.
  static const QString family = [] {
    // Built in, so that every machine shows the same letters and widths, on screen and on
    // paper: a sans serif with the widths of the common office fonts, which the fixed sizes of
    // the toolbar, the chart's cells and the forms are made for.
    QString loaded;
    // Both files are registered so that the heavier weights have a bold face to use; the family
    // name comes from the first one that loads.
    for (const char* file : {":/balkwerk/fonts/LiberationSans-Regular.ttf",
                             ":/balkwerk/fonts/LiberationSans-Bold.ttf"}) {
      // addApplicationFont answers -1 on failure, which is turned into an empty list here, so a
      // font that does not load is passed over.
      const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
      const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
      if (loaded.isEmpty() && !families.isEmpty()) loaded = families.front();
    }
    return loaded.isEmpty() ? QGuiApplication::font().family() : loaded;
  }();
  return family;
}

std::string printRowLabel(const DocumentIndex& index, const RowRef& row) {
  switch (row.kind) {
    case RowKind::section: return std::string(msg(Msg::milestones));
    case RowKind::phase: {
      auto p = index.phases.find(row.id);
      // The upper-casing goes through QString because it works on characters, not bytes: "é"
      // becomes "É", which a bytewise conversion of UTF-8 would miss.
      return p == index.phases.end() ? std::string() : qs(p->second->name).toUpper().toStdString();
    }
    case RowKind::task: {
      auto t = index.tasks.find(row.id);
      return t == index.tasks.end() ? std::string() : t->second->name;
    }
    case RowKind::milestone: {
      auto m = index.milestones.find(row.id);
      return m == index.milestones.end() ? std::string() : m->second->name;
    }
  }
  // Reached only for a kind outside the enumeration, as each case above returns.
  return {};
}

PrintContext makePrintContext(const ProjectFile& file, bool baselineBars) {
  PrintContext c;
  // Stored as a pointer, not a copy: the caller keeps the file alive for as long as the context is
  // used.
  c.file = &file;
  c.index = indexDocument(file);
  // Read once, so the today line and the date in the footer agree on all pages, even when printing
  // runs past midnight.
  c.today = todayIso();
  if (!file.project.logo.empty()) c.logo = renderLogo(file.project.logo.view(), 512);
  if (file.project.contract) {
    // The term is evaluated as of the peildatum, or as of today when the project has none.
    c.term = evaluateTerm(*file.project.contract, WorkCalendar(file.project.calendar),
                          file.project.statusDate.value_or(c.today), std::nullopt);
  }
  // A plan with a basisplanning but no peildatum of its own gets today here, so its line moves
  // with the day of printing.
  if (file.project.statusDate || file.project.baseline) {
    c.statusDate = file.project.statusDate.value_or(c.today);
  }
  // Points at the value inside the file's optional. A null pointer is what tells drawPageTaskBar
  // to leave the thin bars out.
  if (baselineBars && file.project.baseline) c.baseline = &*file.project.baseline;
  return c;
}

double previewScale(double paperWidthMm, double available) {
  // Keeps 28 pixels of the area free and never enlarges the page. Paper 297 mm wide is about
  // 1122.5 pixels, so an area of 700 gives 672 / 1122.5 = 0.6. The floor of 0.12 keeps the scale
  // positive even when the area is narrower than 28 pixels.
  return std::min(1.0, std::max(0.12, (available - 28) / (paperWidthMm * kPixelsPerMm)));
}

std::string previewCaption(const PrintPlan& plan) {
  return std::string(toText(plan.settings.paperSize)) + " · " +
         std::string(orientationLabel(toText(plan.orientation))) + " · " +
         pagesLabel(static_cast<long long>(plan.pages.size())) + " · " + std::string(msg(Msg::scale)) +
         " " + std::to_string(plan.scalePercent) + "%";
}

namespace {

// The page's sections, each in millimetres from the paper's top left.

// Logo on page 1, the text block (company, name, number and address), the period at the right.
void drawPageHeader(const Sheet& s, const PrintContext& ctx, const PrintPage& page) {
  QPainter& painter = s.painter();
  const ProjectInfo& project = ctx.file->project;
  const QColor muted = qcolor(Palette::muted);
  const double m = page.margin;
  const double W = page.paperWidth;
  // The left edge of the text block; a logo moves it to the right.
  double x = m;
  const double top = m;
  const double h = page.headerHeight;
  if (page.showLogo && !ctx.logo.isNull()) {
    const double lh = 12;
    // The box is 12 mm high and as wide as the logo's proportions ask, up to 28 mm. A logo of 400
    // x 100 would need 48 mm, so it gets 28, and the scale below, min(28 / 400, 12 / 100) = 0.07,
    // makes it 28 x 7 mm.
    const double lw = std::min(28.0, lh * ctx.logo.width() / std::max(1, ctx.logo.height()));
    // Fitted inside lw x lh without distortion.
    const double scale = std::min(lw / ctx.logo.width(), lh / ctx.logo.height());
    const double iw = ctx.logo.width() * scale;
    const double ih = ctx.logo.height() * scale;
    // The hint stays on after this image, until renderPrintPage restores the painter.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(s.r(x + (lw - iw) / 2, top + (h - ih) / 2, iw, ih), ctx.logo);
    x += lw + 3;
  }
  // The first page names the period of the whole project, later pages only the days of their own
  // slice.
  const std::string period =
      page.number == 1 ? formatDate(project.startDate) + " – " + formatDate(project.endDate)
                       : formatDate(page.sliceStart) + " – " + formatDate(page.sliceEnd);
  const QFont small = s.font(8);
  const QString periodText = qs(period);
  // Measured before the text block is laid out, because the block may only use what the period
  // leaves free.
  const double periodW = s.textWidth(periodText, small);
  s.text(periodText, W - m - periodW, top, periodW, h, small, muted, Qt::AlignLeft, false);
  // The text block: lines stacked and centred as a whole.
  struct Line {
    QString text;
    QFont font;
    QColor colour;
    double height;
  };
  std::vector<Line> lines;
  const QFont heading = s.font(12, 700);
  // A line is its font size in millimetres times 1.35: 8 pt gives 3.81 mm and the 12 pt heading
  // 5.72 mm.
  const double smallLine = 8 * 25.4 / 72 * 1.35;
  if (page.number == 1 && !project.company.empty()) {
    lines.push_back({qs(project.company), small, muted, smallLine});
  }
  // The name is on every page, with a placeholder when it is empty, so the block has at least one
  // line; company and details appear on page 1 only.
  lines.push_back({project.name.empty() ? qs(msg(Msg::unnamed)) : qs(project.name), heading,
                   qcolor(Palette::text), 12 * 25.4 / 72 * 1.35});
  if (page.number == 1) {
    std::string details = projectLabel(project.projectNumber);
    if (!project.address.empty()) details += " · " + project.address;
    lines.push_back({qs(details), small, muted, smallLine});
  }
  double total = 0;
  for (const Line& l : lines) total += l.height;
  // The stack is centred by its total height: three lines of 3.81 + 5.72 + 3.81 = 13.34 mm in a
  // header of 16 mm start 1.33 mm below its top.
  double y = top + (h - total) / 2;
  // Leaves 3 mm between the block and the period. When nothing is left the width is 0 and the clip
  // in Sheet::text hides the lines.
  const double blockW = std::max(0.0, W - m - periodW - 3 - x);
  for (const Line& l : lines) {
    s.text(l.text, x, y, blockW, l.height, l.font, l.colour);
    y += l.height;
  }
}

// The column title and the two bands of the timescale, in a bordered box.
void drawPageTimescale(const Sheet& s, const PrintPage& page) {
  const double m = page.margin;
  const double width = page.labelWidth + page.chartWidth;
  const double top = m + page.headerHeight;
  const double h = page.scaleHeight;
  const QColor line = qcolor(Palette::rule);
  const QColor text = qcolor(Palette::text);
  // The background goes first, as the labels and rules are drawn on top of it.
  s.fill(m, top, width, h, qcolor(Palette::headerBand));
  s.text(qs(msg(Msg::task)), m + 1.5, top, page.labelWidth - 3, h, s.font(8, 650), text);
  // The divider lies inside the label column, ending exactly at its right edge.
  s.fill(m + page.labelWidth - 0.2, top, 0.2, h, line);
  for (const ScaleBand& band : printScaleBands(page)) {
    if (band.label.empty()) continue;
    const double bx = page.chartLeft + band.x;
    const double by = top + (band.level == 0 ? 0 : h / 2);
    const QFont f = band.level == 0 ? s.font(7, 650) : s.font(7);
    // Each label is inset by 0.6 mm and clipped to its own cell, so a long one cannot run into the
    // next.
    s.text(qs(band.label), bx + 0.6, by, std::max(0.0, band.width - 0.6), h / 2, f,
           band.level == 0 ? qcolor(Palette::heading) : qcolor(Palette::muted));
  }
  // The border, inside the box.
  s.fill(m, top, width, 0.2, line);
  s.fill(m, top + h - 0.2, width, 0.2, line);
  s.fill(m, top, 0.2, h, line);
  s.fill(m + width - 0.2, top, 0.2, h, line);
}

// Behind the rows: month lines, weekend marks, the weekdays that are no working day and the
// today line.
void drawPageGrid(const Sheet& s, const PrintContext& ctx, const PrintPage& page, double bodyTop,
                  double bodyH) {
  const double cl = page.chartLeft;
  const double dw = page.dayWidth;
  const QColor monthLine = qcolor(Palette::monthLine);
  const QColor weekend = qcolor(Palette::weekend, Palette::weekendAlpha);
  const QColor dayOff = qcolor(Palette::dayOff);
  const TimelineRange slice{page.sliceStart, page.sliceEnd, page.dayCount};
  for (const PixelSpan& run : dayOffRuns(slice, dw, WorkCalendar(ctx.file->project.calendar))) {
    s.fill(cl + run.x, bodyTop, run.w, bodyH, dayOff);
  }
  IsoDate d = page.sliceStart;
  for (int i = 0; i < page.dayCount; ++i, d = addDays(d, 1)) {
    // A month that begins on the slice's first day gets no line, since it would fall on the
    // chart's left edge.
    if (i > 0 && d.day() == 1) s.fill(cl + i * dw, bodyTop, 0.15, bodyH, monthLine);
    if (isWeekend(d)) s.fill(cl + i * dw, bodyTop, dw, bodyH, weekend);
  }
  // Today can lie before or after the slice. With 28 days from 1 June, 28 June is index 27 and is
  // drawn, while 29 June is index 28 and is not.
  const int t = daysBetween(page.sliceStart, ctx.today);
  if (t >= 0 && t < page.dayCount) s.fill(cl + t * dw, bodyTop, 0.35, bodyH, qcolor(Palette::today));
}

// The contract's deadlines at the end of their days (the expected one dashed), labelled at the
// top of the body, and the register's days hatched in the lower band of the timescale.
void drawPageContract(const Sheet& s, const PrintContext& ctx, const PrintPage& page,
                      double bodyTop, double bodyH) {
  const auto& contract = ctx.file->project.contract;
  // makePrintContext fills the term only for a project with a contract; testing both keeps the two
  // dereferences valid for a context filled in another way.
  if (!contract || !ctx.term) return;
  const TermOutcome& term = *ctx.term;
  const QColor colour = qcolor(Palette::deadline);
  const double cl = page.chartLeft;
  const double dw = page.dayWidth;
  QPainter& painter = s.painter();
  const double bandTop = page.margin + page.headerHeight + page.scaleHeight / 2;
  const double bandH = page.scaleHeight / 2;
  for (const UnworkableDay& e : contract->register_) {
    const int k = daysBetween(page.sliceStart, e.date);
    // Entries of the register outside the slice are passed over, so each page hatches only its own
    // days.
    if (k < 0 || k >= page.dayCount) continue;
    // A half day hatches only the lower half of the band.
    const double top = e.part == DayPart::half ? bandTop + bandH / 2 : bandTop;
    painter.save();
    // The strokes below run past the cell on both sides and this clip cuts them to it. The cell
    // counts as at least 0.4 mm wide, so a register day remains visible when days are very narrow.
    painter.setClipRect(s.r(cl + k * dw, top, std::max(dw, 0.4), bandTop + bandH - top));
    painter.setPen(QPen(colour, 0.12 * s.k()));
    const double h = bandTop + bandH - top;
    // Each stroke climbs at 45 degrees, from d at the bottom to d + h at the top. Starting at -h
    // fills the upper left corner too: a cell 2 mm wide and 3 mm high gets seven strokes, from d =
    // -3 to d = 1.8.
    for (double d = -h; d < std::max(dw, 0.4); d += 0.8) {
      painter.drawLine(QPointF((cl + k * dw + d) * s.k(), (bandTop + bandH) * s.k()),
                       QPointF((cl + k * dw + d + h) * s.k(), top * s.k()));
    }
    painter.restore();
  }
  const auto line = [&](IsoDate day, bool expected) {
    const int k = daysBetween(page.sliceStart, day);
    if (k < 0 || k >= page.dayCount) return;
    // One day further than the index puts the line after the deadline day, which still counts:
    // index 4 at 5 mm per day gives 25 mm.
    const double x = cl + (k + 1) * dw;
    if (expected) {
      // Dashes of 1.4 mm with gaps of 0.7 mm; the last one is shortened to end with the body. A
      // body of 5 mm has dashes at 0, 2.1 and 4.2, the last 0.8 mm long.
      for (double y = bodyTop; y < bodyTop + bodyH; y += 2.1) {
        s.fill(x - 0.15, y, 0.3, std::min(1.4, bodyTop + bodyH - y), colour);
      }
    } else {
      s.fill(x - 0.22, bodyTop, 0.45, bodyH, colour);
    }
    const QString label = qs(std::string(msg(expected ? Msg::expectedLine : Msg::deadlineLine)) +
                             " " + formatDate(day));
    const QFont font = s.font(6, 700);
    const double w = s.textWidth(label, font);
    // The label ends 0.8 mm to the left of its line. The two labels take separate strips, 0.2 to
    // 2.6 mm and 2.6 to 5 mm below the body's top, so they do not overlap when the dates are close
    // together.
    s.text(label, x - 0.8 - w, bodyTop + (expected ? 2.6 : 0.2), w, 2.4, font, colour,
           Qt::AlignLeft, false);
  };
  // Equal dates give a single solid line. Otherwise the dashed line comes first, so the contract's
  // own deadline ends up on top.
  if (term.expectedDeadline != term.deadline) line(term.expectedDeadline, true);
  line(term.deadline, false);
}

// The peildatum at the end of its day, through the body, labelled at its top.
void drawPageStatusDate(const Sheet& s, const PrintContext& ctx, const PrintPage& page,
                        double bodyTop, double bodyH) {
  if (!ctx.statusDate) return;
  const int k = daysBetween(page.sliceStart, *ctx.statusDate);
  if (k < 0 || k >= page.dayCount) return;
  const QColor colour = qcolor(Palette::statusDate);
  // Uses the same end-of-day position as the deadlines, so a deadline on the peildatum falls on
  // the same x.
  const double x = page.chartLeft + (k + 1) * page.dayWidth;
  s.fill(x - 0.2, bodyTop, 0.4, bodyH, colour);
  const QString label = qs(statusDateLabel(*ctx.statusDate));
  const QFont font = s.font(6, 700);
  // The label stands to the right of its line, where the deadline labels stand to the left, so
  // both can be read when the lines coincide.
  s.text(label, x + 0.8, bodyTop + 0.2, s.textWidth(label, font), 2.4, font, colour, Qt::AlignLeft,
         false);
}

// A task's bar: its status tint, filled with the status colour as far as its progress; under
// it, the basisplanning's thin bar.
void drawPageTaskBar(const Sheet& s, const PrintContext& ctx, const PrintPage& page,
                     const Task& task, double y) {
  if (const BaselineDates* was = ctx.baseline ? ctx.baseline->find(task.id) : nullptr) {
    if (const auto at = printBarSpan(page, was->start, was->end)) {
      // The task's bar ends 4.6 mm below the row's top, and the thin bar gets what the row leaves
      // under it, at most 0.7 mm. A row of 5.2 mm leaves 0.4; a row of 4.9 mm or less shows no
      // thin bar.
      const double h = std::min(0.7, page.rowHeight - 4.6 - 0.2);
      if (h > 0.1) s.fill(page.chartLeft + at->x, y + 4.75, at->w, h, qcolor(Palette::baseline));
    }
  }
  const auto span = printBarSpan(page, task.startDate, task.endDate);
  // This return comes after the thin bar because the planned dates can fall on this page while the
  // task's current dates do not.
  if (!span) return;
  QPainter& painter = s.painter();
  const std::string_view status = Palette::status(task.status);
  const QRectF bar = s.r(page.chartLeft + span->x, y + 1.6, span->w, 3);
  QPainterPath path;
  // The same cap as in Sheet::rounded, but in device units, since the bar has already been
  // converted.
  const double rad = std::min({0.4 * s.k(), bar.width() / 2, bar.height() / 2});
  path.addRoundedRect(bar, rad, rad);
  painter.fillPath(path, qcolor(tintColor(status, 0.35)));
  if (task.progress > 0) {
    painter.save();
    // Clipping to the outline gives the filled part the bar's rounded corners and stops a progress
    // above 100 at the bar's end.
    painter.setClipPath(path, Qt::IntersectClip);
    painter.fillRect(QRectF(bar.x(), bar.y(), bar.width() * task.progress / 100.0, bar.height()),
                     qcolor(status));
    painter.restore();
  }
}

// A milestone's diamond in the middle of its day.
void drawPageMilestone(const Sheet& s, const PrintPage& page, const Milestone& milestone, double y) {
  // Passing the date as both start and end turns the clipping into a test whether the day is on
  // this page.
  if (!clipToSlice(page.rangeStart, page.dayStart, page.dayCount, milestone.date, milestone.date)) {
    return;
  }
  QPainter& painter = s.painter();
  const double k = s.k();
  const double cx =
      page.chartLeft + daysBetween(page.sliceStart, milestone.date) * page.dayWidth + page.dayWidth / 2;
  const double cy = y + page.rowHeight / 2;
  painter.save();
  // The origin moves to the centre before the rotation, so the square turns about its own middle.
  // With sides of 2.6 mm its tips lie about 1.84 mm from the centre, whatever the day width.
  painter.translate(cx * k, cy * k);
  painter.rotate(45);
  const double half = 1.3 * k;
  painter.fillRect(QRectF(-half, -half, 2 * half, 2 * half), qcolor(Palette::milestone));
  painter.restore();
}

// One row: its label cell, its bar, its bottom line.
void drawPageRow(const Sheet& s, const PrintContext& ctx, const PrintPage& page, const RowRef& row,
                 double y) {
  const double m = page.margin;
  const double rh = page.rowHeight;
  QColor labelBg = qcolor(Palette::white);
  if (row.kind == RowKind::phase) labelBg = qcolor(Palette::phaseRow);
  if (row.kind == RowKind::section) labelBg = qcolor(Palette::sectionRow);
  s.fill(m, y, page.labelWidth, rh, labelBg);
  const QFont label = row.kind == RowKind::phase ? s.font(8, 650, 0.03) : s.font(8);
  s.text(qs(printRowLabel(ctx.index, row)), m + 1.5, y, page.labelWidth - 3, rh, label,
         qcolor(Palette::text));
  switch (row.kind) {
    case RowKind::phase: {
      auto summary = ctx.index.summaries.find(row.id);
      // A phase with no summary, or an empty one, keeps its label but gets no bar.
      if (summary == ctx.index.summaries.end() || !summary->second) break;
      if (auto span = printBarSpan(page, summary->second->start, summary->second->end)) {
        s.rounded(page.chartLeft + span->x, y + 1.6, span->w, 2.2, 0.4, qcolor(Palette::phase));
      }
      break;
    }
    case RowKind::task:
      if (auto t = ctx.index.tasks.find(row.id); t != ctx.index.tasks.end()) {
        drawPageTaskBar(s, ctx, page, *t->second, y);
      }
      break;
    case RowKind::milestone:
      if (auto ms = ctx.index.milestones.find(row.id); ms != ctx.index.milestones.end()) {
        drawPageMilestone(s, page, *ms->second, y);
      }
      break;
    case RowKind::section: break;
  }
  // Drawn last in the row, inside its bottom edge and across both label cell and chart, so the
  // backgrounds do not cover it.
  s.fill(m, y + rh - 0.15, page.labelWidth + page.chartWidth, 0.15, qcolor(Palette::grid));
}

// The company (or the program's name), the print date centred, the page number at the right.
void drawPageFooter(const Sheet& s, const PrintContext& ctx, const PrintPage& page) {
  const ProjectInfo& project = ctx.file->project;
  const QColor muted = qcolor(Palette::muted);
  const double m = page.margin;
  const double W = page.paperWidth;
  const double fh = 5;
  // The footer is placed from the bottom of the paper, not after the rows, so it has the same
  // position on pages with few rows.
  const double fy = page.paperHeight - m - fh;
  const QFont small = s.font(8);
  const QString left = project.company.empty()
                           ? qs(msg(Msg::appName))
                           : qs(project.company + " / " + std::string(msg(Msg::appName)));
  const QString middle = qs(formatDate(ctx.today));
  const QString right = qs(pageFooterLabel(page.number, page.pageCount));
  const double lw = s.textWidth(left, small);
  const double rw = s.textWidth(right, small);
  const double mw = s.textWidth(middle, small);
  s.text(left, m, fy, lw, fh, small, muted, Qt::AlignLeft, false);
  s.text(right, W - m - rw, fy, rw, fh, small, muted, Qt::AlignLeft, false);
  // Centred in the space between the two outer texts.
  const double gapLeft = m + lw;
  const double gapRight = W - m - rw;
  // The date is centred between the outer texts, not on the paper. On 210 mm paper with margins of
  // 10, a left text of 40 and a right one of 20, the gap runs from 50 to 180, and a date 16 mm
  // wide starts at 107.
  s.text(middle, gapLeft + (gapRight - gapLeft - mw) / 2, fy, mw, fh, small, muted, Qt::AlignLeft,
         false);
}

}  // namespace

void renderPrintPage(QPainter& painter, const PrintContext& ctx, const PrintPage& page, double k) {
  const Sheet s(painter, k);
  // Pairs with the restore at the end, which gives the caller back its clip and render hints.
  painter.save();
  painter.setClipRect(s.r(0, 0, page.paperWidth, page.paperHeight));
  // The paper is painted explicitly, since the painter's surface may hold another colour.
  s.fill(0, 0, page.paperWidth, page.paperHeight, qcolor(Palette::white));
  drawPageHeader(s, ctx, page);
  drawPageTimescale(s, page);
  const double bodyTop = page.margin + page.headerHeight + page.scaleHeight;
  // A page without rows still gets a body one row high, so its grid and date lines have something
  // to run through.
  const double bodyH = std::max(page.rowHeight, static_cast<double>(page.rows.size()) * page.rowHeight);
  drawPageGrid(s, ctx, page, bodyTop, bodyH);
  // Smoothing is on only for the rows, whose rounded bars and rotated diamonds need it; the
  // straight lines before and after are drawn without it.
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (std::size_t i = 0; i < page.rows.size(); ++i) {
    drawPageRow(s, ctx, page, page.rows[i], bodyTop + static_cast<double>(i) * page.rowHeight);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The deadlines and the peildatum follow the rows so that they run over the bars and the label
  // backgrounds cannot hide them.
  drawPageContract(s, ctx, page, bodyTop, bodyH);
  drawPageStatusDate(s, ctx, page, bodyTop, bodyH);
  drawPageFooter(s, ctx, page);
  painter.restore();
}

}  // namespace bw
