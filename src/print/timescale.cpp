/*
 * Turns a page's slice of days into the cells of its two date rows, and cuts dates to that slice.
 * printScaleBands groups the slice's days twice, by keys that depend on the header mode, and each
 * group asks a callback for a label that suits its width. printBarSpan clips a period with
 * clipToSlice and converts what is left to millimetres. Nothing is kept between calls.
 */
#include "print/timescale.h"

#include <algorithm>
#include <cmath>

namespace bw {
namespace {

// Number of characters (code points) of UTF-8 text, and the byte length of its first n.
std::size_t prefixBytes(std::string_view text, std::size_t n, std::size_t& count) {
  count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Stops at the first byte of character n, so a cut never falls inside a character.
    if (count == n) return i;
    const auto c = static_cast<unsigned char>(text[i]);
    // The first byte tells the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
    // otherwise four. A sequence cut short at the end can carry i past the text; the loop then
    // ends and the whole size is returned.
    i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : 4;
    ++count;
  }
  return text.size();
}

}  // namespace

std::string fitLabel(std::string_view text, double width) {
  const double n = std::floor(width / 1.45);
  // Written as a negation so that a width that is not a number also gives an empty label.
  if (!(n >= 2)) return {};
  std::size_t count = 0;
  // A width of 10 mm fits floor(6.9) = 6 characters, so "Q3 2026" becomes "Q3 202". The cap of a
  // million keeps the conversion to an integer valid for a huge width.
  const std::size_t bytes = prefixBytes(text, static_cast<std::size_t>(std::min(n, 1e6)), count);
  return std::string(text.substr(0, std::min(bytes, text.size())));
}

std::string shortQuarterLabel(IsoDate date) {
  return "Q" + std::to_string(quarterOf(date)) + " " + std::to_string(date.year());
}

std::vector<ScaleBand> groupScaleBands(std::span<const IsoDate> days, double dayWidth, int level,
                                       const BandKey& key, const BandLabel& label) {
  std::vector<ScaleBand> bands;
  forEachKeyRun(days, key, [&](std::size_t i, std::size_t j) {
    ScaleBand b;
    b.x = static_cast<double>(i) * dayWidth;
    // Runs are half-open: i = 0 and j = 3 at 5 mm per day make a band of 15 mm.
    b.width = static_cast<double>(j - i) * dayWidth;
    b.level = level;
    // The label is made from the run's first day on this page, which need not be the first day of
    // its month or week.
    b.label = label(days[i], b.width);
    bands.push_back(std::move(b));
  });
  return bands;
}

std::vector<ScaleBand> printScaleBands(const PrintPage& page) {
  std::vector<IsoDate> days;
  // A negative count would become an enormous size in the cast.
  days.reserve(static_cast<std::size_t>(std::max(0, page.dayCount)));
  for (int i = 0; i < page.dayCount; ++i) days.push_back(addDays(page.sliceStart, i));
  const double w = page.dayWidth;
  std::vector<ScaleBand> top;
  std::vector<ScaleBand> bottom;
  switch (page.headerMode) {
    case HeaderMode::days:
      top = groupScaleBands(days, w, 0, monthKeyNumber, [](IsoDate d, double width) {
        return fitLabel(monthYearLabel(d), width);
      });
      // The day number differs for each day, so every day forms its own cell.
      bottom = groupScaleBands(days, w, 1, [](IsoDate d) { return d.dayNumber(); },
                               [](IsoDate d, double) { return std::to_string(d.day()); });
      break;
    case HeaderMode::weeks:
      top = groupScaleBands(days, w, 0, monthKeyNumber, [](IsoDate d, double width) {
        return fitLabel(monthYearLabel(d), width);
      });
      bottom = groupScaleBands(days, w, 1, weekKeyNumber, [](IsoDate d, double width) {
        // A week label is shown whole or not at all, since a cut week number would read as another
        // week.
        return width >= 7 ? "W" + std::to_string(isoWeekOf(d).week) : std::string();
      });
      break;
    case HeaderMode::months:
      top = groupScaleBands(days, w, 0, quarterKeyNumber, [](IsoDate d, double width) {
        return fitLabel(shortQuarterLabel(d), width);
      });
      bottom = groupScaleBands(days, w, 1, monthKeyNumber, [](IsoDate d, double width) {
        return fitLabel(width >= 16 ? capitalize(monthNames[d.month() - 1]) : monthAbbrevLabel(d),
                        width);
      });
      break;
    case HeaderMode::quarters:
      top = groupScaleBands(days, w, 0, yearKeyNumber, [](IsoDate d, double width) {
        return fitLabel(std::to_string(d.year()), width);
      });
      bottom = groupScaleBands(days, w, 1, quarterKeyNumber, [](IsoDate d, double width) {
        return fitLabel(shortQuarterLabel(d), width);
      });
      break;
  }
  top.insert(top.end(), std::make_move_iterator(bottom.begin()),
             std::make_move_iterator(bottom.end()));
  return top;
}

std::optional<DateSpan> clipToSlice(IsoDate rangeStart, int dayOffset, int dayCount, IsoDate start,
                                    IsoDate end) {
  const IsoDate first = addDays(rangeStart, dayOffset);
  // The last day is inclusive, hence the minus one: offset 28 with 28 days covers indexes 28 to
  // 55.
  const IsoDate last = addDays(rangeStart, dayOffset + dayCount - 1);
  const IsoDate s = std::max(start, first);
  const IsoDate e = std::min(end, last);
  if (e < s) return std::nullopt;
  return DateSpan{s, e};
}

std::optional<PixelSpan> printBarSpan(const PrintPage& page, IsoDate start, IsoDate end) {
  const auto c = clipToSlice(page.rangeStart, page.dayStart, page.dayCount, start, end);
  if (!c) return std::nullopt;
  const double x = daysBetween(page.sliceStart, c->start) * page.dayWidth;
  // The cut at the chart's edge comes after the minimum width and wins: a day of 0.1 mm is widened
  // to 0.4, but only 0.1 remains when it is the last day of the chart.
  const double w =
      std::min(page.chartWidth - x, std::max(0.4, inclusiveDays(c->start, c->end) * page.dayWidth));
  if (w <= 0) return std::nullopt;
  return PixelSpan{x, w};
}

}  // namespace bw
