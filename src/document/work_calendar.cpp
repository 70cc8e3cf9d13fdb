#include "document/work_calendar.h"

#include <algorithm>
#include <unordered_map>

#include "document/messages.h"

namespace bw {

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

std::string holidayName(IsoDate date, const HolidayRules& rules) {
  std::string name;
  for (const NamedDay& h : publicHolidays(date.year(), rules)) {
    if (h.date != date) continue;
    if (!name.empty()) name += " / ";
    name += h.name;
  }
  return name;
}

bool isWorkingDay(IsoDate date, const HolidayRules& rules) {
  return !isWeekend(date) && holidayName(date, rules).empty();
}

std::vector<NamedDay> nonWorkingWeekdays(IsoDate from, IsoDate to, const HolidayRules& rules) {
  std::vector<NamedDay> out;
  for (int year = from.year(); year <= to.year(); ++year) {
    for (const NamedDay& h : publicHolidays(year, rules)) {
      if (h.date < from || h.date > to || isWeekend(h.date)) continue;
      if (!out.empty() && out.back().date == h.date) {
        out.back().name += " / " + h.name;
      } else {
        out.push_back(h);
      }
    }
  }
  return out;
}

long long workingDaysBetween(IsoDate from, IsoDate to, const HolidayRules& rules) {
  if (to < from) return 0;
  return weekdaysBetween(from, to) -
         static_cast<long long>(nonWorkingWeekdays(from, to, rules).size());
}

IsoDate endAfterWorkingDays(IsoDate start, long long n, const HolidayRules& rules) {
  // Day by day, with each year's holidays worked out once.
  std::unordered_map<int, std::vector<IsoDate>> offByYear;
  const auto working = [&](IsoDate d) {
    if (isWeekend(d)) return false;
    auto it = offByYear.find(d.year());
    if (it == offByYear.end()) {
      std::vector<IsoDate> off;
      for (const NamedDay& h : publicHolidays(d.year(), rules)) off.push_back(h.date);
      it = offByYear.emplace(d.year(), std::move(off)).first;
    }
    return std::find(it->second.begin(), it->second.end(), d) == it->second.end();
  };
  IsoDate d = start;
  while (!working(d) && d < IsoDate::kMax) d = addDays(d, 1);
  for (long long left = std::max(1LL, n) - 1; left > 0 && d < IsoDate::kMax;) {
    d = addDays(d, 1);
    if (working(d)) --left;
  }
  return d;
}

}  // namespace bw
