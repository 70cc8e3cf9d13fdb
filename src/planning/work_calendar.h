#pragma once
// The Dutch building calendar: the public holidays of the building trade, computed for any
// year (no table that runs out), the bouwvak of a region, a firm's own closing days, and the
// working days they leave. A working day is a Monday to Friday that is none of these.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/calendar_settings.h"

namespace bw {

// Easter Sunday of the Gregorian calendar.
IsoDate easterSunday(int year);

// The year's holidays in date order, Sundays included (Eerste Paasdag, Eerste Pinksterdag):
// Nieuwjaarsdag; Goede Vrijdag when chosen; Eerste and Tweede Paasdag; Koningsdag on 27 April,
// or 26 April when the 27th is a Sunday (from 2014; before, Koninginnedag on 30 April, from 1980
// on 29 April when that is a Sunday and before 1980 on 1 May); Bevrijdingsdag by its rule;
// Hemelvaartsdag; Vrijdag na Hemelvaart when chosen; Eerste and Tweede Pinksterdag; Eerste and
// Tweede Kerstdag.
std::vector<NamedDay> publicHolidays(int year, const HolidayRules& rules);

// The advised bouwvak of a region in a year whose advice has been published, if any.
std::optional<BouwvakWeeks> publishedBouwvak(BouwvakRegion region, int year);
// The project's own weeks for the year, else the published advice for its region.
std::optional<BouwvakWeeks> bouwvakOf(int year, const WorkCalendarSettings& settings);
// The years whose advice is built in, in order.
std::vector<int> publishedBouwvakYears();
// The years from `from` to `to` (at most `limit` of them) whose bouwvak the calendar cannot
// know: a region is chosen, but the year has neither built-in advice nor own weeks.
std::vector<int> unknownBouwvakYears(int from, int to, const WorkCalendarSettings& settings,
                                     std::size_t limit = 12);
// "Bouwvak 2027 (Midden): nog niet bekend — vul de weken in"
std::string unknownBouwvakLine(int year, BouwvakRegion region);
// The note for a summer weekday (ISO weeks 27 to 35, when bouwvakken fall) in a year whose
// bouwvak is not known; none on other days.
std::optional<std::string> unknownBouwvakNote(IsoDate date, const WorkCalendarSettings& settings);
// Which years' advice is built in and where it comes from.
std::string publishedBouwvakSource();

// The days off of a calendar: holidays, bouwvak and closing days. The closing ranges are sorted
// and merged once, when the calendar is made; holidays and bouwvak are worked out per year when
// asked. Counting working days costs the number of closing ranges a span meets and the years at
// its ends, never a walk over its days: a plan whose tasks span centuries counts as fast as one
// of a month. Not shared between threads: each user holds its own.
class WorkCalendar {
 public:
  WorkCalendar() = default;
  explicit WorkCalendar(WorkCalendarSettings settings);
  const WorkCalendarSettings& settings() const { return settings_; }

  // The year's days off in date order, weekends among them only where a holiday, bouwvak
  // or closing range names them; one entry a day, two names joined by " / ".
  const std::vector<NamedDay>& daysOff(int year) const;
  // The day's name when it is a day off ("Hemelvaartsdag", "Bouwvak"), else empty.
  std::string dayOffName(IsoDate date) const;
  bool isWorkingDay(IsoDate date) const;
  // The weekdays from `from` to `to` (inclusive) that are not working days, with their names.
  std::vector<NamedDay> nonWorkingWeekdays(IsoDate from, IsoDate to) const;
  // The same days without their names: cheap over any span (the cost is what it gives).
  std::vector<IsoDate> weekdaysOff(IsoDate from, IsoDate to) const;
  // The working days from `from` to `to`, both included; 0 when `to` is before `from`.
  long long workingDaysBetween(IsoDate from, IsoDate to) const;
  // The last day of `n` working days that start at `start` (counted from the first working
  // day on or after it); `start` itself, or the next working day, for n <= 1. The last date
  // there is when the calendar has not that many working days left.
  IsoDate endAfterWorkingDays(IsoDate start, long long n) const;
  // The n-th working day (at least the first) counted back from `end`, `end` itself first when
  // it is one; kMin when the range holds fewer.
  IsoDate workingDayBack(IsoDate end, long long n) const;
  // A span's length as the label column shows it: "12 d", or "10 wd" when the calendar
  // counts durations in working days.
  std::string durationLabel(IsoDate start, IsoDate end) const;
  // A span's calendar days and working days: "12 d · 10 wd" (the drag tip) or
  // "12 d · Werkdagen: 10" (the task form).
  enum class SpanWording { tip, form };
  std::string spanLabel(IsoDate start, IsoDate end, SpanWording wording) const;

 private:
  using DaySpan = std::pair<std::int32_t, std::int32_t>;  // first and last day number
  // The holidays and bouwvak days of the year that fall on weekdays outside the closing
  // ranges, as sorted day numbers.
  const std::vector<std::int32_t>& fixedDaysOff(int year) const;
  long long fixedDaysOffBetween(IsoDate from, IsoDate to) const;
  long long closedWeekdaysBetween(IsoDate from, IsoDate to) const;
  bool isClosed(IsoDate date) const;
  // The names a day off carries, joined (the first three, then "…"); empty on a day that is none.
  std::string namesOn(IsoDate date, const std::vector<NamedDay>& holidays) const;

  WorkCalendarSettings settings_;
  std::vector<DaySpan> closed_;                  // the closing ranges merged, in date order
  std::vector<long long> closedWeekdaysBefore_;  // weekdays in closed_[0, i)
  mutable std::map<int, std::vector<std::int32_t>> fixed_;
  mutable std::vector<long long> fixedBefore_;  // per year from kMin's: days off in earlier years
  mutable std::map<int, std::vector<NamedDay>> years_;
};

// One-off questions to a calendar built for them.
std::string holidayName(IsoDate date, const WorkCalendarSettings& settings);
bool isWorkingDay(IsoDate date, const WorkCalendarSettings& settings);
std::vector<NamedDay> nonWorkingWeekdays(IsoDate from, IsoDate to,
                                         const WorkCalendarSettings& settings);
long long workingDaysBetween(IsoDate from, IsoDate to, const WorkCalendarSettings& settings);
IsoDate endAfterWorkingDays(IsoDate start, long long n, const WorkCalendarSettings& settings);

}  // namespace bw
