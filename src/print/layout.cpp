/*
 * Works out how a plan is divided over printed pages. The days are cut into slices, one per page
 * column, and the rows into bands, one per page row, so that the page count is slices times bands.
 * layoutCore does this arithmetic alone, which lets the choice of orientation and the paper
 * recommendation compare several layouts cheaply. buildLayout then stores the rows, bands and
 * slices of the chosen one in a PageList, which makes a page when it is indexed.
 */
#include "print/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "document/file_format.h"
#include "document/messages.h"

namespace bw {
namespace {

// What a layout yields before its pages are built; enough to score and compare layouts.
struct LayoutCore {
  double paperWidth = 0;
  double paperHeight = 0;
  double margin = 0;
  double labelWidth = 0;
  double chartWidth = 0;
  double rowHeight = 0;
  std::vector<TimeSlice> slices;
  std::vector<int> bands;  // rows per band
  double smallestDayWidth = printdim::actualDayWidth;
  // A plan without rows has one band of zero rows, so it still counts a page for each slice.
  int pageCount() const { return static_cast<int>(slices.size() * bands.size()); }
};

// The custom scale is a percentage, so 50 gives a factor of 0.5. In the other fit modes a stored
// custom scale has no effect.
double customFactor(const PrintSettings& s) {
  return s.fitMode == FitMode::custom ? boundedPrintScale(s.customScale) / 100 : 1.0;
}

LayoutCore layoutCore(const TimelineRange& range, std::span<const RowRef> rows,
                      const PrintSettings& settings, PageOrientation orientation) {
  LayoutCore c;
  const PaperDimensions paper = paperDimensions(settings.paperSize, orientation);
  c.paperWidth = paper.width;
  c.paperHeight = paper.height;
  c.margin = marginWidth(settings.margins);
  const int n = static_cast<int>(rows.size());
  // The lower limits here and below keep the sizes positive when the margins and fixed parts would
  // take the whole sheet, since later steps divide by them.
  const double printableWidth = std::max(20.0, paper.width - 2 * c.margin);
  const double printableHeight = std::max(20.0, paper.height - 2 * c.margin);
  c.labelWidth = labelWidthFor(printableWidth);
  c.chartWidth = std::max(printdim::minChartWidth, printableWidth - c.labelWidth);
  const double body =
      std::max(printdim::minRowHeight, printableHeight - printdim::headerHeight -
                                           printdim::scaleHeight - printdim::footerHeight);
  c.slices = sliceTimeline(range.dayCount, c.chartWidth, settings);

  const RowMetrics metrics = rowMetrics(body, n, settings);
  double g = metrics.height;
  // Row height and bands depend on each other, so they are settled in turns: split by the first
  // height, fit the height to the fullest band, split again, and fit once more.
  c.bands = n == 0 ? std::vector<int>{0} : splitRowBands(rows, metrics.perPage);
  const auto largest = [&] {
    // At least 1, because the single band of an empty plan holds 0 rows and the result is a
    // divisor.
    return std::max(1, *std::max_element(c.bands.begin(), c.bands.end()));
  };
  int h = largest();
  // The fullest band sets the height for all bands, so rows are equally high on every page. With a
  // body of 150 and at most 20 rows in a band, a row gets 7.5 unless the maximum is lower.
  if (settings.fullPage) g = std::min(printdim::maxRowHeight, body / h);
  if (g * h > body) g = body / h;
  if (n > 0 && settings.fitMode != FitMode::actual && settings.fitMode != FitMode::custom) {
    // The new height may hold another number of rows, so the bands are made again. The 0.001 keeps
    // a rounding error in body / g from costing a row. Actual and custom keep the bands that
    // follow from their own scale.
    c.bands = splitRowBands(rows, std::max(1, static_cast<int>(std::floor((body + 0.001) / g))));
  }
  h = largest();
  // The second split may have made a band fuller, and its rows must still fit the body.
  if (g * h > body) g = body / h;
  c.rowHeight = g;
  c.smallestDayWidth = c.slices.empty() ? printdim::actualDayWidth : c.slices[0].dayWidth;
  // Slices can differ in day width, and the narrowest one decides readability and the reported
  // scale.
  for (const TimeSlice& s : c.slices) c.smallestDayWidth = std::min(c.smallestDayWidth, s.dayWidth);
  return c;
}

bool readableCore(const LayoutCore& c, int rowCount) {
  return rowCount == 0 ||
         (isReadableDayWidth(c.smallestDayWidth) && c.rowHeight >= printdim::readableRowHeight);
}

// Lower is better. Five points a page and 50 for each unreadable direction make one unreadable
// direction weigh as much as ten pages. Two readable landscape pages score 10; one readable
// portrait page of 60 days scores 5 + 14 = 19, so landscape wins.
int orientationPenalty(const LayoutCore& c, PageOrientation orientation, int dayCount) {
  int points = 5 * c.pageCount();
  if (!isReadableDayWidth(c.smallestDayWidth)) points += 50;
  if (c.rowHeight < printdim::readableRowHeight) points += 50;
  if (orientation == PageOrientation::portrait && dayCount > 50) points += 14;
  return points;
}

int monthSpanOfRange(const TimelineRange& range) {
  // 30.44 days is the average month. A range of 10 days rounds to 0 and is raised to 1.
  return std::max(1, static_cast<int>(roundHalfUp(range.dayCount / 30.44)));
}

PrintLayout buildLayout(const TimelineRange& range, std::span<const RowRef> rows,
                        const LayoutCore& c, PageOrientation orientation) {
  PrintLayout layout;
  layout.orientation = orientation;
  layout.paperWidth = c.paperWidth;
  layout.paperHeight = c.paperHeight;
  // The pages are made when they are asked for, from the bands and slices.
  auto data = std::make_shared<PageList::Data>();
  // Holds what is the same on all pages; PageList's operator[] copies it and fills in the rest.
  PrintPage& p = data->common;
  p.pageCount = c.pageCount();
  p.paperWidth = c.paperWidth;
  p.paperHeight = c.paperHeight;
  p.margin = c.margin;
  p.labelWidth = c.labelWidth;
  p.chartLeft = c.margin + c.labelWidth;
  p.chartWidth = c.chartWidth;
  p.rowHeight = c.rowHeight;
  p.rangeStart = range.start;
  // The rows are copied because the span points into a vector local to the caller, while the pages
  // are made after that caller has returned.
  data->rows.assign(rows.begin(), rows.end());
  data->bandStart.reserve(c.bands.size() + 1);
  std::size_t rowStart = 0;
  // Stores where each band starts, plus the end of the last: bands of 12 and 8 rows give 0, 12,
  // 20. Band b then runs from entry b up to entry b + 1.
  for (int band : c.bands) {
    data->bandStart.push_back(rowStart);
    rowStart += static_cast<std::size_t>(band);
  }
  data->bandStart.push_back(rowStart);
  data->slices = c.slices;
  // The data is handed over here, so everything the pages need must be filled in above.
  layout.pages = PageList(std::move(data));
  const int n = static_cast<int>(rows.size());
  layout.readable = readableCore(c, n);
  if (!layout.readable) layout.warning = std::string(msg(Msg::unreadableLayout));
  layout.dayCount = range.dayCount;
  layout.rowCount = n;
  layout.monthSpan = monthSpanOfRange(range);
  layout.scalePercent =
      static_cast<int>(roundHalfUp(c.smallestDayWidth / printdim::actualDayWidth * 100));
  layout.columns = static_cast<int>(c.slices.size());
  layout.rowBands = static_cast<int>(c.bands.size());
  return layout;
}

// Tries the paper sizes in list order with fixed landscape settings, not the user's, and takes the
// first that shows all days side by side at a comfortable width in at most two bands. If none
// does, the answer is A1.
PaperRecommendation recommend(const TimelineRange& range, std::span<const RowRef> rows) {
  const int months = monthSpanOfRange(range);
  PrintSettings trial = defaultPrintSettings();
  trial.orientation = PageOrientation::landscape;
  trial.fitMode = FitMode::automatic;
  trial.multiPage = MultiPageMode::automatic;
  trial.fullPage = true;
  trial.margins = MarginSize::normal;
  for (PaperSize size : paperSizeList) {
    trial.paperSize = size;
    const LayoutCore c = layoutCore(range, rows, trial, PageOrientation::landscape);
    if (c.smallestDayWidth >= printdim::singleSliceDayWidth && c.slices.size() == 1 &&
        c.bands.size() <= 2) {
      return {size, PageOrientation::landscape,
              paperReason(c.pageCount() == 1 ? PaperReason::onePage : PaperReason::readable,
                          months)};
    }
  }
  return {PaperSize::A1, PageOrientation::landscape, paperReason(PaperReason::largest, months)};
}

}  // namespace

std::string_view toText(HeaderMode mode) {
  switch (mode) {
    case HeaderMode::days: return "days";
    case HeaderMode::weeks: return "weeks";
    case HeaderMode::months: return "months";
    case HeaderMode::quarters: return "quarters";
  }
  return "days";
}

HeaderMode headerModeFor(double w) {
  if (w >= 3.4) return HeaderMode::days;
  if (w >= 1.5) return HeaderMode::weeks;
  if (w >= 0.7) return HeaderMode::months;
  return HeaderMode::quarters;
}

// The limits for days, weeks and months are no higher than those by which headerModeFor picks
// these modes, so the answer turns on the quarters: a day narrower than 0.28 is unreadable. A
// change in one function needs a look at the other.
bool isReadableDayWidth(double w) {
  switch (headerModeFor(w)) {
    case HeaderMode::days: return w >= 3.2;
    case HeaderMode::weeks: return w >= 1.45;
    case HeaderMode::months: return w >= 0.7;
    case HeaderMode::quarters: return w >= 0.28;
  }
  return false;
}


double labelWidthFor(double p) {
  // The label column takes 28% of the width, held between 46 and 88: a width of 400 would give 112
  // and gets 88.
  const double t = std::min(88.0, std::max(46.0, 0.28 * p));
  // On narrow paper the labels give way so that the chart keeps its minimum width, but they do not
  // go below 28.
  return std::min(t, std::max(28.0, p - printdim::minChartWidth));
}

std::vector<TimeSlice> splitEvenly(int n, int k, double chartWidth, bool fullPage) {
  // No more slices than days, so that with n of at least 1 no slice is empty and the division by
  // count holds.
  k = std::clamp(k, 1, std::max(1, n));
  const int base = n / k;
  int extra = n % k;
  std::vector<TimeSlice> slices;
  slices.reserve(static_cast<std::size_t>(k));
  int offset = 0;
  for (int i = 0; i < k; ++i) {
    // The first slices take the remainder, one day each: 10 days in 3 slices give 4, 3 and 3,
    // starting at 0, 4 and 7.
    const int count = base + (extra > 0 ? 1 : 0);
    if (extra > 0) --extra;
    double w = chartWidth / count;
    // A slice with fewer days gets wider days to fill the chart. Without fullPage the width is
    // capped, and the slice may leave part of the chart blank.
    if (!fullPage) w = std::min(w, printdim::autoSliceDayWidth);
    slices.push_back({offset, count, w});
    offset += count;
  }
  return slices;
}

std::vector<TimeSlice> sliceByDayWidth(int n, double target, double chartWidth, bool fullPage) {
  const double w = std::min(chartWidth, std::max(0.2, target));
  // Since w is at most the chart width, at least one day fits. A chart of 200 with days of 3 holds
  // 66, so 140 days give slices of 66, 66 and 8.
  const int perSlice = std::max(1, static_cast<int>(std::floor((chartWidth + 0.001) / w)));
  std::vector<TimeSlice> slices;
  slices.reserve(static_cast<std::size_t>(n / perSlice + 1));
  for (int offset = 0; offset < n; offset += perSlice) {
    const int count = std::min(perSlice, n - offset);
    // With fullPage each slice is stretched to the chart, a short last one included: 8 days on a
    // width of 200 become 25 wide. Otherwise all slices share one scale.
    slices.push_back({offset, count, fullPage ? chartWidth / count : w});
  }
  return slices;
}

std::vector<TimeSlice> sliceTimeline(int days, double chartWidth, const PrintSettings& s) {
  const int n = std::max(1, days);
  // The order of these tests is the precedence. One page wide wins over everything, however narrow
  // the days become; a manual page count wins over the actual and custom scales; the automatic
  // choice comes last.
  if (s.multiPage == MultiPageMode::off || s.fitMode == FitMode::width) {
    return {TimeSlice{0, n, chartWidth / n}};
  }
  if (s.multiPage == MultiPageMode::manual) {
    return splitEvenly(n, std::clamp(s.horizontalPages, 1, n), chartWidth, s.fullPage);
  }
  const double factor = customFactor(s);
  if (s.fitMode == FitMode::actual || s.fitMode == FitMode::custom) {
    return sliceByDayWidth(n, std::min(chartWidth, printdim::actualDayWidth * factor), chartWidth,
                           s.fullPage);
  }
  // The automatic choice keeps all days on one page while they are wide enough, and only then cuts
  // the range.
  if (chartWidth / n >= printdim::singleSliceDayWidth) return {TimeSlice{0, n, chartWidth / n}};
  return sliceByDayWidth(n, std::min(chartWidth, printdim::autoSliceDayWidth), chartWidth,
                         s.fullPage);
}

RowMetrics rowMetrics(double body, int n, const PrintSettings& s) {
  if (n == 0) return {printdim::defaultRowHeight, 1};
  const auto perPage = [&](double h) { return std::max(1, static_cast<int>(std::floor(body / h))); };
  if (s.fitMode == FitMode::actual || s.fitMode == FitMode::custom) {
    // Limited by the body as well, so that even at a large custom scale one row fits on a page.
    const double h =
        std::min({body, printdim::maxRowHeight, printdim::actualRowHeight * customFactor(s)});
    return {h, perPage(h)};
  }
  if (s.fitMode == FitMode::width) {
    const double h = std::min(printdim::defaultRowHeight, body);
    return {h, perPage(h)};
  }
  // All rows go in one band if each can have the minimum height. Without fullPage they grow no
  // further than the default height, so a short list leaves room below it.
  if (body / n >= printdim::minRowHeight) {
    const double h = s.fullPage ? std::min(printdim::maxRowHeight, body / n)
                                : std::min(printdim::defaultRowHeight, body / n);
    return {h, n};
  }
  // Too many rows for one page: they get the default height and run on over several bands.
  const double h = std::min(printdim::defaultRowHeight, body);
  return {h, perPage(h)};
}

std::vector<int> splitRowBands(std::span<const RowRef> rows, int perPage) {
  const std::size_t n = static_cast<std::size_t>(std::max(1, perPage));
  std::vector<int> bands;
  if (rows.empty()) return {0};
  bands.reserve(rows.size() / n + 1);
  std::size_t i = 0;
  while (i < rows.size()) {
    std::size_t c = std::min(n, rows.size() - i);
    const RowKind last = rows[i + c - 1].kind;
    // A phase or section row at the foot of a band moves to the next one, to stay with the row
    // that follows it. With three a page, phase, task, phase, task splits into 2 and 2. The test c
    // > 1 keeps a band from becoming empty, which would stop the loop from advancing.
    if (c > 1 && i + c < rows.size() && (last == RowKind::phase || last == RowKind::section)) --c;
    bands.push_back(static_cast<int>(c));
    i += c;
  }
  return bands;
}

std::size_t PageList::size() const {
  // bandStart has one entry more than there are bands. A list without data has no pages.
  return data_ ? (data_->bandStart.size() - 1) * data_->slices.size() : 0;
}

PrintPage PageList::operator[](std::size_t index) const {
  const Data& d = *data_;
  const std::size_t columns = d.slices.size();
  // Pages run through all columns of a band before the next band. With three columns, index 4 is
  // band 1, column 1, and carries number 5. The index is not checked here; at() does that.
  const std::size_t b = index / columns;
  const std::size_t s = index % columns;
  const TimeSlice& slice = d.slices[s];
  PrintPage p = d.common;
  p.number = static_cast<int>(index) + 1;
  p.dayWidth = slice.dayWidth;
  p.dayStart = slice.start;
  p.dayCount = slice.count;
  p.rows.assign(d.rows.begin() + static_cast<std::ptrdiff_t>(d.bandStart[b]),
                d.rows.begin() + static_cast<std::ptrdiff_t>(d.bandStart[b + 1]));
  p.headerMode = headerModeFor(slice.dayWidth);
  p.showLogo = index == 0;
  p.sliceStart = addDays(p.rangeStart, slice.start);
  // The end date is included, hence the -1: a slice that starts at day 10 and counts 7 ends on day
  // 16.
  p.sliceEnd = addDays(p.rangeStart, slice.start + slice.count - 1);
  p.column = static_cast<int>(s);
  p.band = static_cast<int>(b);
  return p;
}

PrintPage PageList::at(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("no such page");
  return (*this)[index];
}

double smallestDayWidth(const std::vector<PrintPage>& pages) {
  if (pages.empty()) return printdim::actualDayWidth;
  double w = std::numeric_limits<double>::infinity();
  for (const PrintPage& p : pages) w = std::min(w, p.dayWidth);
  return w;
}

PrintLayout layoutPrint(const ProjectFile& file, const PrintSettings& settings,
                        PageOrientation orientation) {
  // Automatic is not resolved here by comparing layouts, as buildPrintPlan does; it simply becomes
  // landscape.
  if (orientation != PageOrientation::portrait) orientation = PageOrientation::landscape;
  const TimelineRange range = computeTimelineRange(file);
  const std::vector<RowRef> rows = buildRowList(file);
  return buildLayout(range, rows, layoutCore(range, rows, settings, orientation), orientation);
}

PrintPlan buildPrintPlan(const ProjectFile& file) { return buildPrintPlan(file, file.print); }

PrintPlan buildPrintPlan(const ProjectFile& file, const PrintSettings& settings) {
  // The range and the rows are the same for every trial layout: compute them once.
  const TimelineRange range = computeTimelineRange(file);
  const std::vector<RowRef> rows = buildRowList(file);
  PageOrientation orientation = settings.orientation;
  LayoutCore chosen;
  if (orientation == PageOrientation::automatic) {
    const LayoutCore landscape = layoutCore(range, rows, settings, PageOrientation::landscape);
    const LayoutCore portrait = layoutCore(range, rows, settings, PageOrientation::portrait);
    // On equal points landscape wins.
    const bool useLandscape =
        orientationPenalty(landscape, PageOrientation::landscape, range.dayCount) <=
        orientationPenalty(portrait, PageOrientation::portrait, range.dayCount);
    orientation = useLandscape ? PageOrientation::landscape : PageOrientation::portrait;
    chosen = useLandscape ? landscape : portrait;
  } else {
    chosen = layoutCore(range, rows, settings, orientation);
  }
  PrintPlan plan;
  static_cast<PrintLayout&>(plan) = buildLayout(range, rows, chosen, orientation);
  // The settings are kept as given, so their orientation may still be automatic, while the plan's
  // own orientation holds the one chosen.
  plan.settings = settings;
  plan.recommendation = recommend(range, rows);
  return plan;
}

}  // namespace bw
