// The building calendar's holidays for a century against independent rules, and the worked
// examples of counting working days.

#include "planning/work_calendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <variant>

#include "planning/work_calendar_text.h"

namespace bw {
namespace {

IsoDate day(const char* text) {
  return *IsoDate::parse(text);
}

// Easter by Gauss's method with Lichtenberg's corrections: another derivation than the one in
// the program.
IsoDate gaussEaster(int year) {
  const int k = year / 100;
  const int m = 15 + (3 * k + 3) / 4 - (8 * k + 13) / 25;
  const int s = 2 - (3 * k + 3) / 4;
  const int a = year % 19;
  const int d = (19 * a + m) % 30;
  const int r = (d + a / 11) / 29;
  const int og = 21 + d - r;
  const int sz = 7 - (year + year / 4 + s) % 7;
  const int oe = 7 - (og - sz) % 7;
  const int os = og + oe;  // days after 1 March, counted from 1
  return addDays(IsoDate::fromCivil(year, 3, 1), os - 1);
}

TEST(WorkCalendar, HolidaysOfACenturyFollowTheirRules) {
  for (int year = 2000; year <= 2100; ++year) {
    SCOPED_TRACE(year);
    const IsoDate easter = gaussEaster(year);
    ASSERT_EQ(easterSunday(year), easter);
    ASSERT_EQ(easter.weekday(), 0);
    std::set<std::pair<std::string, std::string>> expected = {
        {IsoDate::fromCivil(year, 1, 1).text(), "Nieuwjaarsdag"},
        {easter.text(), "Eerste Paasdag"},
        {addDays(easter, 1).text(), "Tweede Paasdag"},
        {addDays(easter, 39).text(), "Hemelvaartsdag"},
        {addDays(easter, 49).text(), "Eerste Pinksterdag"},
        {addDays(easter, 50).text(), "Tweede Pinksterdag"},
        {IsoDate::fromCivil(year, 12, 25).text(), "Eerste Kerstdag"},
        {IsoDate::fromCivil(year, 12, 26).text(), "Tweede Kerstdag"},
    };
    // The king's day: 27 April, a day earlier on a Sunday; the queen's day before 2014.
    const IsoDate april27 = IsoDate::fromCivil(year, 4, 27);
    const IsoDate april30 = IsoDate::fromCivil(year, 4, 30);
    if (year >= 2014) {
      expected.insert(
          {(april27.weekday() == 0 ? addDays(april27, -1) : april27).text(), "Koningsdag"});
    } else {
      expected.insert(
          {(april30.weekday() == 0 ? addDays(april30, -1) : april30).text(), "Koninginnedag"});
    }
    if (year % 5 == 0) expected.insert({IsoDate::fromCivil(year, 5, 5).text(), "Bevrijdingsdag"});
    std::set<std::pair<std::string, std::string>> actual;
    const std::vector<NamedDay> holidays = publicHolidays(year, {});
    for (const NamedDay& h : holidays) actual.insert({h.date.text(), h.name});
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(
        std::is_sorted(holidays.begin(), holidays.end(),
                       [](const NamedDay& a, const NamedDay& b) { return a.date < b.date; }));
  }
  // Known dates as published.
  EXPECT_EQ(easterSunday(2026), day("2026-04-05"));
  EXPECT_EQ(easterSunday(2038), day("2038-04-25"));
  EXPECT_EQ(easterSunday(2008), day("2008-03-23"));
  EXPECT_EQ(holidayName(day("2025-04-26"), {}), "Koningsdag");  // the 27th was a Sunday
  EXPECT_EQ(holidayName(day("2008-05-01"), {}), "Hemelvaartsdag");
  EXPECT_EQ(holidayName(day("2005-05-05"), {}), "Bevrijdingsdag / Hemelvaartsdag");
}

TEST(WorkCalendar, BevrijdingsdagAndGoedeVrijdagAreChoices) {
  struct Case {
    HolidayRules rules;
    const char* date;
    bool working;
  };
  const Case cases[] = {
      {{}, "2030-05-06", true},   // 5 May 2030 is a Sunday
      {{}, "2025-05-05", false},  // lustrum year
      {{}, "2026-05-05", true},   // not by default
      {{LiberationDayRule::everyYear, false}, "2026-05-05", false},
      {{LiberationDayRule::never, false}, "2025-05-05", true},
      {{}, "2026-04-03", true},  // Goede Vrijdag works
      {{LiberationDayRule::lustrum, true}, "2026-04-03", false},
      {{}, "2026-12-24", true},
      {{}, "2026-12-26", false},  // a Saturday anyway
  };
  for (const Case& c : cases) {
    WorkCalendarSettings settings;
    settings.holidays = c.rules;
    EXPECT_EQ(isWorkingDay(day(c.date), settings), c.working) << c.date;
  }
}

TEST(WorkCalendar, WorkedExamplesOfCountingWorkingDays) {
  // 10 working days from Thursday 7 May 2026 end on Thursday 21 May (Hemelvaartsdag on the
  // 14th); 15 end on Friday 29 May (Tweede Pinksterdag on the 25th).
  EXPECT_EQ(endAfterWorkingDays(day("2026-05-07"), 10, {}), day("2026-05-21"));
  EXPECT_EQ(endAfterWorkingDays(day("2026-05-07"), 15, {}), day("2026-05-29"));
  EXPECT_EQ(workingDaysBetween(day("2026-05-07"), day("2026-05-21"), {}), 10);
  EXPECT_EQ(workingDaysBetween(day("2026-05-07"), day("2026-05-29"), {}), 15);
  EXPECT_EQ(endAfterWorkingDays(day("2026-05-07"), 1, {}), day("2026-05-07"));
  EXPECT_EQ(endAfterWorkingDays(day("2026-05-09"), 1, {}), day("2026-05-11"));  // from a Saturday
  EXPECT_EQ(workingDaysBetween(day("2026-05-09"), day("2026-05-10"), {}), 0);
  EXPECT_EQ(workingDaysBetween(day("2026-05-21"), day("2026-05-07"), {}), 0);
  // A long span: every year's holidays counted once.
  const long long decade = workingDaysBetween(day("2026-01-01"), day("2035-12-31"), {});
  EXPECT_EQ(endAfterWorkingDays(day("2026-01-01"), decade, {}), day("2035-12-31"));

  const std::vector<NamedDay> year2026 =
      nonWorkingWeekdays(day("2026-01-01"), day("2026-12-31"), {});
  std::vector<std::string> listed;
  for (const NamedDay& h : year2026) listed.push_back(h.date.text() + " " + h.name);
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "2026-01-01 Nieuwjaarsdag", "2026-04-06 Tweede Paasdag",
                        "2026-04-27 Koningsdag", "2026-05-14 Hemelvaartsdag",
                        "2026-05-25 Tweede Pinksterdag", "2026-12-25 Eerste Kerstdag"}));
}

TEST(WorkCalendar, IsoWeeksAsPeopleSayThem) {
  EXPECT_EQ(isoWeekMonday(2026, 1), day("2025-12-29"));
  EXPECT_EQ(isoWeekMonday(2026, 30), day("2026-07-20"));
  EXPECT_EQ(isoWeekMonday(2021, 1), day("2021-01-04"));  // 1 January 2021 was in week 53
  EXPECT_EQ(isoWeeksInYear(2026), 53);
  EXPECT_EQ(isoWeeksInYear(2027), 52);
  EXPECT_EQ(isoWeeksInYear(2020), 53);
  for (int year = 2000; year <= 2100; ++year) {
    for (int week : {1, 26, isoWeeksInYear(year)}) {
      const IsoDate monday = isoWeekMonday(year, week);
      EXPECT_EQ(monday.weekday(), 1);
      EXPECT_EQ(isoWeekOf(monday), (IsoWeek{year, week})) << year << " week " << week;
    }
  }
  EXPECT_TRUE(validBouwvakWeeks({2026, 53, 53}));
  EXPECT_FALSE(validBouwvakWeeks({2027, 52, 53}));
  EXPECT_FALSE(validBouwvakWeeks({2027, 32, 30}));
  EXPECT_FALSE(validBouwvakWeeks({2027, 0, 2}));
  // Typed weeks: a bare number is in the year given.
  const std::pair<const char*, std::optional<IsoWeek>> typed[] = {{"13", IsoWeek{2027, 13}},
                                                                  {"week 13", IsoWeek{2027, 13}},
                                                                  {"Wk 13", IsoWeek{2027, 13}},
                                                                  {" wk13 ", IsoWeek{2027, 13}},
                                                                  {"2026-13", IsoWeek{2026, 13}},
                                                                  {"2027-W13", IsoWeek{2027, 13}},
                                                                  {"2026-w53", IsoWeek{2026, 53}},
                                                                  {"53", std::nullopt},
                                                                  {"0", std::nullopt},
                                                                  {"week", std::nullopt},
                                                                  {"13a", std::nullopt},
                                                                  {"27-13", std::nullopt},
                                                                  {"2027-W130", std::nullopt},
                                                                  {"", std::nullopt}};
  for (const auto& [text, week] : typed) EXPECT_EQ(parseWeekText(text, 2027), week) << text;
}

TEST(WorkCalendar, BouwvakComesFromTheRegionOrTheProjectsOwnWeeks) {
  WorkCalendarSettings midden;
  midden.region = BouwvakRegion::midden;
  const WorkCalendar calendar(midden);
  // 2026, Midden: weeks 32–34, Monday 3 to Friday 21 August.
  EXPECT_EQ(calendar.dayOffName(day("2026-08-03")), "Bouwvak");
  EXPECT_EQ(calendar.dayOffName(day("2026-08-21")), "Bouwvak");
  EXPECT_TRUE(calendar.isWorkingDay(day("2026-07-31")));
  EXPECT_TRUE(calendar.isWorkingDay(day("2026-08-24")));
  EXPECT_EQ(calendar.dayOffName(day("2026-08-08")), "");  // a Saturday: a weekend, not named
  EXPECT_EQ(calendar.nonWorkingWeekdays(day("2026-08-01"), day("2026-08-31")).size(), 15u);
  // Without a region, and in a year whose advice is not published, there is no bouwvak.
  EXPECT_TRUE(isWorkingDay(day("2026-08-03"), {}));
  EXPECT_EQ(workingDaysBetween(day("2031-07-01"), day("2031-08-31"), midden), 44);

  struct Case {
    BouwvakRegion region;
    int year;
    std::optional<BouwvakWeeks> weeks;
  };
  const Case published[] = {
      {BouwvakRegion::noord, 2024, BouwvakWeeks{2024, 32, 34}},
      {BouwvakRegion::midden, 2024, BouwvakWeeks{2024, 31, 33}},
      {BouwvakRegion::zuid, 2024, BouwvakWeeks{2024, 30, 32}},
      {BouwvakRegion::noord, 2026, BouwvakWeeks{2026, 30, 32}},
      {BouwvakRegion::midden, 2026, BouwvakWeeks{2026, 32, 34}},
      {BouwvakRegion::zuid, 2026, BouwvakWeeks{2026, 31, 33}},
      {BouwvakRegion::none, 2026, std::nullopt},
      {BouwvakRegion::zuid, 2040, std::nullopt},
  };
  for (const Case& c : published) {
    EXPECT_EQ(publishedBouwvak(c.region, c.year), c.weeks) << toText(c.region) << c.year;
  }

  // The project's own weeks win over the advice, for their year only; they hold without a
  // region too.
  WorkCalendarSettings own = midden;
  own.bouwvak = {{2026, 29, 31}, {2031, 30, 32}};
  const WorkCalendar ownCalendar(own);
  EXPECT_TRUE(ownCalendar.isWorkingDay(day("2026-08-03")));
  EXPECT_EQ(ownCalendar.dayOffName(day("2026-07-13")), "Bouwvak");
  EXPECT_EQ(ownCalendar.dayOffName(day("2031-07-21")), "Bouwvak");
  own.region = BouwvakRegion::none;
  EXPECT_EQ(holidayName(day("2031-08-08"), own), "Bouwvak");
  // 10 working days from Thursday 16 July 2026 skip the three weeks of Noord (20 July to
  // 7 August): two before, eight after.
  WorkCalendarSettings noord;
  noord.region = BouwvakRegion::noord;
  EXPECT_EQ(endAfterWorkingDays(day("2026-07-16"), 10, noord), day("2026-08-19"));
}

TEST(WorkCalendar, OwnClosingDaysAreNamedAndCountedOnce) {
  WorkCalendarSettings settings;
  settings.closingDays = {{"Roostervrije dagen", day("2026-12-24"), day("2027-01-04")},
                          {"Teamuitje", day("2026-12-24"), day("2026-12-24")},
                          {"Roostervrije dagen", day("2026-12-28"), day("2026-12-29")}};
  const WorkCalendar calendar(settings);
  EXPECT_EQ(calendar.dayOffName(day("2026-12-24")), "Roostervrije dagen / Teamuitje");
  EXPECT_EQ(calendar.dayOffName(day("2026-12-25")), "Eerste Kerstdag / Roostervrije dagen");
  EXPECT_EQ(calendar.dayOffName(day("2026-12-28")), "Roostervrije dagen");
  EXPECT_EQ(calendar.dayOffName(day("2027-01-01")), "Nieuwjaarsdag / Roostervrije dagen");
  EXPECT_EQ(calendar.dayOffName(day("2027-01-02")), "Roostervrije dagen");  // a Saturday
  // From 21 December 2026 to 8 January 2027 only 21–23 December and 5–8 January are worked.
  EXPECT_EQ(calendar.workingDaysBetween(day("2026-12-21"), day("2027-01-08")), 7);
  EXPECT_EQ(calendar.nonWorkingWeekdays(day("2026-12-21"), day("2027-01-08")).size(), 8u);
  EXPECT_EQ(calendar.endAfterWorkingDays(day("2026-12-23"), 2), day("2027-01-05"));
  // However many ranges cover a day, its name lists three of them.
  settings.closingDays = {
      {"A", day("2027-03-01"), day("2027-03-31")}, {"B", day("2027-03-01"), day("2027-03-31")},
      {"A", day("2027-03-10"), day("2027-03-10")}, {"C", day("2027-03-01"), day("2027-03-31")},
      {"D", day("2027-03-01"), day("2027-03-31")}, {"E", day("2027-03-01"), day("2027-03-31")}};
  EXPECT_EQ(holidayName(day("2027-03-10"), settings), "A / B / C / …");
  // A range up to the last date is counted per year, without running off its end.
  settings.closingDays = {{"Altijd dicht", day("9990-01-01"), IsoDate::kMax}};
  EXPECT_EQ(workingDaysBetween(day("9990-01-01"), IsoDate::kMax, settings), 0);
  EXPECT_EQ(endAfterWorkingDays(day("9999-12-30"), 3, settings), IsoDate::kMax);
}

// A region's bouwvak in a year without built-in advice and without own weeks is not known:
// those years are named, and their summer weekdays carry the note.
TEST(WorkCalendar, YearsWithoutAKnownBouwvakAreNamed) {
  WorkCalendarSettings settings;
  EXPECT_TRUE(unknownBouwvakYears(2024, 2030, settings).empty());  // no region, nothing missing
  settings.region = BouwvakRegion::midden;
  settings.bouwvak = {{2027, 30, 32}};
  EXPECT_EQ(unknownBouwvakYears(2024, 2030, settings), (std::vector<int>{2025, 2028, 2029, 2030}));
  EXPECT_EQ(unknownBouwvakYears(1000, 9999, settings).size(), 12u);  // bounded
  EXPECT_EQ(unknownBouwvakLine(2028, BouwvakRegion::midden),
            "Bouwvak 2028 (Midden): nog niet bekend — vul de weken in");
  const struct {
    const char* date;
    bool noted;
  } days[] = {{"2028-07-03", true},  {"2028-07-08", false},  // week 27; a Saturday
              {"2028-06-30", false}, {"2028-09-04", false},  // weeks 26 and 36
              {"2028-08-28", true},  {"2027-08-03", false},  // week 35; 2027 has own weeks
              {"2026-08-04", false}};                        // 2026 is built in
  for (const auto& d : days) {
    EXPECT_EQ(unknownBouwvakNote(day(d.date), settings).has_value(), d.noted) << d.date;
  }
  EXPECT_EQ(publishedBouwvakYears(), (std::vector<int>{2024, 2026}));
}

// Any calendar answers as a walk over its days would: random regions, own bouwvak weeks and
// closing ranges (overlapping, touching, across years and weekends) against a day-by-day
// reference built from the rules alone, over short spans and over spans of a century.
TEST(WorkCalendar, AnyCalendarCountsAsAWalkOverItsDaysDoes) {
  std::mt19937 random(20270301);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int round = 0; round < 40; ++round) {
    WorkCalendarSettings settings;
    settings.region = bouwvakRegions[static_cast<std::size_t>(pick(0, 3))];
    settings.holidays.goodFriday = pick(0, 1) == 1;
    settings.holidays.fridayAfterAscension = pick(0, 1) == 1;
    settings.holidays.liberationDay = liberationDayRules[static_cast<std::size_t>(pick(0, 2))];
    if (pick(0, 1)) settings.bouwvak.push_back({2025, pick(28, 31), pick(31, 34)});
    // Weeks that reach into the calendar year before or after: week 1 of 2026 begins on
    // 29 December 2025, week 53 of 2026 ends on 1 January 2027.
    if (pick(0, 1)) settings.bouwvak.push_back({2026, 53 - pick(0, 1), 53});
    if (pick(0, 1)) settings.bouwvak.push_back({2030, 1, pick(1, 2)});
    const IsoDate base = day("1990-01-01");
    for (int i = pick(0, 12); i > 0; --i) {
      const IsoDate start = addDays(base, pick(0, 365 * 70));
      const IsoDate end = addDays(start, pick(0, 3) == 0 ? pick(0, 900) : pick(0, 20));
      settings.closingDays.push_back({"R" + std::to_string(i), start, end});
    }
    const WorkCalendar calendar(settings);
    const auto offByRule = [&](IsoDate d) {
      for (const NamedDay& h : publicHolidays(d.year(), settings.holidays)) {
        if (h.date == d) return true;
      }
      for (int year = d.year() - 1; year <= d.year() + 1; ++year) {
        const auto w = bouwvakOf(year, settings);
        if (w && !isWeekend(d) && d >= isoWeekMonday(year, w->fromWeek) &&
            d <= addDays(isoWeekMonday(year, w->toWeek), 4)) {
          return true;
        }
      }
      for (const ClosingDays& c : settings.closingDays) {
        if (c.startDate <= d && d <= c.endDate) return true;
      }
      return false;
    };
    // Working days counted up to each day of the years looked at.
    const IsoDate first = day("1989-12-25");
    const int span = daysBetween(first, day("2061-01-10"));
    std::vector<long long> before(static_cast<std::size_t>(span) + 2, 0);
    for (int i = 0; i <= span; ++i) {
      const IsoDate d = addDays(first, i);
      const bool working = !isWeekend(d) && !offByRule(d);
      before[static_cast<std::size_t>(i) + 1] = before[static_cast<std::size_t>(i)] + working;
      if (i % 7 == round % 7) {
        ASSERT_EQ(calendar.isWorkingDay(d), working) << formatDate(d);
        ASSERT_EQ(calendar.dayOffName(d).empty(), !offByRule(d)) << formatDate(d);
      }
    }
    for (int q = 0; q < 200; ++q) {
      const int a = pick(0, span);
      const int b = q % 4 == 0 ? pick(0, span) : std::min(span, a + pick(0, 60));
      const IsoDate from = addDays(first, a), to = addDays(first, b);
      const long long want =
          b < a ? 0 : before[static_cast<std::size_t>(b) + 1] - before[static_cast<std::size_t>(a)];
      ASSERT_EQ(calendar.workingDaysBetween(from, to), want)
          << formatDate(from) << " .. " << formatDate(to);
      if (b - a < 400) {
        long long offWeekdays = 0;
        for (int i = a; i <= b; ++i)
          offWeekdays += !isWeekend(addDays(first, i)) && offByRule(addDays(first, i));
        ASSERT_EQ(static_cast<long long>(calendar.weekdaysOff(from, to).size()), offWeekdays);
        ASSERT_EQ(calendar.nonWorkingWeekdays(from, to).size(),
                  calendar.weekdaysOff(from, to).size());
      }
      // The end of n working days: the first day on which n of them are done.
      const long long n = pick(1, 40);
      if (a + 200 < span) {
        int e = a;
        while (before[static_cast<std::size_t>(e) + 1] - before[static_cast<std::size_t>(a)] < n) {
          ++e;
        }
        ASSERT_EQ(calendar.endAfterWorkingDays(from, n), addDays(first, e))
            << formatDate(from) << " + " << n;
      }
    }
  }
}

// The settings form's lists: what people type is read, what is read is shown back the same
// way, and a line that cannot be read is named by its number.
TEST(WorkCalendarText, BouwvakAndClosingDayLinesAsTypedAndShown) {
  struct Bouwvak {
    const char* text;
    std::vector<BouwvakWeeks> weeks;  // empty with `badLine`
    int badLine = 0;
  };
  const Bouwvak bouwvak[] = {
      {"2027: week 30\u201332", {{2027, 30, 32}}},
      {"  2027 week 30-32\n\n2026:WEEK 29 t/m 31 ", {{2026, 29, 31}, {2027, 30, 32}}},
      {"2027: 30 - 32\n2027: week 31", {{2027, 31, 31}}},
      {"2026: weken 52\u201353", {{2026, 52, 53}}},
      {"", {}},
      {"2027: week 52\u201353", {}, 1},  // 2027 has 52 weeks
      {"2027: week 32\u201330", {}, 1},
      {"2027: week 30\u201332\nzomer", {}, 2},
      {"2027: week 30\u201332 en 34", {}, 1},
      {"2027: week 30\u20133200000000", {}, 1},
  };
  for (const Bouwvak& c : bouwvak) {
    const auto read = parseBouwvakLines(c.text);
    if (c.badLine) {
      ASSERT_TRUE(std::holds_alternative<CalendarLineError>(read)) << c.text;
      const auto& error = std::get<CalendarLineError>(read);
      EXPECT_EQ(error.line, c.badLine) << c.text;
      EXPECT_EQ(error.message, "Regel " + std::to_string(c.badLine) +
                                   " van de eigen bouwvak is onleesbaar; schrijf bijvoorbeeld "
                                   "2027: week 30\u201332.");
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<BouwvakWeeks>>(read)) << c.text;
    EXPECT_EQ(std::get<std::vector<BouwvakWeeks>>(read), c.weeks) << c.text;
  }
  EXPECT_EQ(bouwvakLines({{2026, 29, 31}, {2027, 30, 30}}), "2026: week 29\u201331\n2027: week 30");

  struct Closing {
    const char* text;
    std::vector<ClosingDays> days;
    int badLine = 0;
  };
  const Closing closing[] = {
      {"28-12-2026 t/m 31-12-2026 Roostervrije dagen",
       {{"Roostervrije dagen", day("2026-12-28"), day("2026-12-31")}}},
      {"28/12/26 - 2026-12-31   Kerst  \n4-1-2027",
       {{"Kerst", day("2026-12-28"), day("2026-12-31")},
        {"Sluitingsdag", day("2027-01-04"), day("2027-01-04")}}},
      {"28-12-2026 \u2013 31-12-2026", {{"Sluitingsdag", day("2026-12-28"), day("2026-12-31")}}},
      {"05-06-2026 Dag na Hemelvaart - vrij",
       {{"Dag na Hemelvaart - vrij", day("2026-06-05"), day("2026-06-05")}}},
      {"31-12-2026 t/m 28-12-2026 Terug", {}, 1},
      {"\n30-02-2026 Geen dag", {}, 2},
      {"28-12-2026 t/m Kerst", {}, 1},
      {"Kerst 28-12-2026", {}, 1},
  };
  for (const Closing& c : closing) {
    const auto read = parseClosingDayLines(c.text);
    if (c.badLine) {
      ASSERT_TRUE(std::holds_alternative<CalendarLineError>(read)) << c.text;
      EXPECT_EQ(std::get<CalendarLineError>(read).line, c.badLine) << c.text;
      EXPECT_NE(std::get<CalendarLineError>(read).message.find("eigen sluitingsdagen"),
                std::string::npos);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingDays>>(read)) << c.text;
    EXPECT_EQ(std::get<std::vector<ClosingDays>>(read), c.days) << c.text;
  }
  const std::vector<ClosingDays> days = {{"Kerst", day("2026-12-28"), day("2026-12-31")},
                                         {"Inventaris", day("2027-01-04"), day("2027-01-04")}};
  EXPECT_EQ(closingDayLines(days), "28-12-2026 t/m 31-12-2026 Kerst\n04-01-2027 Inventaris");
  EXPECT_EQ(std::get<std::vector<ClosingDays>>(parseClosingDayLines(closingDayLines(days))), days);
}

TEST(WorkCalendarText, DatesAsTyped) {
  const std::pair<const char*, const char*> cases[] = {
      {"28-12-2026", "2026-12-28"},
      {" 4-1-2027 ", "2027-01-04"},
      {"4/1/27", "2027-01-04"},
      {"04.01.2027", "2027-01-04"},
      {"2027-01-04", "2027-01-04"},
      {"29-02-2028", "2028-02-29"},
      {"29-02-2027", ""},
      {"2027-1-4", ""},
      {"04-01-027", ""},
      {"004-01-2027", ""},
      {"04--01-2027", ""},
      {"04-01-2027x", ""},
      {"", ""},
      {"04-01", ""},
      {"-04-01-2027", ""},
  };
  for (const auto& [typed, iso] : cases) {
    const auto parsed = parseTypedDate(typed);
    EXPECT_EQ(parsed ? parsed->text() : std::string(), iso) << typed;
  }
}

}  // namespace
}  // namespace bw
