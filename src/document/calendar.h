#pragma once
// Calendar days. Every date in Balkwerk is a whole local calendar day; arithmetic is done on
// proleptic Gregorian day numbers, so nothing here depends on the time zone or on
// daylight-saving changes.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// A valid calendar day between 1000-01-01 and 9999-12-31. It can only be made from valid
// text or from another date, and prints back as yyyy-mm-dd. Ordering two dates is ordering
// their texts.
class IsoDate {
 public:
  // 1970-01-01; only there so records can be default-constructed.
  constexpr IsoDate() = default;

  // The date the text names, or nothing when the text is not a valid date.
  static std::optional<IsoDate> parse(std::string_view text);
  // Year, month and day must form a valid date in range; checked by the caller.
  static IsoDate fromCivil(int year, int month, int day);
  // Clamped into the valid range.
  static IsoDate fromDayNumber(std::int64_t days);

  std::int32_t dayNumber() const { return days_; }  // days since 1970-01-01
  int year() const;
  int month() const;  // 1..12
  int day() const;    // 1..31
  int weekday() const;  // 0 = Sunday .. 6 = Saturday

  std::string text() const;
  // Writes the ten characters to out (no terminator).
  void writeTo(char* out) const;

  friend constexpr auto operator<=>(IsoDate a, IsoDate b) = default;
  friend constexpr bool operator==(IsoDate a, IsoDate b) = default;

  static const IsoDate kMin;  // 1000-01-01
  static const IsoDate kMax;  // 9999-12-31

 private:
  constexpr explicit IsoDate(std::int32_t days) : days_(days) {}
  std::int32_t days_ = 0;
};

struct IsoWeek {
  int year = 0;
  int week = 0;
  friend bool operator==(const IsoWeek&, const IsoWeek&) = default;
};

// Validity test for any text: exactly yyyy-mm-dd with ASCII digits, a real calendar day,
// year 1000..9999.
bool isValidIsoDate(std::string_view text);

// Today's local date. Reads the current source at every call; nothing caches it.
IsoDate todayIso();
// Replaces the source of today's date (tests, --today); an empty function restores the
// system clock.
void setTodaySource(std::function<IsoDate()> source);
// Reads the system clock in the local time zone.
IsoDate systemToday();
// The moment as a basisplanning keeps it, "2027-03-19T14:05:00": today's date (of the source
// above) with the local time of the clock; midnight while a fixed date stands in for today,
// so that the moment is as fixed as the date.
std::string nowMoment();
// "JJJJ-MM-DDTuu:mm:ss" with a real date and time.
bool validMoment(std::string_view text);
// "19-03-2027 14:05"; the text itself when it is no moment.
std::string momentLabel(std::string_view moment);

// A span of days, both ends included.
struct DateSpan {
  IsoDate start;
  IsoDate end;
  friend bool operator==(const DateSpan&, const DateSpan&) = default;
};

constexpr bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
// The days in the month (1..12) of the year.
constexpr int daysInMonth(int year, int month) {
  constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

IsoDate addDays(IsoDate date, std::int64_t n);
int daysBetween(IsoDate a, IsoDate b);
int inclusiveDays(IsoDate a, IsoDate b);
// The Mondays to Fridays from a to b, both included; 0 when b is before a.
long long weekdaysBetween(IsoDate a, IsoDate b);
// The last of `days` (at least 1) Mondays to Fridays from `start`; a start in a weekend counts
// from the Monday after it. The caller keeps the end within the calendar's range.
IsoDate lastOfWeekdays(IsoDate start, long long days);

// A date as people type it: dd-mm-jjjj or d-m-jjjj (also with / or .; a two-digit year is
// 2000–2099), or yyyy-mm-dd; surrounding white space is ignored.
std::optional<IsoDate> parseTypedDate(std::string_view text);

std::string formatDate(IsoDate date);      // dd-mm-yyyy
std::string formatDayMonth(IsoDate date);  // dd-mm
std::string_view weekdayAbbrev(IsoDate date);
bool isWeekend(IsoDate date);
std::string monthYearLabel(IsoDate date);    // "September 2026"
std::string monthAbbrevLabel(IsoDate date);  // "Mrt"
std::string quarterLabel(IsoDate date);      // "Kwartaal 3 2026"
std::string quarterKey(IsoDate date);        // "2026-Q3"
std::string monthKey(IsoDate date);          // "2026-8"
IsoWeek isoWeekOf(IsoDate date);
std::string weekKey(IsoDate date);  // "2026-W36"
int quarterOf(IsoDate date);        // 1..4

extern const std::string_view monthNames[12];
extern const std::string_view monthAbbrevs[12];
extern const std::string_view weekdayAbbrevs[7];

// The first character in upper case, the rest unchanged (ASCII names only).
std::string capitalize(std::string_view text);

}  // namespace bw
