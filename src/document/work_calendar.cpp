/*
 * Works out which days of a year are not worked and answers working-day questions from that. Fixed
 * dates and offsets from Easter give the public holidays, the bouwvak comes from the settings' own
 * weeks or else the published advice, and closing ranges come from the settings.
 * WorkCalendar::daysOff merges these into one date-sorted list a year and keeps it in years_. Name
 * lookups, weekday lists, counts and end dates are built on that list.
 */
#include "document/work_calendar.h"

#include <algorithm>

#include "document/messages.h"

namespace bw {

// h places the Paschal full moon after 21 March, l moves on to the following Sunday and m corrects
// the late cases. For 2024, h = 4, l = 5 and m = 0, so the sum is 123: month 123 / 31 = 3 and day
// 123 % 31 + 1 = 31, which is 31 March.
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
    // weekday() is 0 on a Sunday. In 2014 the 27th was one, which gives 26 April.
    if (day.weekday() == 0) day = addDays(day, -1);
    return NamedDay{day, name(Msg::kingsDay)};
  }
  if (year >= 1949) {
    IsoDate day = IsoDate::fromCivil(year, 4, 30);
    if (day.weekday() == 0) day = addDays(day, year >= 1980 ? -1 : 1);
    return NamedDay{day, name(Msg::queensDay)};
  }
  return std::nullopt;
}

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
  if (year < IsoDate::kMin.year() || year > IsoDate::kMax.year()) return {};
  const auto day = [](IsoDate date, Msg key) { return NamedDay{date, std::string(msg(key))}; };
  const IsoDate easter = easterSunday(year);
  std::vector<NamedDay> out;
  out.push_back(day(IsoDate::fromCivil(year, 1, 1), Msg::newYearsDay));
  if (rules.goodFriday) out.push_back(day(addDays(easter, -2), Msg::goodFriday));
  out.push_back(day(easter, Msg::easterSunday));
  out.push_back(day(addDays(easter, 1), Msg::easterMonday));
  if (auto national = nationalDay(year)) out.push_back(*national);
  if (liberationDayOff(year, rules.liberationDay)) {
    out.push_back(day(IsoDate::fromCivil(year, 5, 5), Msg::liberationDay));
  }
  // Easter is a Sunday, so 39 days on is a Thursday. It can come before 5 May (3 May in 2035), so
  // the order of adding is not yet the date order.
  out.push_back(day(addDays(easter, 39), Msg::ascensionDay));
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

std::string_view toText(BouwvakRegion v) {
  switch (v) {
    case BouwvakRegion::none:
      return "geen";
    case BouwvakRegion::noord:
      return "noord";
    case BouwvakRegion::midden:
      return "midden";
    case BouwvakRegion::zuid:
      return "zuid";
  }
  return "geen";
}

std::string_view toText(LiberationDayRule v) {
  switch (v) {
    case LiberationDayRule::lustrum:
      return "lustrum";
    case LiberationDayRule::everyYear:
      return "everyYear";
    case LiberationDayRule::never:
      return "never";
  }
  return "lustrum";
}

std::optional<BouwvakRegion> bouwvakRegionFromText(std::string_view text) {
  for (BouwvakRegion r : bouwvakRegions) {
    if (toText(r) == text) return r;
  }
  return std::nullopt;
}

std::optional<LiberationDayRule> liberationDayRuleFromText(std::string_view text) {
  for (LiberationDayRule r : liberationDayRules) {
    if (toText(r) == text) return r;
  }
  return std::nullopt;
}

IsoDate isoWeekMonday(int year, int week) {
  // 4 January is always in week 1.
  const IsoDate jan4 = IsoDate::fromCivil(year, 1, 4);
  // Turns Sunday = 0 into Monday = 0. In 2026, 4 January is a Sunday, so 6 days back gives 29
  // December 2025 for week 1, and week 30 starts 203 days later, on 20 July.
  const int sinceMonday = (jan4.weekday() + 6) % 7;
  return addDays(jan4, -sinceMonday + 7LL * (week - 1));
}

int isoWeeksInYear(int year) {
  // 28 December is always in the year's last week.
  return isoWeekOf(IsoDate::fromCivil(year, 12, 28)).week;
}

bool validBouwvakWeeks(const BouwvakWeeks& w) {
  // Both end years are refused, because week 1 can start in the December before and the last week
  // can run into the January after.
  if (w.year <= IsoDate::kMin.year() || w.year >= IsoDate::kMax.year()) return false;
  return w.fromWeek >= 1 && w.fromWeek <= w.toWeek && w.toWeek <= isoWeeksInYear(w.year);
}

std::optional<BouwvakWeeks> publishedBouwvak(BouwvakRegion region, int year) {
  // The advice of the building trade's employers, as published for each year (weeks of
  // Monday to Friday). Years without a published advice have none here; a project sets its
  // own weeks for them.
  struct Advice {
    int year;
    int noord[2];
    int midden[2];
    int zuid[2];
  };
  static constexpr Advice kAdvice[] = {
      {2024, {32, 34}, {31, 33}, {30, 32}},
      {2026, {30, 32}, {32, 34}, {31, 33}},
  };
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

std::optional<BouwvakWeeks> bouwvakOf(int year, const WorkCalendarSettings& settings) {
  for (const BouwvakWeeks& w : settings.bouwvak) {
    // The first entry for the year decides, even over the published advice; if its weeks are not
    // valid, the year has no bouwvak at all.
    if (w.year == year) return validBouwvakWeeks(w) ? std::optional(w) : std::nullopt;
  }
  return publishedBouwvak(settings.region, year);
}

// Returns the year's list from years_, or builds it there on the first question. The method is
// const yet writes that cache without a lock, so one calendar must not serve several threads at
// once.
const std::vector<NamedDay>& WorkCalendar::daysOff(int year) const {
  auto it = years_.find(year);
  if (it != years_.end()) return it->second;
  // Every day off with the name it has, by reference until the days are merged.
  const std::vector<NamedDay> holidays = publicHolidays(year, settings_.holidays);
  const std::string bouwvak(msg(Msg::bouwvak));
  // The pointers refer to holidays, bouwvak and settings_, which must stay unchanged until the
  // merge has copied the names.
  std::vector<std::pair<IsoDate, const std::string*>> days;
  for (const NamedDay& h : holidays) days.emplace_back(h.date, &h.name);
  if (const auto weeks = bouwvakOf(year, settings_)) {
    const IsoDate monday = isoWeekMonday(year, weeks->fromWeek);
    const IsoDate friday = addDays(isoWeekMonday(year, weeks->toWeek), 4);
    for (IsoDate d = monday; d <= friday; d = addDays(d, 1)) {
      if (!isWeekend(d)) days.emplace_back(d, &bouwvak);
    }
  }
  if (year >= IsoDate::kMin.year() && year <= IsoDate::kMax.year()) {
    const IsoDate first = IsoDate::fromCivil(year, 1, 1);
    const IsoDate last = IsoDate::fromCivil(year, 12, 31);
    for (const ClosingDays& c : settings_.closingDays) {
      // A range can cross a year's end, so only its part in this year is taken. For one wholly
      // outside, from is after to and nothing is added.
      const auto from = std::max(c.startDate, first).dayNumber();
      const auto to = std::min(c.endDate, last).dayNumber();
      for (auto n = from; n <= to; ++n) days.emplace_back(IsoDate::fromDayNumber(n), &c.name);
    }
  }
  // Stable, so names on one date stay in the order added: holidays, then bouwvak, then closing
  // ranges as listed.
  std::stable_sort(days.begin(), days.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // One entry a day; names on one day are each named once, the first three of them (then
  // "…"), so a day's name stays short however many ranges cover it.
  constexpr int kNamesShown = 3;
  std::vector<NamedDay> merged;
  int names = 0;
  for (const auto& [date, name] : days) {
    if (merged.empty() || merged.back().date != date) {
      merged.push_back(NamedDay{date, *name});
      names = 1;
      continue;
    }
    std::string& joined = merged.back().name;
    // The slashes on both sides make this a match of a whole name, so "Kerst" is still added
    // beside "Kerstdag".
    const bool named = ("/ " + joined + " /").find("/ " + *name + " /") != std::string::npos;
    if (names > kNamesShown || named) continue;
    // The fourth different name adds only the mark and raises names to 4, after which the test
    // above skips the rest: A, B, C, D and E give "A / B / C / …".
    joined += ++names > kNamesShown ? std::string(" / …") : " / " + *name;
  }
  return years_.emplace(year, std::move(merged)).first->second;
}

// The view points into the cached list, so it must not outlive this calendar. The binary search
// relies on daysOff being sorted by date.
std::string_view WorkCalendar::dayOffName(IsoDate date) const {
  const std::vector<NamedDay>& days = daysOff(date.year());
  const auto it = std::lower_bound(days.begin(), days.end(), date,
                                   [](const NamedDay& d, IsoDate x) { return d.date < x; });
  if (it == days.end() || it->date != date) return {};
  return it->name;
}

bool WorkCalendar::isWorkingDay(IsoDate date) const {
  return !isWeekend(date) && dayOffName(date).empty();
}

template <typename Visit>
void WorkCalendar::forEachWeekdayOff(IsoDate from, IsoDate to, Visit visit) const {
  for (int year = from.year(); year <= to.year(); ++year) {
    for (const NamedDay& d : daysOff(year)) {
      // Weekend entries are dropped because workingDaysBetween subtracts these days from a count
      // of Mondays to Fridays, which never held a holiday on a Saturday.
      if (d.date >= from && d.date <= to && !isWeekend(d.date)) visit(d);
    }
  }
}

std::vector<NamedDay> WorkCalendar::nonWorkingWeekdays(IsoDate from, IsoDate to) const {
  std::vector<NamedDay> out;
  forEachWeekdayOff(from, to, [&out](const NamedDay& d) { out.push_back(d); });
  return out;
}

long long WorkCalendar::workingDaysBetween(IsoDate from, IsoDate to) const {
  if (to < from) return 0;
  long long off = 0;
  forEachWeekdayOff(from, to, [&off](const NamedDay&) { ++off; });
  // From Monday 21 to Sunday 27 December 2026 there are 5 weekdays. Christmas Day is the Friday
  // and Boxing Day the Saturday, so with no other days off, 4 remain.
  return weekdaysBetween(from, to) - off;
}

IsoDate WorkCalendar::endAfterWorkingDays(IsoDate start, long long n) const {
  IsoDate d = start;
  while (!isWorkingDay(d) && d < IsoDate::kMax) d = addDays(d, 1);
  // The first working day counts as day one, hence n - 1 more. Three days from Friday 25 December
  // 2026, with no other days off, run from Monday the 28th to Wednesday the 30th. At IsoDate::kMax
  // the walk stops, even with days left to count.
  for (long long left = std::max(1LL, n) - 1; left > 0 && d < IsoDate::kMax;) {
    d = addDays(d, 1);
    if (isWorkingDay(d)) --left;
  }
  return d;
}

std::string WorkCalendar::durationLabel(IsoDate start, IsoDate end) const {
  if (settings_.durationInWorkingDays) return workingDaysLabel(workingDaysBetween(start, end));
  return daysLabel(inclusiveDays(start, end));
}

std::string holidayName(IsoDate date, const WorkCalendarSettings& settings) {
  // Copied into a string because the temporary calendar, and with it the list the view points
  // into, is gone when this statement ends.
  return std::string(WorkCalendar(settings).dayOffName(date));
}

// The calendar and its cache last for this one call; code that asks about many dates does better
// to keep one WorkCalendar.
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
