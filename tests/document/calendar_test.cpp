/*
 * Checks the date functions that the rest of the program builds on: parsing, day arithmetic, ISO
 * weeks, Dutch labels and grouping keys, and the source of today's date. Most tests turn literals
 * into dates with the helper D and compare the results with fixed values. They need no order among
 * themselves, but the last one replaces the program-wide source of today and has to reset it
 * before it ends.
 */
#include "document/calendar.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// An invalid literal is reported as a failure with its text, and the test goes on with a default
// date, so an empty result is never dereferenced.
IsoDate D(const char* t) {
  auto d = IsoDate::parse(t);
  EXPECT_TRUE(d) << t;
  return d.value_or(IsoDate{});
}

TEST(CalendarValidity, AcceptsOnlyRealDaysInFixedForm) {
  // The years 2000 and 1900 separate the leap year rule for centuries, and 0999 and 1000 mark the
  // lower limit. The Arabic-Indic literal is split in two because a hex escape would otherwise
  // take in the digits that follow it.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"2024-02-29", true},  {"2023-02-29", false}, {"2026-13-01", false}, {"2026-00-10", false},
      {"2026-04-31", false}, {"2026-1-5", false},   {"0999-12-31", false}, {"1000-01-01", true},
      {"9999-12-31", true},  {"2026-09-01 ", false}, {" 2026-09-01", false}, {"2026-09-00", false},
      {"2026-12-32", false}, {"2000-02-29", true},  {"1900-02-29", false}, {"", false},
      {"2026/09/01", false}, {"20260-9-01", false}, {"2026-09-0a", false},
      {"\xd9\xa2" "026-09-01", false},  // Arabic-Indic digit
      {"２026-09-01", false},            // full-width digit
  };
  for (const auto& c : cases) EXPECT_EQ(isValidIsoDate(c.text), c.valid) << c.text;
}

TEST(CalendarArithmetic, CountsCalendarDaysAcrossClockChanges) {
  // In much of Europe the clocks change on 29 March and 25 October 2026. Arithmetic with 24-hour
  // steps in local time could be a day off around those dates.
  EXPECT_EQ(addDays(D("2026-03-28"), 1), D("2026-03-29"));
  EXPECT_EQ(addDays(D("2026-10-24"), 2), D("2026-10-26"));
  EXPECT_EQ(addDays(D("2026-01-31"), 1), D("2026-02-01"));
  EXPECT_EQ(addDays(D("2024-02-28"), 1), D("2024-02-29"));
  EXPECT_EQ(addDays(D("2026-03-01"), -1), D("2026-02-28"));
  EXPECT_EQ(addDays(D("2026-09-28"), 5), D("2026-10-03"));
  EXPECT_EQ(addDays(D("2026-12-15"), 90), D("2027-03-15"));
  EXPECT_EQ(daysBetween(D("2026-09-01"), D("2026-09-01")), 0);
  EXPECT_EQ(daysBetween(D("2026-03-28"), D("2026-03-30")), 2);
  EXPECT_EQ(daysBetween(D("2026-10-24"), D("2026-10-26")), 2);
  EXPECT_EQ(daysBetween(D("2026-12-31"), D("2027-01-01")), 1);
  EXPECT_EQ(daysBetween(D("2026-09-10"), D("2026-09-01")), -9);
  EXPECT_EQ(inclusiveDays(D("2026-09-01"), D("2026-09-01")), 1);
  // The full span from the first to the last date that can be written.
  EXPECT_EQ(daysBetween(D("1000-01-01"), D("9999-12-31")), 3287181);
  // Every day of a range steps by exactly one and prints back as itself.
  IsoDate d = D("2023-12-25");
  // 800 days from here pass three New Years and 29 February 2024.
  for (int i = 0; i < 800; ++i) {
    const IsoDate next = addDays(d, 1);
    EXPECT_EQ(daysBetween(d, next), 1);
    // Fixed width with leading zeros makes the order of the texts the order of the dates.
    EXPECT_LT(d.text(), next.text());
    EXPECT_EQ(IsoDate::parse(next.text()), next);
    d = next;
  }
}

TEST(CalendarArithmetic, StaysInsideTheWritableRange) {
  // A result outside the years 1000 to 9999 stops at the nearest limit; it does not wrap or fail.
  EXPECT_EQ(addDays(D("9999-12-30"), 5), D("9999-12-31"));
  EXPECT_EQ(addDays(D("1000-01-02"), -5), D("1000-01-01"));
}

TEST(CalendarWeeks, FollowIso8601) {
  struct Case {
    const char* date;
    int year;
    int week;
  } cases[] = {{"2024-12-30", 2025, 1}, {"2027-01-01", 2026, 53}, {"2021-01-03", 2020, 53},
               {"2026-09-01", 2026, 36}, {"2026-01-01", 2026, 1},  {"2026-12-28", 2026, 53},
               {"2027-01-04", 2027, 1}};
  // A week belongs to the year that holds its Thursday: Friday 1 January 2027 falls in the week of
  // Thursday 31 December 2026 and so is in week 53 of 2026.
  for (const auto& c : cases) {
    EXPECT_EQ(isoWeekOf(D(c.date)), (IsoWeek{c.year, c.week})) << c.date;
  }
  EXPECT_EQ(weekKey(D("2026-09-01")), "2026-W36");
  // The week number is not padded, so these keys do not sort as text: "2026-W10" comes before
  // "2026-W2".
  EXPECT_EQ(weekKey(D("2026-01-01")), "2026-W1");
}

TEST(CalendarLabels, DutchNamesAndKeys) {
  EXPECT_EQ(formatDate(D("2026-09-01")), "01-09-2026");
  EXPECT_EQ(formatDayMonth(D("2026-09-01")), "01-09");
  EXPECT_EQ(monthYearLabel(D("2026-03-05")), "Maart 2026");
  EXPECT_EQ(monthYearLabel(D("2026-09-30")), "September 2026");
  EXPECT_EQ(monthAbbrevLabel(D("2026-03-05")), "Mrt");
  EXPECT_EQ(monthAbbrevLabel(D("2026-10-05")), "Okt");
  EXPECT_EQ(weekdayAbbrev(D("2026-09-05")), "za");
  EXPECT_EQ(weekdayAbbrev(D("2026-09-06")), "zo");
  EXPECT_EQ(weekdayAbbrev(D("2026-09-07")), "ma");
  EXPECT_TRUE(isWeekend(D("2026-09-05")));
  EXPECT_TRUE(isWeekend(D("2026-09-06")));
  EXPECT_FALSE(isWeekend(D("2026-09-07")));
  EXPECT_FALSE(isWeekend(D("2026-09-04")));
  // The month in this key counts from zero, so "2026-8" is September.
  EXPECT_EQ(monthKey(D("2026-01-15")), "2026-0");
  EXPECT_EQ(monthKey(D("2026-09-15")), "2026-8");
  EXPECT_EQ(monthKey(D("2026-12-01")), "2026-11");
  EXPECT_EQ(quarterLabel(D("2026-09-30")), "Kwartaal 3 2026");
  EXPECT_EQ(quarterKey(D("2026-10-01")), "2026-Q4");
  EXPECT_EQ(quarterKey(D("2026-03-31")), "2026-Q1");
}

TEST(CalendarToday, ComesFromTheInjectedSource) {
  setTodaySource([] { return *IsoDate::parse("2026-12-15"); });
  EXPECT_EQ(todayIso().text(), "2026-12-15");
  setTodaySource([] { return *IsoDate::parse("2027-01-01"); });
  EXPECT_EQ(todayIso().text(), "2027-01-01");  // read anew at every call
  // An empty function removes the fixed date, so tests that run later in this process do not
  // inherit it. The real date is unknown here, so only its form is checked.
  setTodaySource({});
  EXPECT_TRUE(isValidIsoDate(todayIso().text()));
}

}  // namespace
}  // namespace bw
