#pragma once
// The Dutch building calendar: the public holidays of the building trade, computed for any
// year (no table that runs out), and the working days they leave. A working day is a Monday
// to Friday that is no holiday. Pure functions of their arguments.

#include <string>
#include <vector>

#include "document/calendar.h"

namespace bw {

// Bevrijdingsdag (5 May) is a day off in lustrum years (2025, 2030, …) by default.
enum class LiberationDayRule { lustrum, everyYear, never };

struct HolidayRules {
  LiberationDayRule liberationDay = LiberationDayRule::lustrum;
  bool goodFriday = false;  // a working day unless chosen
  friend bool operator==(const HolidayRules&, const HolidayRules&) = default;
};

struct NamedDay {
  IsoDate date;
  std::string name;
  friend bool operator==(const NamedDay&, const NamedDay&) = default;
};

// Easter Sunday of the Gregorian calendar.
IsoDate easterSunday(int year);

// The year's holidays in date order, Sundays included (Eerste Paasdag, Eerste Pinksterdag):
// Nieuwjaarsdag; Goede Vrijdag when chosen; Eerste and Tweede Paasdag; Koningsdag on 27 April,
// or 26 April when the 27th is a Sunday (from 2014; before, Koninginnedag on 30 April, from 1980
// on 29 April when that is a Sunday and before 1980 on 1 May); Bevrijdingsdag by its rule;
// Hemelvaartsdag; Eerste and Tweede Pinksterdag; Eerste and Tweede Kerstdag.
std::vector<NamedDay> publicHolidays(int year, const HolidayRules& rules);

// The holiday's name for a date, or empty.
std::string holidayName(IsoDate date, const HolidayRules& rules);
bool isWorkingDay(IsoDate date, const HolidayRules& rules);

// The weekdays from `from` to `to` (inclusive) that are not working days, with their names.
std::vector<NamedDay> nonWorkingWeekdays(IsoDate from, IsoDate to, const HolidayRules& rules);
// The working days from `from` to `to`, both included; 0 when `to` is before `from`.
long long workingDaysBetween(IsoDate from, IsoDate to, const HolidayRules& rules);
// The last day of `n` working days that start at `start` (counted from the first working day
// on or after it); `start` itself, or the next working day, for n <= 1.
IsoDate endAfterWorkingDays(IsoDate start, long long n, const HolidayRules& rules);

}  // namespace bw
