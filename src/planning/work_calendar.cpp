/*
 * Works out which days count as work for a planning: holidays are derived from the year, bouwvak
 * weeks come from the project's settings or a built-in table, and closing ranges from the
 * settings. The WorkCalendar constructor merges the closing ranges once. The other days off are
 * worked out per year on first request and cached, without the closed days, so the two sets never
 * overlap. Counting over a range is then a matter of subtraction, and the searches for an end or
 * start date bisect on that count. The free functions at the end wrap a temporary calendar for a
 * single question.
 */
#include "planning/work_calendar.h"

#include <algorithm>

#include "document/messages.h"

namespace bw {

// For 2024: a = 10, h = 4, l = 5 and m = 0, so the last two steps divide 123 by 31, which gives
// month 3 and day 30 + 1: 31 March.
IsoDate easterSunday(int year) {
  // The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
  const int a = year % 19;
  const int b = year / 100;
  const int c = year % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return IsoDate::fromCivil(year, month, day);
}

namespace {

// The king's or queen's day of a year, if it has one.
std::optional<NamedDay> nationalDay(int year) {
  const auto name = [](Msg key) { return std::string(msg(key)); };
  if (year >= 2014) {
    IsoDate day = IsoDate::fromCivil(year, 4, 27);
    // The day is not celebrated on a Sunday: 27 April 2014 was one, so that year gives 26 April.
    if (day.weekday() == 0) day = addDays(day, -1);
    return NamedDay{day, name(Msg::kingsDay)};
  }
  if (year >= 1949) {
    IsoDate day = IsoDate::fromCivil(year, 4, 30);
    // The direction of the move depends on the year: from 1980 a Sunday goes back to Saturday,
    // before that on to Monday.
    if (day.weekday() == 0) day = addDays(day, year >= 1980 ? -1 : 1);
    return NamedDay{day, name(Msg::queensDay)};
  }
  return std::nullopt;
}

// Under the lustrum rule only years divisible by five count: 2025 does, 2024 does not.
bool liberationDayOff(int year, LiberationDayRule rule) {
  switch (rule) {
    case LiberationDayRule::lustrum:
      return year % 5 == 0;
    case LiberationDayRule::everyYear:
      return true;
    case LiberationDayRule::never:
      return false;
  }
  return false;
}

}  // namespace

std::vector<NamedDay> publicHolidays(int year, const HolidayRules& rules) {
  // Outside the range of IsoDate there are no holidays, and returning here keeps such a year away
  // from the date construction below.
  if (year < IsoDate::kMin.year() || year > IsoDate::kMax.year()) return {};
  const auto day = [](IsoDate date, Msg key) { return NamedDay{date, std::string(msg(key))}; };
  const IsoDate easter = easterSunday(year);
  std::vector<NamedDay> out;
  out.push_back(day(IsoDate::fromCivil(year, 1, 1), Msg::newYearsDay));
  // The movable days are offsets from Easter Sunday. With Easter on 31 March 2024, -2 is 29 March,
  // +39 is 9 May and +49 is 19 May.
  if (rules.goodFriday) out.push_back(day(addDays(easter, -2), Msg::goodFriday));
  out.push_back(day(easter, Msg::easterSunday));
  out.push_back(day(addDays(easter, 1), Msg::easterMonday));
  // Years before 1949 have no national day and add nothing here.
  if (auto national = nationalDay(year)) out.push_back(*national);
  if (liberationDayOff(year, rules.liberationDay)) {
    out.push_back(day(IsoDate::fromCivil(year, 5, 5), Msg::liberationDay));
  }
  out.push_back(day(addDays(easter, 39), Msg::ascensionDay));
  if (rules.fridayAfterAscension)
    out.push_back(day(addDays(easter, 40), Msg::fridayAfterAscension));
  out.push_back(day(addDays(easter, 49), Msg::whitSunday));
  out.push_back(day(addDays(easter, 50), Msg::whitMonday));
  out.push_back(day(IsoDate::fromCivil(year, 12, 25), Msg::christmasDay));
  out.push_back(day(IsoDate::fromCivil(year, 12, 26), Msg::boxingDay));
  // Two holidays can fall on one day (Bevrijdingsdag on Hemelvaartsdag, as in 2005): both
  // are kept, in date order.
  std::stable_sort(out.begin(), out.end(),
                   [](const NamedDay& a, const NamedDay& b) { return a.date < b.date; });
  return out;
}

namespace {

// The advice of the building trade's employers, as published for each year (weeks of Monday to
// Friday). Years without a published advice have none here; a project sets its own weeks for
// them.
struct Advice {
  int year;
  // Each pair holds the first and the last week, both included, as ISO week numbers.
  int noord[2];
  int midden[2];
  int zuid[2];
};
// Keep the rows in ascending year order: publishedBouwvakSource lists the years in the order they
// stand here.
constexpr Advice kAdvice[] = {
    {2024, {32, 34}, {31, 33}, {30, 32}},
    {2026, {30, 32}, {32, 34}, {31, 33}},
};

}  // namespace

std::vector<int> publishedBouwvakYears() {
  std::vector<int> years;
  for (const Advice& a : kAdvice) years.push_back(a.year);
  return years;
}

// Joins the years as a Dutch list, with commas and "en" before the last: the present table gives
// "2024 en 2026".
std::string publishedBouwvakSource() {
  std::string years;
  const std::vector<int> known = publishedBouwvakYears();
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (i > 0) years += i + 1 == known.size() ? " en " : ", ";
    years += std::to_string(known[i]);
  }
  std::string text(msg(Msg::bouwvakKnownSource));
  // The 7 is the length of "{jaren}". The message must contain that placeholder, because replace
  // throws std::out_of_range when find returns npos.
  text.replace(text.find("{jaren}"), 7, years);
  return text;
}

// Lists the years from `from` to `to`, both included, for which bouwvakOf finds no weeks, and
// stops once `limit` are found. With region noord and no weeks of the project's own, 2024 to 2027
// gives 2025 and 2027.
std::vector<int> unknownBouwvakYears(int from, int to, const WorkCalendarSettings& settings,
                                     std::size_t limit) {
  std::vector<int> years;
  // Without a region no advice is expected, so no year is reported as unknown.
  if (settings.region == BouwvakRegion::none) return years;
  for (int year = from; year <= to && years.size() < limit; ++year) {
    if (!bouwvakOf(year, settings)) years.push_back(year);
  }
  return years;
}

std::string unknownBouwvakLine(int year, BouwvakRegion region) {
  // Indexed by the numeric value of BouwvakRegion, so the order here must follow that enum.
  static constexpr Msg kNames[] = {Msg::regionNone, Msg::regionNoord, Msg::regionMidden,
                                   Msg::regionZuid};
  std::string text(msg(Msg::bouwvakUnknown));
  // The counts 6 and 7 are the lengths of "{jaar}" and "{regio}". Both must occur in the message,
  // or replace throws.
  text.replace(text.find("{jaar}"), 6, std::to_string(year));
  text.replace(text.find("{regio}"), 7, msg(kNames[static_cast<std::size_t>(region)]));
  return text;
}

// Gives the note only on a weekday in ISO weeks 27 to 35, when a region is set and that year has
// no usable weeks. Wednesday 16 July 2025 lies in week 29, so it gets the note unless the project
// set its own weeks for 2025.
std::optional<std::string> unknownBouwvakNote(IsoDate date, const WorkCalendarSettings& settings) {
  if (isWeekend(date)) return std::nullopt;
  const IsoWeek week = isoWeekOf(date);
  if (week.week < 27 || week.week > 35) return std::nullopt;
  if (unknownBouwvakYears(week.year, week.year, settings).empty()) return std::nullopt;
  return unknownBouwvakLine(week.year, settings.region);
}

// Looks up one region's weeks in the table: zuid in 2026 gives weeks 31 to 33. A year that is not
// in the table, or region none, gives nullopt.
std::optional<BouwvakWeeks> publishedBouwvak(BouwvakRegion region, int year) {
  for (const Advice& a : kAdvice) {
    if (a.year != year) continue;
    switch (region) {
      case BouwvakRegion::none:
        return std::nullopt;
      case BouwvakRegion::noord:
        return BouwvakWeeks{year, a.noord[0], a.noord[1]};
      case BouwvakRegion::midden:
        return BouwvakWeeks{year, a.midden[0], a.midden[1]};
      case BouwvakRegion::zuid:
        return BouwvakWeeks{year, a.zuid[0], a.zuid[1]};
    }
  }
  return std::nullopt;
}

// The project's own weeks go before the published advice, whatever the region. The first entry for
// the year decides: if its weeks are not valid the result is nullopt, with no fallback to the
// advice.
std::optional<BouwvakWeeks> bouwvakOf(int year, const WorkCalendarSettings& settings) {
  for (const BouwvakWeeks& w : settings.bouwvak) {
    if (w.year == year) return validBouwvakWeeks(w) ? std::optional(w) : std::nullopt;
  }
  return publishedBouwvak(settings.region, year);
}

namespace {

// The weekdays of a bouwvak: Monday of its first week to Friday of its last.
std::optional<std::pair<IsoDate, IsoDate>> bouwvakSpan(int year,
                                                       const WorkCalendarSettings& settings) {
  const auto weeks = bouwvakOf(year, settings);
  if (!weeks) return std::nullopt;
  // The + 4 goes from Monday to Friday of the last week. Weeks 32 to 34 of 2024 run from Monday 5
  // August to Friday 23 August.
  return std::pair{isoWeekMonday(year, weeks->fromWeek),
                   addDays(isoWeekMonday(year, weeks->toWeek), 4)};
}

bool inYearRange(int year) {
  return year >= IsoDate::kMin.year() && year <= IsoDate::kMax.year();
}

// Calls `visit` with each bouwvak weekday in the calendar year: an ISO year's weeks may begin in
// the year before (week 1) or end in the next (week 53), so the neighbours' bouwvak counts too.
template <typename Visit>
void forEachBouwvakDay(int year, const WorkCalendarSettings& settings, Visit visit) {
  if (!inYearRange(year)) return;
  const IsoDate first = IsoDate::fromCivil(year, 1, 1);
  const IsoDate last = IsoDate::fromCivil(year, 12, 31);
  for (int isoYear = year - 1; isoYear <= year + 1; ++isoYear) {
    const auto span = bouwvakSpan(isoYear, settings);
    if (!span) continue;
    // Clipping to 1 January and 31 December means a day near New Year is visited only for the
    // calendar year it lies in, so counts per year can be added up.
    for (IsoDate d = std::max(span->first, first); d <= std::min(span->second, last);
         d = addDays(d, 1)) {
      if (!isWeekend(d)) visit(d);
    }
  }
}

}  // namespace

// Turns the closing ranges into `closed_`: sorted spans of day numbers, both ends included, that
// neither overlap nor touch. The binary searches in the other methods rely on that order.
WorkCalendar::WorkCalendar(WorkCalendarSettings settings) : settings_(std::move(settings)) {
  for (const ClosingDays& c : settings_.closingDays) {
    // A range that ends before it starts closes nothing.
    if (c.endDate < c.startDate) continue;
    closed_.emplace_back(c.startDate.dayNumber(), c.endDate.dayNumber());
  }
  std::sort(closed_.begin(), closed_.end());
  std::size_t kept = 0;
  for (const DaySpan& span : closed_) {
    // The + 1 also joins spans that merely touch: 10 to 12 and 13 to 15 become 10 to 15. Sorting
    // by start makes comparing with the last kept span enough.
    if (kept > 0 && span.first <= closed_[kept - 1].second + 1) {
      closed_[kept - 1].second = std::max(closed_[kept - 1].second, span.second);
    } else {
      // Compacting in place works because `kept` never runs ahead of the span being read.
      closed_[kept++] = span;
    }
  }
  closed_.resize(kept);
  // Running totals: entry i holds the weekdays in the first i spans, so there is one entry more
  // than there are spans and the first is 0.
  closedWeekdaysBefore_.reserve(kept + 1);
  closedWeekdaysBefore_.push_back(0);
  for (const DaySpan& span : closed_) {
    closedWeekdaysBefore_.push_back(
        closedWeekdaysBefore_.back() +
        weekdaysBetween(IsoDate::fromDayNumber(span.first), IsoDate::fromDayNumber(span.second)));
  }
}

// Finds the first span that starts after the date. As spans do not overlap, only the one just
// before it can contain the date.
bool WorkCalendar::isClosed(IsoDate date) const {
  const std::int32_t n = date.dayNumber();
  const auto it = std::upper_bound(closed_.begin(), closed_.end(), n,
                                   [](std::int32_t x, const DaySpan& s) { return x < s.first; });
  return it != closed_.begin() && std::prev(it)->second >= n;
}

// Counts the closed weekdays in a range without walking it: the first and last span are clipped to
// the range, and those in between come from the running totals.
long long WorkCalendar::closedWeekdaysBetween(IsoDate from, IsoDate to) const {
  const std::int32_t a = from.dayNumber(), b = to.dayNumber();
  // The spans that end on or after `from` and start on or before `to`.
  const auto first =
      std::lower_bound(closed_.begin(), closed_.end(), a,
                       [](const DaySpan& s, std::int32_t x) { return s.second < x; });
  const auto end = std::upper_bound(closed_.begin(), closed_.end(), b,
                                    [](std::int32_t x, const DaySpan& s) { return x < s.first; });
  // The range lies in a gap between spans, or there are none.
  if (first >= end) return 0;
  const auto clipped = [a, b](const DaySpan& s) {
    return weekdaysBetween(IsoDate::fromDayNumber(std::max(s.first, a)),
                           IsoDate::fromDayNumber(std::min(s.second, b)));
  };
  const auto i = first - closed_.begin();
  const auto j = (end - closed_.begin()) - 1;
  // A single span has to be clipped at both ends at once; the sum below would count it twice.
  if (i == j) return clipped(*first);
  // The totals cover the spans strictly between i and j: for i = 1 and j = 4, entry 4 minus entry
  // 2 leaves spans 2 and 3. For neighbours the difference is 0.
  return clipped(closed_[i]) + clipped(closed_[j]) +
         (closedWeekdaysBefore_[j] - closedWeekdaysBefore_[i + 1]);
}

// Gives the sorted weekdays of a year that are off through a holiday or the bouwvak, computed once
// and kept in `fixed_`.
const std::vector<std::int32_t>& WorkCalendar::fixedDaysOff(int year) const {
  auto it = fixed_.find(year);
  if (it != fixed_.end()) return it->second;
  std::vector<std::int32_t> days;
  const auto keep = [&](IsoDate d) {
    // Closed days are left out because workingDaysBetween subtracts them separately; keeping them
    // here would subtract them twice.
    if (!isWeekend(d) && !isClosed(d)) days.push_back(d.dayNumber());
  };
  for (const NamedDay& h : publicHolidays(year, settings_.holidays)) keep(h.date);
  forEachBouwvakDay(year, settings_, keep);
  std::sort(days.begin(), days.end());
  // A holiday inside the bouwvak, or two holidays on one date, must count as one day off.
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return fixed_.emplace(year, std::move(days)).first->second;
}

// Expects `from` not to be after `to`, which workingDaysBetween checks first. The first and last
// year are counted by binary search within the range, the years between in full.
long long WorkCalendar::fixedDaysOffBetween(IsoDate from, IsoDate to) const {
  const auto countIn = [this](int year, std::int32_t a, std::int32_t b) -> long long {
    const std::vector<std::int32_t>& days = fixedDaysOff(year);
    return std::upper_bound(days.begin(), days.end(), b) -
           std::lower_bound(days.begin(), days.end(), a);
  };
  const int y1 = from.year(), y2 = to.year();
  const std::int32_t a = from.dayNumber(), b = to.dayNumber();
  if (y1 == y2) return countIn(y1, a, b);
  long long count = countIn(y1, a, b) + countIn(y2, a, b);
  // Whole years between: one by one for a few, else from sums over all years, made once
  // without keeping the years' days.
  constexpr int kYearsCountedOneByOne = 16;
  if (y2 - y1 - 1 <= kYearsCountedOneByOne) {
    for (int y = y1 + 1; y < y2; ++y) count += static_cast<long long>(fixedDaysOff(y).size());
    return count;
  }
  const int firstYear = IsoDate::kMin.year();
  if (fixedBefore_.empty()) {
    // One entry for each year plus the leading 0. Entry y - firstYear holds the days off in all
    // years before y.
    fixedBefore_.reserve(static_cast<std::size_t>(IsoDate::kMax.year() - firstYear + 2));
    fixedBefore_.push_back(0);
    for (int y = firstYear; y <= IsoDate::kMax.year(); ++y) {
      const auto cached = fixed_.find(y);
      long long n = 0;
      if (cached != fixed_.end()) {
        n = static_cast<long long>(cached->second.size());
      } else {
        n = static_cast<long long>(fixedDaysOff(y).size());
        // Drops only what this loop added; years that were already cached stay. The size has to be
        // read before the erase.
        fixed_.erase(y);
      }
      fixedBefore_.push_back(fixedBefore_.back() + n);
    }
  }
  // The first entry covers the years up to y2 - 1 and the second those up to y1, so the difference
  // is exactly the whole years between.
  return count + fixedBefore_[y2 - firstYear] - fixedBefore_[y1 + 1 - firstYear];
}

// Joins the names for one date in a fixed order: holidays, then the bouwvak, then closing ranges
// in the order of the settings.
std::string WorkCalendar::namesOn(IsoDate date, const std::vector<NamedDay>& holidays) const {
  // Names on one day are each named once, the first three of them (then "…"), so a day's name
  // stays short however many ranges cover it.
  constexpr int kNamesShown = 3;
  std::string joined;
  int names = 0;
  const auto add = [&](const std::string& name) {
    if (names == 0) {
      joined = name;
      names = 1;
      return;
    }
    // The slashes on both sides make this match whole names only, so a name that is merely part of
    // another one is still added.
    const bool named = ("/ " + joined + " /").find("/ " + name + " /") != std::string::npos;
    if (names > kNamesShown || named) return;
    // The fourth different name becomes the ellipsis and raises `names` to 4, after which nothing
    // more is added: A, B, C, D, E gives "A / B / C / …".
    joined += ++names > kNamesShown ? std::string(" / …") : " / " + name;
  };
  for (const NamedDay& h : holidays) {
    if (h.date == date) add(h.name);
  }
  bool bouwvak = false;
  // The bouwvak covers weekdays only, so for a weekend date the loop does not run at all.
  for (int isoYear = date.year() - 1; isoYear <= date.year() + 1 && !isWeekend(date); ++isoYear) {
    const auto span = bouwvakSpan(isoYear, settings_);
    bouwvak = bouwvak || (span && date >= span->first && date <= span->second);
  }
  if (bouwvak) add(std::string(msg(Msg::bouwvak)));
  if (isClosed(date)) {
    for (const ClosingDays& c : settings_.closingDays) {
      if (c.startDate <= date && date <= c.endDate) add(c.name);
    }
  }
  return joined;
}

// Gives each day off in a year with its name, in date order and one entry per date, and caches the
// list. Unlike fixedDaysOff it includes closed days and weekend days. A year out of range gives an
// empty list.
const std::vector<NamedDay>& WorkCalendar::daysOff(int year) const {
  auto it = years_.find(year);
  if (it != years_.end()) return it->second;
  std::vector<NamedDay> out;
  if (inYearRange(year)) {
    const std::vector<NamedDay> holidays = publicHolidays(year, settings_.holidays);
    std::vector<std::int32_t> days;
    for (const NamedDay& h : holidays) days.push_back(h.date.dayNumber());
    forEachBouwvakDay(year, settings_, [&days](IsoDate d) { days.push_back(d.dayNumber()); });
    const std::int32_t first = IsoDate::fromCivil(year, 1, 1).dayNumber();
    const std::int32_t last = IsoDate::fromCivil(year, 12, 31).dayNumber();
    // The first span that ends on or after 1 January; it may have started the year before, hence
    // the clipping below.
    const auto from =
        std::lower_bound(closed_.begin(), closed_.end(), first,
                         [](const DaySpan& s, std::int32_t x) { return s.second < x; });
    for (auto span = from; span != closed_.end() && span->first <= last; ++span) {
      for (auto n = std::max(span->first, first); n <= std::min(span->second, last); ++n) {
        days.push_back(n);
      }
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    out.reserve(days.size());
    for (const std::int32_t n : days) {
      const IsoDate date = IsoDate::fromDayNumber(n);
      out.push_back(NamedDay{date, namesOn(date, holidays)});
    }
  }
  return years_.emplace(year, std::move(out)).first->second;
}

std::string WorkCalendar::dayOffName(IsoDate date) const {
  // A working weekday has no name, found without building one; a weekend day is named only by
  // a holiday (Eerste Paasdag) or a closing range.
  if (isWorkingDay(date)) return {};
  // Only this year's holidays are needed here, so a single lookup does not name every day off as
  // daysOff would.
  return namesOn(date, publicHolidays(date.year(), settings_.holidays));
}

bool WorkCalendar::isWorkingDay(IsoDate date) const {
  // The closed check cannot be dropped: fixedDaysOff leaves closed days out, so the search below
  // would take them for working days.
  if (isWeekend(date) || isClosed(date)) return false;
  const std::vector<std::int32_t>& fixed = fixedDaysOff(date.year());
  return !std::binary_search(fixed.begin(), fixed.end(), date.dayNumber());
}

// Filters the named lists of the years touched down to the weekdays in the range, both ends
// included. The result is in date order because the years and their lists are.
std::vector<NamedDay> WorkCalendar::nonWorkingWeekdays(IsoDate from, IsoDate to) const {
  std::vector<NamedDay> out;
  if (to < from) return out;
  for (int year = from.year(); year <= to.year(); ++year) {
    for (const NamedDay& d : daysOff(year)) {
      if (d.date >= from && d.date <= to && !isWeekend(d.date)) out.push_back(d);
    }
  }
  return out;
}

// The same dates as nonWorkingWeekdays but without names, so it can use the unnamed lists and the
// merged spans and builds no strings.
std::vector<IsoDate> WorkCalendar::weekdaysOff(IsoDate from, IsoDate to) const {
  std::vector<std::int32_t> days;
  if (to < from) return {};
  const std::int32_t a = from.dayNumber(), b = to.dayNumber();
  for (int year = from.year(); year <= to.year(); ++year) {
    for (const std::int32_t n : fixedDaysOff(year)) {
      if (n >= a && n <= b) days.push_back(n);
    }
  }
  // Marks where the holiday and bouwvak days end and the closed days begin, which the merge needs.
  const std::size_t fixedCount = days.size();
  const auto first =
      std::lower_bound(closed_.begin(), closed_.end(), a,
                       [](const DaySpan& s, std::int32_t x) { return s.second < x; });
  for (auto span = first; span != closed_.end() && span->first <= b; ++span) {
    for (auto n = std::max(span->first, a); n <= std::min(span->second, b); ++n) {
      if (!isWeekend(IsoDate::fromDayNumber(n))) days.push_back(n);
    }
  }
  // Both parts are sorted and never share a day.
  std::inplace_merge(days.begin(), days.begin() + static_cast<std::ptrdiff_t>(fixedCount),
                     days.end());
  std::vector<IsoDate> out;
  out.reserve(days.size());
  for (const std::int32_t n : days) out.push_back(IsoDate::fromDayNumber(n));
  return out;
}

// Counts with both ends included. Monday 25 March to Friday 5 April 2024 has 10 weekdays; Easter
// Monday takes one off, leaving 9. If a closing range also covers that Monday, it counts as closed
// and no longer as fixed, so the result is still 9.
long long WorkCalendar::workingDaysBetween(IsoDate from, IsoDate to) const {
  if (to < from) return 0;
  return weekdaysBetween(from, to) - closedWeekdaysBetween(from, to) -
         fixedDaysOffBetween(from, to);
}

// The start counts as the first day if it is a working day: one working day from such a Monday
// ends that same Monday.
IsoDate WorkCalendar::endAfterWorkingDays(IsoDate start, long long n) const {
  // The first day on which `n` working days from `start` are done: a span that doubles until
  // it holds them, then halved (each step counts, it does not walk), so a short duration never
  // looks at far-off years.
  const long long want = std::max(1LL, n);
  const std::int64_t last = IsoDate::kMax.dayNumber();
  std::int64_t low = start.dayNumber();
  // Five working days take seven calendar days, and 14 more leave room for days off. For 10 days
  // the first guess is 28 days after the start.
  std::int64_t high = std::min<std::int64_t>(last, low + want * 7 / 5 + 14);
  while (workingDaysBetween(start, IsoDate::fromDayNumber(high)) < want) {
    // The calendar ends before enough working days are found, so the last possible date is the
    // answer.
    if (high == last) return IsoDate::kMax;
    // Everything up to `high` holds too few days, so the search can go on after it. From an offset
    // of 28 the next one is 28 + 56 + 1 = 85.
    low = high + 1;
    high = std::min<std::int64_t>(last, high + 2 * (high - start.dayNumber()) + 1);
  }
  // The answer stays between `low` and `high`, as the count never falls when the end moves later.
  // The first day to reach the count is itself a working day.
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    if (workingDaysBetween(start, IsoDate::fromDayNumber(mid)) >= want) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return IsoDate::fromDayNumber(low);
}

// The end counts too: in a week without days off, five working days back from Friday is the Monday
// of that week.
IsoDate WorkCalendar::workingDayBack(IsoDate end, long long n) const {
  // As endAfterWorkingDays, backward: a span that doubles until it holds n, then halved.
  const long long want = std::max(1LL, n);
  const std::int64_t first = IsoDate::kMin.dayNumber();
  std::int64_t high = end.dayNumber();
  std::int64_t low = std::max<std::int64_t>(first, high - want * 7 / 5 - 14);
  while (workingDaysBetween(IsoDate::fromDayNumber(low), end) < want) {
    // There are not enough working days back to the earliest date, so that date is returned.
    if (low == first) return IsoDate::kMin;
    high = low - 1;
    low = std::max<std::int64_t>(first, low - 2 * (end.dayNumber() - low) - 1);
  }
  // The latest day from which `end` holds `want` working days.
  while (low < high) {
    // Rounds up because `low` moves to `mid`: with 5 and 6, rounding down would give 5 again and
    // the loop would not end.
    const std::int64_t mid = low + (high - low + 1) / 2;
    if (workingDaysBetween(IsoDate::fromDayNumber(mid), end) >= want) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return IsoDate::fromDayNumber(low);
}

// The setting chooses between working days and calendar days; spanLabel shows both whatever the
// setting.
std::string WorkCalendar::durationLabel(IsoDate start, IsoDate end) const {
  if (settings_.durationInWorkingDays) return workingDaysLabel(workingDaysBetween(start, end));
  return daysLabel(inclusiveDays(start, end));
}

std::string WorkCalendar::spanLabel(IsoDate start, IsoDate end, SpanWording wording) const {
  const long long working = workingDaysBetween(start, end);
  return daysLabel(inclusiveDays(start, end)) + " · " +
         (wording == SpanWording::tip ? workingDaysLabel(working) : workingDaysLine(working));
}

// This and the functions below build a new calendar for each call, which merges the closing ranges
// again and starts with empty caches. For many questions about the same settings, keep one
// WorkCalendar instead.
std::string holidayName(IsoDate date, const WorkCalendarSettings& settings) {
  return WorkCalendar(settings).dayOffName(date);
}

bool isWorkingDay(IsoDate date, const WorkCalendarSettings& settings) {
  return WorkCalendar(settings).isWorkingDay(date);
}

std::vector<NamedDay> nonWorkingWeekdays(IsoDate from, IsoDate to,
                                         const WorkCalendarSettings& settings) {
  return WorkCalendar(settings).nonWorkingWeekdays(from, to);
}

long long workingDaysBetween(IsoDate from, IsoDate to, const WorkCalendarSettings& settings) {
  return WorkCalendar(settings).workingDaysBetween(from, to);
}

IsoDate endAfterWorkingDays(IsoDate start, long long n, const WorkCalendarSettings& settings) {
  return WorkCalendar(settings).endAfterWorkingDays(start, n);
}

}  // namespace bw
