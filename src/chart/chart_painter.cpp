/*
 * Draws one view of a chart model through a QPainter, in window pixels, without changing the
 * model. `paint` clears the window and then runs the body, the label column, the header and the
 * focus outline in that order. The body works out its visible days and rows once in a `BodyArea`
 * and hands it to the steps that draw days, row grid, bars and links, each over the one before.
 * Colours, fonts and font metrics are made once in the constructor and shared through `s_`, and
 * cell texts are kept laid out in `textCache_` from one paint to the next.
 */
#include "chart/chart_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_set>

#include "chart/row_facts.h"
#include "document/messages.h"
#include "planning/forecast.h"
#include "print/print_pages.h"
#include "print/qt_text.h"
#include "timeline/palette.h"

namespace bw {
namespace {

using namespace chart;

// The radius is held to half the shorter side so that the corners stay circular on narrow shapes:
// a bar 4 wide and 20 high gets a radius of at most 2. An empty rectangle draws nothing.
void fillRounded(QPainter& p, QRectF r, double radius, const QColor& colour) {
  if (r.width() <= 0 || r.height() <= 0) return;
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  p.fillPath(path, colour);
}

// Layout boxes are relative to the timeline's first day and the row's top, so bars pass the window
// x of that day as `dx` and label boxes pass 0; `dy` is the row's window y.
QRectF rectOf(const Box& b, double dx, double dy) { return QRectF(b.x + dx, b.y + dy, b.w, b.h); }

// A 2-pixel outline `grow` pixels around a bar, its corners rounded with the bar's.
void outlineBar(QPainter& p, const QRectF& bar, double grow, const QColor& colour) {
  // The pen is centred on the path, so the stroke covers from `grow` - 1 to `grow` + 1 pixels
  // outside the bar: 0 to 2 for a `grow` of 1, 1 to 3 for a `grow` of 2.
  QPen pen(colour);
  pen.setWidthF(2);
  QPainterPath outline;
  // The last two terms are half the outline's own width and height, since it is `grow` larger than
  // the bar on each side.
  const double radius =
      std::min({barRadius + grow, bar.width() / 2 + grow, bar.height() / 2 + grow});
  outline.addRoundedRect(bar.adjusted(-grow, -grow, grow, grow), radius, radius);
  p.strokePath(outline, pen);
}

}  // namespace

// The letter spacing is given as a part of the font size: 0.04 at 12 pixels adds 0.48 pixels after
// each letter. Sizes are in pixels, so the text does not follow the screen's points per inch.
QFont ChartPainter::uiFont(int pixelSize, int weight, double letterSpacingEm) {
  QFont f(interfaceFontFamily());
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacingEm != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacingEm * pixelSize);
  return f;
}

// The fonts made here must stay at their address and unchanged afterwards, because `cellText` uses
// a font's address as part of its cache key.
ChartPainter::ChartPainter() {
  s_.white = qcolor(Palette::white);
  s_.text = qcolor(Palette::text);
  s_.cell = qcolor(Palette::cell);
  s_.muted = qcolor(Palette::muted);
  s_.heading = qcolor(Palette::heading);
  s_.grid = qcolor(Palette::grid);
  s_.border = qcolor(Palette::border);
  s_.weekend = qcolor(Palette::weekend, Palette::weekendAlpha);
  s_.dayOff = qcolor(Palette::dayOff);
  s_.monthLine = qcolor(Palette::monthLine);
  s_.today = qcolor(Palette::today);
  s_.todayLine = qcolor(Palette::today, 230);
  s_.deadline = qcolor(Palette::deadline);
  s_.hatch = qcolor(Palette::deadline, 150);
  s_.statusDate = qcolor(Palette::statusDate);
  s_.baseline = qcolor(Palette::baseline);
  s_.forecast = qcolor(Palette::forecast);
  s_.phaseRow = qcolor(Palette::phaseRow);
  s_.sectionRow = qcolor(Palette::sectionRow);
  s_.hoverRow = qcolor(Palette::hoverRow);
  s_.selectedRow = qcolor(Palette::selectedRow);
  s_.accent = qcolor(Palette::accent);
  s_.dep = qcolor(Palette::dep);
  s_.conflict = qcolor(Palette::conflict);
  s_.critical = qcolor(Palette::critical);
  s_.handle = qcolor(Palette::white, Palette::handleAlpha);
  s_.milestone = qcolor(Palette::milestone);
  s_.phaseBar = qcolor(tintColor(Palette::phase, phaseTint));
  s_.phaseProgress = qcolor(Palette::phaseProgress);
  s_.headerBand = qcolor(Palette::headerBand);
  s_.cell12 = uiFont(12);
  s_.name13 = uiFont(13);
  s_.phase12 = uiFont(12, 650, 0.04);
  // Only the drawing is in capitals; the text handed over, and so the cache key, keeps its own
  // case.
  s_.phase12.setCapitalization(QFont::AllUppercase);
  s_.section11 = uiFont(11, 700, 0.06);
  s_.section11.setCapitalization(QFont::AllUppercase);
  s_.chevron13 = uiFont(13);
  s_.head11 = uiFont(11, 600, 0.02);
  s_.top12 = uiFont(12, 650);
  s_.bottom11 = uiFont(11);
  s_.today11 = uiFont(11, 700);
  s_.flag10 = uiFont(10, 700);
  s_.empty13 = uiFont(13);
  s_.marker12 = uiFont(12);
  // The metrics come after the fonts are complete, since each is made from its font as it stands
  // at that moment. The header measures its labels with them and must pair each with the same
  // font.
  topMetrics_ = std::make_unique<QFontMetricsF>(s_.top12);
  bottomMetrics_ = std::make_unique<QFontMetricsF>(s_.bottom11);
  todayMetrics_ = std::make_unique<QFontMetricsF>(s_.today11);
  flagMetrics_ = std::make_unique<QFontMetricsF>(s_.flag10);
  // The tables are indexed by the enum's numeric value, the same cast that the bars and the
  // priority dots use to read them.
  for (TaskStatus st : taskStatuses) {
    s_.status[static_cast<std::size_t>(st)] = qcolor(Palette::status(st));
    s_.statusTint[static_cast<std::size_t>(st)] = qcolor(tintColor(Palette::status(st), taskTint));
  }
  for (TaskPriority pr : taskPriorities) {
    s_.priority[static_cast<std::size_t>(pr)] = qcolor(Palette::priority(pr));
  }
}

// Draws one line of text at the left of `box`, centred in its height and shortened to its width.
// `font` has to be one of the long-lived fonts in `s_`: with a temporary one, a later font at the
// same address would find the wrong layout.
void ChartPainter::cellText(QPainter& p, const QString& text, QRectF box, const QFont& font,
                            const QColor& colour, Qt::TextElideMode elide) const {
  if (text.isEmpty() || box.width() <= 0) return;
  // Texts are laid out once (elided to their cell) and drawn from the cache on every paint.
  const int width = static_cast<int>(box.width());
  // The key holds what the layout depends on: font, whole-pixel width, way of shortening and text.
  // The colour is left out because the pen supplies it at drawing time. The text comes last, so a
  // bar character inside it cannot be mistaken for a separator.
  QString key = QString::number(reinterpret_cast<quintptr>(&font)) + QLatin1Char('|') +
                QString::number(width) + QLatin1Char('|') + QString::number(int(elide)) +
                QLatin1Char('|') + text;
  auto it = textCache_.find(key);
  if (it == textCache_.end()) {
    // The whole cache is dropped before the new text goes in, which bounds it to 20001 entries.
    // Clearing invalidates `it`, which is why the result of `emplace` is assigned to it below.
    if (textCache_.size() > 20000) textCache_.clear();
    const QString elided = QFontMetrics(font).elidedText(text, elide, width);
    QStaticText laid(elided);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    // The layout is prepared for the same font that is set on the painter below; a different one
    // would make Qt lay the text out again while drawing.
    laid.prepare(QTransform(), font);
    it = textCache_.emplace(std::move(key), std::move(laid)).first;
  }
  p.setFont(font);
  p.setPen(colour);
  const QSizeF size = it->second.size();
  // A static text is placed by its top left corner and not by its baseline, so half the height
  // left over is all the centring needs.
  p.drawStaticText(QPointF(box.x(), box.y() + (box.height() - size.height()) / 2), it->second);
}

// The body, the labels and the header's timeline keep to their own areas by clipping. The focus
// outline crosses from the labels into the body and touches the header's lower edge, so it has to
// come last.
void ChartPainter::paint(QPainter& p, const ChartModel& model, const Viewport& v,
                         const ChartMarks& marks) const {
  // Later steps stop at the timeline's end and count on this white for what lies to its right.
  p.fillRect(QRectF(0, 0, v.width, v.height), s_.white);
  paintBody(p, model, v, marks);
  paintLabels(p, model, v, marks);
  paintHeader(p, model, v);
  paintFocus(p, model, v, marks);
}

// The visible part of the body, worked out once per paint.
struct ChartPainter::BodyArea {
  double left = 0;         // the body's left edge in the window
  double top = 0;          // the header's bottom
  double x0 = 0;           // the window x of the range's first day
  // Both days are included, unlike the rows below, whose last one is not.
  int firstDay = 0, lastDay = 0;
  std::size_t firstRow = 0, lastRow = 0;  // visible rows, [first, last)
  // This may lie above the header's bottom once the chart is scrolled down; `shownTop` is the same
  // edge held to the header.
  double bodyTop = 0;      // the window y of the first row
  double bodyHeight = 0;
  // Full-height layers are drawn over the visible part of the body only: a rectangle a
  // million pixels tall costs the rasterizer far more than its visible part.
  double shownTop = 0, shownHeight = 0;
  double rowWidth = 0;     // rows end with the timeline; what lies beyond it stays white
};

// The order is the stacking: day shading, row backgrounds and grid, bars, links, then the vertical
// date lines over them.
void ChartPainter::paintBody(QPainter& p, const ChartModel& model, const Viewport& v,
                             const ChartMarks& marks) const {
  const ChartGeometry& g = model.geometry();
  BodyArea a;
  a.left = v.labelWidth;
  a.top = headerHeight;
  a.x0 = v.xOfDay(0);
  // With an offset of 50 and days 20 wide, 2.5 days are scrolled away and the partly visible day 2
  // comes first. The last day is rounded up in the same way, and both are held inside the range.
  a.firstDay = std::max(0, static_cast<int>(std::floor(v.hOffset / v.dayWidth)));
  a.lastDay = std::min(g.dayCount - 1,
                       static_cast<int>(std::ceil((v.hOffset + v.width - a.left) / v.dayWidth)));
  std::tie(a.firstRow, a.lastRow) = visibleRows(v, g.rows);
  a.bodyTop = v.yOfContent(0);
  a.bodyHeight = model.bodyHeight();
  a.shownTop = std::max(a.bodyTop, a.top);
  // For a header ending at 50, a window 800 high and a body from -500 to 1500, the shown part
  // starts at 50 and is 750 high. A body that ends above the header or starts below the window
  // gives 0.
  a.shownHeight = std::max(0.0, std::min(a.bodyTop + a.bodyHeight, v.height) - a.shownTop);
  a.rowWidth = std::max(0.0, std::min(v.width, v.timelineEnd()) - a.left);

  p.save();
  // Nothing is drawn past the timeline's last day: a bar or link of a task outside the range
  // (after the project period was shortened) is cut at its edge.
  p.setClipRect(QRectF(a.left, a.top, a.rowWidth, v.height - a.top));
  paintDays(p, model, v, a);
  paintRowGrid(p, model, v, a);
  // Smoothing is on for bars and links only; the fills before and after are one or two pixels wide
  // and would blur at fractional positions.
  p.setRenderHint(QPainter::Antialiasing, true);
  for (std::size_t i = a.firstRow; i < a.lastRow; ++i) paintRowBar(p, model, v, a, i, marks);
  // The selected item's driving link stands out.
  std::size_t driving = PlanIndex::none;
  // Links join tasks and milestones, so a selected phase leaves `driving` at none and no link is
  // picked out.
  if (marks.selection && marks.selection->kind != SelectionKind::phase) {
    if (const TaskPlanning* plan = model.planningOf(marks.selection->id)) driving = plan->driving;
  }
  paintLinks(p, model, v, a, driving);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (model.todayColumn() && a.bodyHeight > 0) {
    // Today's line stands at the start of its day, while the peildatum and deadline lines stand at
    // the end of theirs.
    p.fillRect(QRectF(v.xOfDay(*model.todayColumn()), a.shownTop, 2, a.shownHeight), s_.todayLine);
  }
  if (model.forecast() && a.bodyHeight > 0) {
    // At the end of the peildatum's day: what is done by then counts.
    const int column = daysBetween(model.geometry().rangeStart, model.statusDate());
    if (column >= 0 && column < model.geometry().dayCount) {
      // The two pixels straddle the boundary to the next day: for column 4 and days 20 wide they
      // cover 99 to 101 from the range's start. The header repeats this sum, and both must agree
      // for the line to run through.
      p.fillRect(QRectF(v.xOfDay(column + 1) - 1, a.shownTop, 2, a.shownHeight), s_.statusDate);
    }
  }
  // Inside this block `marks` is the model's contract term and hides the parameter of the same
  // name.
  if (const auto& marks = model.termMarks(); marks && a.bodyHeight > 0) {
    paintDeadline(p, model, v, marks->deadline, false, a.shownTop, a.shownHeight);
    if (marks->expected) {
      paintDeadline(p, model, v, *marks->expected, true, a.shownTop, a.shownHeight);
    }
  }
  p.restore();
}

// Draws the part of a deadline line between `top` and `top` + `height`, solid or in dashes of 6
// pixels with gaps of 4. A day outside the range draws nothing.
void ChartPainter::paintDeadline(QPainter& p, const ChartModel& model, const Viewport& v,
                                 IsoDate day, bool dashed, double top, double height) const {
  // At the end of the deadline's day: the work must be done by then.
  const int column = daysBetween(model.geometry().rangeStart, day);
  if (column < 0 || column >= model.geometry().dayCount) return;
  const double x = v.xOfDay(column + 1) - 1;
  // The line is 2 pixels wide, so it is wholly under the label column only when it starts more
  // than 2 pixels to the left of the column's edge.
  if (x < v.labelWidth - 2 || x > v.width) return;
  if (!dashed) {
    p.fillRect(QRectF(x, top, 2, height), s_.deadline);
    return;
  }
  // Dashes that stand still on the page while the chart scrolls up and down.
  const double phase = std::fmod(top - v.yOfContent(0), 10.0);
  // The loop starts at the dash that the top edge cuts. With `top` at 50 and the content starting
  // at -13, the remainder is 3, so the first dash runs from 47 to 53 and only 50 to 53 is filled;
  // the next starts at 57.
  for (double y = top - phase; y < top + height; y += 10) {
    const double from = std::max(y, top);
    const double to = std::min(y + 6, top + height);
    if (to > from) p.fillRect(QRectF(x, from, 2, to - from), s_.deadline);
  }
}

// Runs inside the clip that `paintHeader` sets to the timeline, and relies on it to keep lines and
// flags off the label column.
void ChartPainter::paintTermHeader(QPainter& p, const ChartModel& model, const Viewport& v,
                                   const ChartModel::TermMarks& marks) const {
  const ChartGeometry& g = model.geometry();
  // The register's days hatched in the day band.
  const double right = std::min(v.width, v.timelineEnd());
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(s_.hatch, 1.2));
  for (const UnworkableDay& e : marks.days) {
    const int column = daysBetween(g.rangeStart, e.date);
    if (column < 0 || column >= g.dayCount) continue;
    const double x = v.xOfDay(column);
    // At least 2 pixels, so that a day of the register stays visible when the days are narrower
    // than that.
    const double w = std::max(v.dayWidth, 2.0);
    if (x + w < v.labelWidth || x > right) continue;
    const QRectF cell(x, bandHeight + 1, w, bandHeight - 1);
    p.save();
    // Intersecting keeps the header's clip in force; replacing it would let a cell that is partly
    // scrolled under the label column draw over it.
    p.setClipRect(cell, Qt::IntersectClip);
    // A half day is hatched over its lower half.
    const double top = e.part == DayPart::half ? cell.center().y() : cell.top();
    // The strokes rise to the right at 45 degrees, so they have to start one cell height left of
    // the cell to fill its upper left corner. A cell 20 wide and 27 high takes ten of them, from
    // -27 to 18 in steps of 5; the clip cuts off the rest.
    for (double d = -cell.height(); d < cell.width(); d += 5) {
      p.drawLine(QPointF(x + d, cell.bottom()), QPointF(x + d + cell.bottom() - top, top));
    }
    p.restore();
  }
  p.restore();
  // The deadline through both bands, its flag with the date in the top band.
  const auto line = [&](IsoDate day, bool dashed) {
    const int column = daysBetween(g.rangeStart, day);
    if (column < 0 || column >= g.dayCount) return;
    const double x = v.xOfDay(column + 1) - 1;
    // The expected date gets dashes counted from the window's top and no flag, so its date is not
    // written out.
    if (dashed) {
      for (double y = 0; y < headerHeight; y += 10) {
        p.fillRect(QRectF(x, y, 2, std::min(6.0, headerHeight - y)), s_.deadline);
      }
      return;
    }
    p.fillRect(QRectF(x, 0, 2, headerHeight), s_.deadline);
    const QString text = qs(formatDate(day));
    const double w = flagMetrics_->horizontalAdvance(text) + 10;
    // The flag's right edge meets the line's right edge and the flag hangs to the left: 60 wide,
    // it runs from x - 58 to x + 2. The 10 pixels added to the text leave 5 on either side, as the
    // text is centred.
    const QRectF flag(x + 2 - w, 4, w, bandHeight - 8);
    p.fillRect(flag, s_.deadline);
    p.setFont(s_.flag10);
    p.setPen(s_.white);
    p.drawText(flag, Qt::AlignCenter, text);
  };
  // The expected date is drawn first, so that the contractual line and its flag cover it where
  // they meet.
  if (marks.expected) line(*marks.expected, true);
  line(marks.deadline, false);
}

// Continues the body's peildatum line up through the header, with the same x and the same range
// check. It is called only when the model has a forecast.
void ChartPainter::paintStatusDateHeader(QPainter& p, const ChartModel& model,
                                         const Viewport& v) const {
  const ChartGeometry& g = model.geometry();
  const int column = daysBetween(g.rangeStart, model.statusDate());
  if (column < 0 || column >= g.dayCount) return;
  const double x = v.xOfDay(column + 1) - 1;
  p.fillRect(QRectF(x, 0, 2, headerHeight), s_.statusDate);
  // The flag in the top band, to the right of the line (the deadline's hangs to its left).
  const QString text = qs(statusDateLabel(model.statusDate()));
  const double w = flagMetrics_->horizontalAdvance(text) + 10;
  const QRectF flag(x, 4, w, bandHeight - 8);
  p.fillRect(flag, s_.statusDate);
  p.setFont(s_.flag10);
  p.setPen(s_.white);
  p.drawText(flag, Qt::AlignCenter, text);
}

void ChartPainter::paintDays(QPainter& p, const ChartModel& model, const Viewport& v,
                             const BodyArea& a) const {
  const ChartGeometry& g = model.geometry();
  // Without rows there is only a hint, which moves sideways with the timeline as the chart
  // scrolls.
  if (a.bodyHeight <= 0) {
    p.setFont(s_.empty13);
    p.setPen(s_.muted);
    p.drawText(QRectF(a.left + 16 - v.hOffset, a.bodyTop + 28, v.width, 20),
               Qt::AlignLeft | Qt::AlignVCenter, qs(msg(Msg::emptyPlan)));
    return;
  }
  if (a.shownHeight <= 0) return;
  // Weekend shading and month lines run through the whole body, so one scanline is drawn and
  // stretched down: many narrow full-height fills cost the rasterizer a span per row each.
  // The body is white, so the shading is an opaque tint.
  const double stripRight = std::min(v.width, v.timelineEnd());
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // The strip is counted in device pixels to stay sharp on dense screens: 500 window pixels at a
  // ratio of 2 make an image 1000 wide. Drawing into it still uses window pixels, because the
  // image knows the ratio.
  const int stripWidth = static_cast<int>(std::ceil((stripRight - a.left) * dpr));
  if (stripWidth <= 0) return;
  // The format has no transparency, so the see-through weekend colour is blended with the white
  // filled in below and the strip can be copied as it is.
  QImage strip(stripWidth, 1, QImage::Format_RGB32);
  strip.setDevicePixelRatio(dpr);
  strip.fill(s_.white);
  QPainter line(&strip);
  const WorkCalendar& calendar = model.calendar();
  IsoDate day = addDays(g.rangeStart, a.firstDay);
  // `day` and `i` move together, which saves a date calculation from the range's start for each
  // column.
  for (int i = a.firstDay; i <= a.lastDay; ++i, day = addDays(day, 1)) {
    const double x = v.xOfDay(i) - a.left;
    // The weekend is tested first, so a day off that falls in a weekend keeps the weekend shade.
    if (isWeekend(day)) {
      line.fillRect(QRectF(x, 0, v.dayWidth, 1), s_.weekend);
    } else if (!calendar.isWorkingDay(day)) {
      line.fillRect(QRectF(x, 0, v.dayWidth, 1), s_.dayOff);
    }
    // The month line goes over the shading of its own day, on that day's first pixel.
    if (day.day() == 1) line.fillRect(QRectF(x, 0, 1, 1), s_.monthLine);
  }
  // The painter must be finished with the image before the image is drawn.
  line.end();
  p.drawImage(QRectF(a.left, a.shownTop, stripRight - a.left, a.shownHeight), strip,
              QRectF(0, 0, stripWidth, 1));
}

// The opaque row backgrounds cover the day shading in phase and section rows, so this has to
// follow `paintDays`; grid lines and borders then go over those backgrounds.
void ChartPainter::paintRowGrid(QPainter& p, const ChartModel& model, const Viewport& v,
                                const BodyArea& a) const {
  const auto& rows = model.geometry().rows;
  // Opaque backgrounds of phase and section rows.
  for (std::size_t i = a.firstRow; i < a.lastRow; ++i) {
    const LaidOutRow& r = rows[i];
    const QRectF box(a.left, v.yOfContent(r.top), a.rowWidth, r.height);
    if (r.ref.kind == RowKind::phase) p.fillRect(box, s_.phaseRow);
    if (r.ref.kind == RowKind::section) p.fillRect(box, s_.sectionRow);
  }
  // Every row has the day grid, so one line per day covers the visible rows at once.
  if (v.dayWidth >= 10 && a.firstRow < a.lastRow) {
    // One line from the first visible row's top to the last one's bottom works because the rows
    // follow each other without gaps.
    const double gridTop = v.yOfContent(rows[a.firstRow].top);
    const double gridBottom = v.yOfContent(rows[a.lastRow - 1].top + rows[a.lastRow - 1].height);
    for (int d = a.firstDay; d <= a.lastDay; ++d) {
      // The grid line takes the day's last pixel and so leaves the first pixel of the next day to
      // a month line: with days 20 wide, day 0 has its line at 19 and day 1 begins at 20.
      p.fillRect(QRectF(v.xOfDay(d) + v.dayWidth - 1, gridTop, 1, gridBottom - gridTop), s_.grid);
    }
  }
  // The bottom borders.
  for (std::size_t i = a.firstRow; i < a.lastRow; ++i) {
    const LaidOutRow& r = rows[i];
    p.fillRect(QRectF(a.left, v.yOfContent(r.top) + r.height - 1, a.rowWidth, 1), s_.grid);
  }
}

// Draws the timeline part of one row. The row holds only an id; the record is looked up in the
// model's index, and a row whose record is not found stays empty. Smoothing must already be on.
void ChartPainter::paintRowBar(QPainter& p, const ChartModel& model, const Viewport& v,
                               const BodyArea& a, std::size_t row, const ChartMarks& marks) const {
  const ChartGeometry& g = model.geometry();
  const DocumentIndex& index = model.index();
  const double px = v.dayWidth;
  const LaidOutRow& r = g.rows[row];
  const double y = v.yOfContent(r.top);
  switch (r.ref.kind) {
    case RowKind::task: {
      // The status tint, filled with the status colour as far as the progress; the handles
      // when selected or under the pointer.
      auto t = index.tasks.find(r.ref.id);
      if (t == index.tasks.end()) break;
      const Task& task = *t->second;
      const PixelSpan span = barGeometry(g.rangeStart, task.startDate, task.endDate, px);
      const QRectF bar = rectOf(barBox(span), a.x0, y);
      const TaskForecast* forecast = model.forecastOf(task.id);
      if (forecast) {
        // The baseline bar needs three things: a forecast for this task, the option switched on,
        // and dates for this task in the plan's baseline. It is drawn before the bar itself.
        if (marks.showBaseline && model.document().project.baseline) {
          if (const BaselineDates* base = model.document().project.baseline->find(task.id)) {
            const PixelSpan was = barGeometry(g.rangeStart, base->start, base->end, px);
            p.fillRect(rectOf(baselineBarBox(was), a.x0, y), s_.baseline);
          }
        }
        // Where the bar would go: a hollow outline behind it.
        if (forecast->forecast.start != task.startDate || forecast->forecast.end != task.endDate) {
          const PixelSpan to =
              barGeometry(g.rangeStart, forecast->forecast.start, forecast->forecast.end, px);
          QPen pen(s_.forecast);
          pen.setWidthF(1.5);
          // Dash lengths are in pen widths, so at 1.5 pixels this gives dashes of 6 and gaps of 3.
          pen.setDashPattern({4, 2});
          QPainterPath outline;
          // Half the pen's width is taken off each side, so the stroke stays inside the box that a
          // solid bar would fill.
          const QRectF box = rectOf(barBox(to), a.x0, y).adjusted(0.75, 0.75, -0.75, -0.75);
          outline.addRoundedRect(box, barRadius, barRadius);
          p.strokePath(outline, pen);
        }
      }
      const auto status = static_cast<std::size_t>(task.status);
      fillRounded(p, bar, barRadius, s_.statusTint[status]);
      if (task.progress > 0) {
        // The progress is a percentage of the bar's width: 35 on a bar of 80 pixels fills 28. At
        // very low values the piece is narrower than the corner radius, which `fillRounded` then
        // reduces.
        fillRounded(p, QRectF(bar.x(), bar.y(), bar.width() * task.progress / 100.0, bar.height()),
                    barRadius, s_.status[status]);
      }
      if (marks.showCritical) {
        if (const TaskPlanning* plan = model.planningOf(task.id); plan && plan->critical) {
          // This ring touches the bar. The one for a task that is behind lies a pixel further out
          // and is drawn later, so a task that is both shows the critical colour inside the
          // warning colour.
          outlineBar(p, bar, 1, s_.critical);
        }
      }
      // Behind at the peildatum: the warning colour around the bar.
      if (forecast && forecast->behind) outlineBar(p, bar, 2, s_.conflict);
      const bool selected = chart::isSelectedRowRef(marks.selection, r.ref);
      // `hoverRow` alone is not enough: the pointer may be over the row but beside its bar.
      const bool hovered = marks.hoverBar && marks.hoverRow == row;
      if (selected || hovered) {
        p.fillRect(rectOf(leftHandleBox(span), a.x0, y), s_.handle);
        p.fillRect(rectOf(rightHandleBox(span), a.x0, y), s_.handle);
      }
      break;
    }
    case RowKind::phase: {
      auto s = index.summaries.find(r.ref.id);
      // A phase can have an entry in the index without a summary; it then gets no bar, and its
      // label row shows no dates.
      if (s == index.summaries.end() || !s->second) break;
      const PixelSpan span = barGeometry(g.rangeStart, s->second->start, s->second->end, px);
      const QRectF bar = rectOf(phaseBarBox(span), a.x0, y);
      fillRounded(p, bar, phaseBarRadius, s_.phaseBar);
      if (s->second->progress > 0) {
        fillRounded(p,
                    QRectF(bar.x(), bar.y(), bar.width() * s->second->progress / 100.0, bar.height()),
                    phaseBarRadius, s_.phaseProgress);
      }
      break;
    }
    case RowKind::milestone: {
      auto m = index.milestones.find(r.ref.id);
      if (m == index.milestones.end()) break;
      const double cx = a.x0 + markerCentreX(daysBetween(g.rangeStart, m->second->date), px);
      const MilestoneForecast* forecast = model.milestoneForecastOf(m->second->id);
      if (forecast && marks.showBaseline && model.document().project.baseline) {
        // The basisplanning's date: a small grey diamond under the row's marker.
        if (const BaselineDates* base = model.document().project.baseline->find(m->second->id)) {
          // A milestone has one date, so only the start of its baseline entry is used.
          const double bx = a.x0 + markerCentreX(daysBetween(g.rangeStart, base->start), px);
          p.save();
          p.translate(bx, y + barTop + barHeight + baselineBarGap + baselineBarHeight / 2);
          p.rotate(45);
          p.fillRect(QRectF(-2.5, -2.5, 5, 5), s_.baseline);
          p.restore();
        }
      }
      p.save();
      p.translate(cx, y + markerCentreY);
      p.rotate(45);
      const double half = diamondSide / 2;
      // A white square with the coloured one a pixel smaller on each side leaves a thin white rim,
      // which sets the marker off from what lies behind it. The rotation about the centre turns
      // both into diamonds.
      p.fillRect(QRectF(-half, -half, diamondSide, diamondSide), s_.white);
      p.fillRect(QRectF(-half + 1, -half + 1, diamondSide - 2, diamondSide - 2), s_.milestone);
      if (forecast && forecast->atRisk) {
        // In gevaar: the warning colour around the marker.
        QPen pen(s_.conflict);
        pen.setWidthF(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and its path lies 2 pixels outside the marker, so one pixel stays free
        // between the marker and the warning outline.
        p.drawRect(QRectF(-half - 2, -half - 2, diamondSide + 4, diamondSide + 4));
      }
      p.restore();
      break;
    }
    case RowKind::section: break;
  }
}

namespace {

// A visible piece of a link as drawn: its ends to a quarter pixel, its kind and, for a dashed
// one, where it stands in the dashes. Links that share a piece (the trunk of a fan of successors
// through the view) draw it once.
struct PieceKey {
  // In order: x and y of the start, x and y of the end, 1 for a conflict or 0, and the position in
  // the dash pattern. The first four and the last are in quarter pixels.
  std::array<std::int64_t, 6> v;
  friend bool operator==(const PieceKey&, const PieceKey&) = default;
};
// Mixes the numbers one after the other, so their order counts. It reads nothing but `v`, so equal
// keys give equal hashes; the multiplication is unsigned and may wrap.
struct PieceHash {
  std::size_t operator()(const PieceKey& k) const {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::int64_t x : k.v) h = (h ^ static_cast<std::uint64_t>(x)) * 1099511628211ULL;
    return static_cast<std::size_t>(h);
  }
};

}  // namespace

// Draws the links near the visible rows in document order, each line followed by its arrowhead. A
// link inside the view is stroked whole; one that leaves it is cut into visible pieces, and a
// piece already drawn in this paint is skipped.
void ChartPainter::paintLinks(QPainter& p, const ChartModel& model, const Viewport& v,
                              const BodyArea& a, std::size_t drivingLink) const {
  if (a.firstRow >= a.lastRow) return;
  QPen pen(s_.dep);
  pen.setWidthF(1.25);
  // A link that starts its successor too early: warning colour, a little wider, dashed.
  QPen conflictPen(s_.conflict);
  conflictPen.setWidthF(1.75);
  conflictPen.setDashPattern({4, 2});
  // The pattern is 4 + 2 = 6 pen widths long, at 1.75 pixels 10.5 pixels in all.
  const double dashPeriod = 6 * conflictPen.widthF();
  QPen drivingPen(s_.accent);
  drivingPen.setWidthF(2.5);
  // Worked out for the normal pen: 7 widths of 1.25 are 8.75 pixels, a tenth of which is 0.875.
  // The wider pens keep the same arrowhead.
  const double arrow = 0.875;  // one unit of the 10-unit arrowhead box at 7 line widths
  // What can be seen, with room for the pen and the arrowhead. A link that leaves it is drawn
  // only where it crosses it: stroking a dashed line thousands of rows long costs the
  // rasterizer every dash, seen or not.
  constexpr double margin = 12;
  const ClipRect clip{a.left - margin, a.shownTop - margin, a.left + a.rowWidth + margin,
                      a.shownTop + a.shownHeight + margin};
  std::unordered_set<PieceKey, PieceHash> drawn;
  // Rounding lets nearly equal positions share a key: 10.13 and 10.20 both become 41.
  const auto quarter = [](double x) { return static_cast<std::int64_t>(std::llround(x * 4)); };
  for (std::size_t k : model.linksNear(a.firstRow, a.lastRow)) {
    const ChartLink& link = model.links()[k];
    const bool conflict = model.linkEarly(link) > 0;
    // The driving link is named by its place in the document's links, which is what `dependency`
    // holds; `k` counts the model's drawable links and may differ from it.
    const bool driving = link.dependency == drivingLink;
    const auto points = model.linkLine(v, link);
    // The driving link is always stroked whole, even when it leaves the view. Lines drawn here are
    // not entered in `drawn`. Where a link is both, the conflict pen wins over the driving one.
    if (lineInside(points, clip) || driving) {
      QPainterPath path(QPointF(points[0].x, points[0].y));
      for (std::size_t n = 1; n < points.size(); ++n) path.lineTo(points[n].x, points[n].y);
      p.strokePath(path, conflict ? conflictPen : driving ? drivingPen : pen);
    } else {
      for (const LinePiece& piece : clipLine(points, clip)) {
        if (piece.from == piece.to) continue;
        // A cut dashed line must go on with the pattern as if drawn from its start, or the dashes
        // would crawl during scrolling. With 100 pixels before the piece, the remainder over 10.5
        // is 5.5.
        const double phase = conflict ? std::fmod(piece.before, dashPeriod) : 0;
        const PieceKey key{{quarter(piece.from.x), quarter(piece.from.y), quarter(piece.to.x),
                            quarter(piece.to.y), conflict ? 1 : 0, quarter(phase)}};
        // Smoothed edges grow darker each time they are drawn over, so skipping a repeated piece
        // keeps shared trunks even as well as cheap.
        if (!drawn.insert(key).second) continue;
        if (conflict) {
          QPen dashed = conflictPen;
          // The pen wants its offset in pen widths: 5.5 pixels at 1.75 are about 3.14, so the
          // piece opens with the last part of a 4-wide dash.
          dashed.setDashOffset(phase / conflictPen.widthF());
          p.setPen(dashed);
        } else {
          p.setPen(pen);
        }
        p.drawLine(QLineF(piece.from.x, piece.from.y, piece.to.x, piece.to.y));
      }
    }
    const double x2 = points.back().x;
    const double y2 = points.back().y;
    // The line's pieces may be visible while its end is not; without an end in view there is no
    // arrowhead.
    if (x2 < clip.left || x2 > clip.right || y2 < clip.top || y2 > clip.bottom) continue;
    QPainterPath head;
    // The head points right. Its tip lies 0.875 past the link's end, its back 7.875 before it, and
    // it reaches 4.375 above and below.
    head.moveTo(x2 - 9 * arrow, y2 - 5 * arrow);
    head.lineTo(x2 + arrow, y2);
    head.lineTo(x2 - 9 * arrow, y2 + 5 * arrow);
    head.closeSubpath();
    p.fillPath(head, conflict ? s_.conflict : driving ? s_.accent : s_.dep);
  }
}

// Draws the label column beneath the header, one visible row at a time. It finds the visible rows
// for itself with the same `visibleRows` as the body, so the two halves of a row line up.
void ChartPainter::paintLabels(QPainter& p, const ChartModel& model, const Viewport& v,
                               const ChartMarks& marks) const {
  const ChartGeometry& g = model.geometry();
  const DocumentIndex& index = model.index();
  const double top = headerHeight;
  const double lw = v.labelWidth;
  const LabelColumns cols = labelColumns(lw);
  p.save();
  p.setClipRect(QRectF(0, top, lw, v.height - top));
  p.fillRect(QRectF(0, top, lw, v.height - top), s_.white);
  const auto& rows = g.rows;
  const auto [firstRow, lastRow] = visibleRows(v, rows);
  for (std::size_t i = firstRow; i < lastRow; ++i) {
    const LaidOutRow& r = rows[i];
    const double y = v.yOfContent(r.top);
    const double h = r.height;
    const bool selected = chart::isSelectedRowRef(marks.selection, r.ref);
    // Later tests override earlier ones: the row's kind, then the pointer, then the selection.
    // Phase and section rows do not react to the pointer, but a selected phase does change colour.
    QColor background = s_.white;
    if (r.ref.kind == RowKind::phase) background = s_.phaseRow;
    if (r.ref.kind == RowKind::section) background = s_.sectionRow;
    if (marks.hoverRow == i && r.ref.kind != RowKind::phase && r.ref.kind != RowKind::section) {
      background = s_.hoverRow;
    }
    if (selected) background = s_.selectedRow;
    p.fillRect(QRectF(0, y, lw, h), background);
    if (selected) p.fillRect(QRectF(0, y, 3, h), s_.accent);
    p.fillRect(QRectF(0, y + h - 1, lw, 1), s_.grid);
    // The height is one pixel less than the row's, which keeps texts centred above the bottom
    // border.
    const auto cell = [&](double x, double w, const std::string& text) {
      cellText(p, qs(text), QRectF(x, y, w, h - 1), s_.cell12, s_.cell);
    };
    switch (r.ref.kind) {
      case RowKind::section:
        cellText(p, qs(msg(Msg::milestones)), QRectF(12, y, lw - 24, h - 1), s_.section11, s_.muted);
        break;
      case RowKind::phase: {
        auto ph = index.phases.find(r.ref.id);
        // Leaving the switch here keeps the background and border already drawn, only without
        // texts.
        if (ph == index.phases.end()) break;
        p.setFont(s_.chevron13);
        p.setPen(s_.muted);
        p.drawText(rectOf(chevronBox(cols, h), 0, y), Qt::AlignCenter,
                   ph->second->collapsed ? QStringLiteral("▸") : QStringLiteral("▾"));
        cellText(p, qs(ph->second->name),
                 QRectF(cols.nameX + phaseNameLeft, y, cols.nameW - phaseNameLeft, h - 1),
                 s_.phase12, s_.cell, Qt::ElideMiddle);
        auto s = index.summaries.find(r.ref.id);
        if (s != index.summaries.end() && s->second) {
          cell(cols.startX, dateWidth, formatDayMonth(s->second->start));
          cell(cols.endX, dateWidth, formatDayMonth(s->second->end));
          cell(cols.durX, durationWidth,
               model.calendar().durationLabel(s->second->start, s->second->end));
          cell(cols.progressX, progressWidth, std::to_string(s->second->progress) + "%");
        }
        break;
      }
      case RowKind::task: {
        auto t = index.tasks.find(r.ref.id);
        if (t == index.tasks.end()) break;
        const Task& task = *t->second;
        const Box dot = priorityDotBox(cols, h);
        // Smoothing is needed for the round dot alone and is switched off again before the next
        // row's fills. `cellText` sets its own pen, so the missing pen does not carry over to the
        // texts.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(s_.priority[static_cast<std::size_t>(task.priority)]);
        p.drawEllipse(rectOf(dot, 0, y));
        p.setRenderHint(QPainter::Antialiasing, false);
        const double nameX = dot.right() + 6;
        cellText(p, task.name.empty() ? qs(msg(Msg::unnamedTask)) : qs(task.name),
                 QRectF(nameX, y, cols.nameX + cols.nameW - nameX, h - 1), s_.name13, s_.text,
                 Qt::ElideMiddle);
        cell(cols.statusX, statusWidth, std::string(statusLabel(task.status)));
        cell(cols.startX, dateWidth, formatDayMonth(task.startDate));
        cell(cols.endX, dateWidth, formatDayMonth(task.endDate));
        cell(cols.durX, durationWidth,
             model.calendar().durationLabel(task.startDate, task.endDate));
        cell(cols.progressX, progressWidth, std::to_string(task.progress) + "%");
        // A negative position means that the column is not shown at this label width. The cell
        // also stays empty for a task without a forecast or without a variance.
        if (cols.varianceX >= 0) {
          if (const TaskForecast* f = model.forecastOf(task.id); f && f->endVariance) {
            cell(cols.varianceX, varianceWidth, varianceText(*f->endVariance));
          }
        }
        break;
      }
      case RowKind::milestone: {
        auto m = index.milestones.find(r.ref.id);
        if (m == index.milestones.end()) break;
        cellText(p, QStringLiteral("◆"), QRectF(cols.nameX + taskIndent, y, 14, h - 1), s_.marker12,
                     s_.milestone);
        const double nameX = cols.nameX + taskIndent + 18;
        cellText(p, qs(m->second->name), QRectF(nameX, y, cols.nameX + cols.nameW - nameX, h - 1),
                 s_.name13, s_.text, Qt::ElideMiddle);
        cell(cols.statusX, statusWidth, std::string(msg(Msg::milestone)));
        // A milestone fills only the start column; end, duration and progress stay empty.
        cell(cols.startX, dateWidth, formatDayMonth(m->second->date));
        if (cols.varianceX >= 0) {
          if (const MilestoneForecast* f = model.milestoneForecastOf(m->second->id);
              f && f->variance) {
            cell(cols.varianceX, varianceWidth, varianceText(*f->variance));
          }
        }
        break;
      }
    }
  }
  // The rows' backgrounds run over the full width, so the column's border has to come after them.
  p.fillRect(QRectF(lw - 1, top, 1, v.height - top), s_.border);
  p.restore();
}

// Writes the week numbers in the top band where they find room between the labels in `taken`,
// given as left and right edges in window pixels.
void ChartPainter::paintWeekNumbers(QPainter& p, const std::vector<ScaleCell>& weeks,
                                    const Viewport& v,
                                    const std::vector<std::pair<double, double>>& taken) const {
  const double lw = v.labelWidth;
  // The cells stand in order of x, so a binary search finds the first whose right edge lies past
  // the scroll offset. With weeks 140 wide and an offset of 150, the first ends at 140 and is
  // passed over, and the second is taken.
  auto it = std::upper_bound(weeks.begin(), weeks.end(), v.hOffset,
                             [](double value, const ScaleCell& c) { return value < c.x + c.width; });
  p.setFont(s_.bottom11);
  p.setPen(s_.muted);
  for (; it != weeks.end(); ++it) {
    const double x = lw + it->x - v.hOffset;
    if (x > v.width) break;
    const QString label = qs(it->label);
    const double textW = bottomMetrics_->horizontalAdvance(label);
    const auto left =
        weekLabelLeft(x, it->width, textW, lw, std::min(v.width, v.timelineEnd()), taken);
    // No value means that this week's number does not fit; the following weeks are still tried.
    if (!left) continue;
    p.drawText(QRectF(*left, 0, textW + 1, bandHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
  }
}

// Draws the timeline's two bands and its date marks inside a clip, then lifts the clip to draw the
// label column's headings and the borders.
void ChartPainter::paintHeader(QPainter& p, const ChartModel& model, const Viewport& v) const {
  const double lw = v.labelWidth;
  const double width = v.width;
  p.save();
  // The header covers the label column and the timeline; beyond the timeline's end it is white
  // like the rest of the chart.
  const double timeEnd = std::min(width, v.timelineEnd());
  // The header is never narrower than the label column, even when the timeline has ended to the
  // left of the column's edge.
  const double headWidth = std::max(lw, timeEnd);
  p.fillRect(QRectF(0, 0, headWidth, headerHeight), s_.headerBand);
  p.setClipRect(QRectF(lw, 0, std::max(0.0, timeEnd - lw), headerHeight));
  p.fillRect(QRectF(lw, bandHeight, width - lw, 1), s_.grid);
  // Where the top band's labels stand, so that the week numbers keep clear of them.
  std::vector<std::pair<double, double>> topLabels;
  const auto drawBand = [&](const std::vector<ScaleCell>& cells, double y, bool topBand) {
    // First cell that reaches into view.
    auto it = std::upper_bound(cells.begin(), cells.end(), v.hOffset,
                               [](double value, const ScaleCell& c) { return value < c.x + c.width; });
    for (; it != cells.end(); ++it) {
      const double x = lw + it->x - v.hOffset;
      if (x > width) break;
      // The lower band's cells start a pixel lower, so their shading leaves the line between the
      // bands visible.
      const QRectF box(x, y + (topBand ? 0 : 1), it->width, bandHeight - (topBand ? 0 : 1));
      if (it->weekend) {
        p.fillRect(box, s_.weekend);
      } else if (!topBand && it->width <= v.dayWidth + 0.5 &&
                 !model.calendar().isWorkingDay(it->iso)) {
        p.fillRect(box, s_.dayOff);  // a day's own cell (the day and week zooms)
      }
      p.fillRect(QRectF(x, y, 1, bandHeight), it->weekStart ? s_.monthLine : s_.grid);
      const QString label = qs(it->label);
      const QFont& font = topBand ? s_.top12 : (it->today ? s_.today11 : s_.bottom11);
      p.setFont(font);
      p.setPen(topBand ? s_.heading : (it->today ? s_.today : s_.muted));
      // The metrics must be chosen by the same conditions as the font above, or the label's place
      // and the test for fitting would be wrong.
      const double textW = (topBand ? topMetrics_ : (it->today ? todayMetrics_ : bottomMetrics_))
                               ->horizontalAdvance(label);
      double textX = x + 4;
      if (topBand) {
        // The label stays at the visible left edge while its cell scrolls out, never past the
        // cell's end (with 8 pixels to spare).
        textX = std::max(x + 4, lw + 4);
        // With the column ending at 400, a cell 200 wide and a label of 60: a cell at 300 holds
        // its label at 404, as the limit is 432. Scrolled to 250, the limit is 382, so the label
        // now slides out with its cell.
        textX = std::min(textX, std::max(x + 4, x + it->width - 8 - textW));
      }
      // The text is cut at the cell's edge (inner space on the left only): a clip only where
      // it does not fit.
      if (topBand) topLabels.emplace_back(textX, textX + textW);
      const bool fits = textX + textW <= x + it->width && x >= lw && x + it->width <= timeEnd;
      if (!fits) {
        p.save();
        // Setting a clip replaces the one in force, so the timeline's bounds are worked into the
        // rectangle here; the restore below brings the wider clip back.
        p.setClipRect(box.intersected(QRectF(lw, 0, timeEnd - lw, headerHeight)));
      }
      // The extra 64 pixels keep this rectangle from cutting the text, which is left to the clip
      // at the cell's edge.
      p.drawText(QRectF(textX, box.y(), std::max(0.0, it->width - 4) + 64, box.height()),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
      if (!fits) p.restore();
    }
  };
  drawBand(model.scale().top, 0, true);
  drawBand(model.scale().bottom, bandHeight, false);
  // This must follow the top band, which fills `topLabels`; otherwise the numbers would be written
  // over its labels.
  paintWeekNumbers(p, model.scale().weeks, v, topLabels);
  if (const auto& marks = model.termMarks()) paintTermHeader(p, model, v, *marks);
  if (model.forecast()) paintStatusDateHeader(p, model, v);
  // Drawn after the deadline and peildatum flags, so today's line and its small triangle, pointing
  // down, stay on top of them.
  if (model.todayColumn()) {
    const double x = v.xOfDay(*model.todayColumn());
    p.fillRect(QRectF(x, 0, 2, headerHeight), s_.todayLine);
    const Box flag = todayFlagBox(x);
    QPainterPath path;
    path.moveTo(flag.x, 0);
    path.lineTo(flag.right(), 0);
    path.lineTo(flag.x + flag.w / 2, flag.h);
    path.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(path, s_.today);
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  // The headings of the label column lie outside the timeline's clip and would not appear while it
  // is in force.
  p.setClipping(false);
  // Label header.
  const LabelColumns cols = labelColumns(lw);
  p.fillRect(QRectF(0, 0, lw, headerHeight), s_.headerBand);
  // One pixel is left for the border along the header's bottom.
  const double h = headerHeight - 1;
  cellText(p, qs(msg(Msg::task)), QRectF(cols.nameX, 0, cols.nameW, h), s_.head11, s_.muted);
  cellText(p, qs(msg(Msg::status)), QRectF(cols.statusX, 0, statusWidth, h), s_.head11, s_.muted);
  cellText(p, qs(msg(Msg::start)), QRectF(cols.startX, 0, dateWidth, h), s_.head11, s_.muted);
  cellText(p, qs(msg(Msg::end)), QRectF(cols.endX, 0, dateWidth, h), s_.head11, s_.muted);
  cellText(p, qs(msg(Msg::duration)), QRectF(cols.durX, 0, durationWidth, h), s_.head11, s_.muted);
  cellText(p, QStringLiteral("%"), QRectF(cols.progressX, 0, progressWidth, h), s_.head11, s_.muted);
  if (cols.varianceX >= 0) {
    cellText(p, qs(msg(Msg::varianceColumn)), QRectF(cols.varianceX, 0, varianceWidth, h),
             s_.head11, s_.muted);
  }
  p.fillRect(QRectF(lw - 1, 0, 1, headerHeight), s_.border);
  p.fillRect(QRectF(0, headerHeight - 1, headWidth, 1), s_.border);
  p.restore();
}

// Draws nothing unless the chart has the focus. The outline spans the label column and the
// timeline together.
void ChartPainter::paintFocus(QPainter& p, const ChartModel& model, const Viewport& v,
                              const ChartMarks& marks) const {
  if (!marks.focused) return;
  // The keyboard focus: an outline around the selected row, or around the chart's body. It ends
  // where the timeline ends, and the body's outline lies on the header's lower edge, so that it
  // covers nothing of the first row.
  const double right = std::min(v.width, v.timelineEnd());
  QRectF box(1, headerHeight - 1, right - 2, v.height - headerHeight);
  if (marks.selection) {
    // A selected item may have no row, and then the outline stays around the whole body.
    if (auto row = model.rowOf(rowKindOf(marks.selection->kind), marks.selection->id)) {
      const LaidOutRow& r = model.geometry().rows[*row];
      // The pen is 2 wide, so insetting by 1 keeps the stroke inside the row: for a top of 100 and
      // a height of 32 it covers 100 to 132.
      box = QRectF(1, v.yOfContent(r.top) + 1, right - 2, r.height - 2);
    }
  }
  p.save();
  // The clip begins 2 pixels above the header's lower edge, just enough for the body outline's top
  // stroke, and keeps the outline of a row scrolled under the header from being drawn over it.
  p.setClipRect(QRectF(0, headerHeight - 2, right, v.height - headerHeight + 2));
  QPen pen(s_.accent);
  pen.setWidth(2);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(box);
  p.restore();
}

}  // namespace bw
