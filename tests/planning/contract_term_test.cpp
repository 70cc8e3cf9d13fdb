// The contract term in werkbare werkdagen and the register of onwerkbare dagen: the counting
// rules, each kind of term, and the deadlines a werkvoorbereider is asked for.

#include "planning/contract_term.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "planning/work_calendar.h"

namespace bw {
namespace {

IsoDate d(const char* text) {
  return *IsoDate::parse(text);
}

// Region Midden, the Friday after Ascension Day off or not.
WorkCalendar midden(bool fridayAfterAscensionOff) {
  WorkCalendarSettings settings;
  settings.region = BouwvakRegion::midden;
  settings.holidays.fridayAfterAscension = fridayAfterAscensionOff;
  return WorkCalendar(settings);
}

ContractTerm werkdagen(const char* start, int n) {
  ContractTerm term;
  term.start = d(start);
  term.kind = TermKind::workingDays;
  term.value = n;
  return term;
}

UnworkableDay entry(const char* date, EntryStatus status, DayPart part = DayPart::whole) {
  UnworkableDay e;
  e.date = d(date);
  e.status = status;
  e.part = part;
  e.cause = WeatherCause::frost;
  return e;
}

TEST(ContractTerm, TheWorkedExampleOfSixtyWerkdagenFromTheFirstOfMarch2027) {
  // Not werkdagen: Tweede Paasdag 29 March, Koningsdag 27 April, Hemelvaart 6 May (and the
  // Friday after, when chosen), Tweede Pinksterdag 17 May. Good Friday and 5 May are.
  const ContractTerm term = werkdagen("2027-03-01", 60);
  const TermOutcome withFriday = evaluateTerm(term, midden(true), d("2027-03-01"), std::nullopt);
  EXPECT_EQ(withFriday.deadline, d("2027-05-28"));
  EXPECT_EQ(withFriday.expectedDeadline, d("2027-05-28"));
  EXPECT_EQ(withFriday.requestBefore, d("2027-05-14"));
  const TermOutcome without = evaluateTerm(term, midden(false), d("2027-03-01"), std::nullopt);
  EXPECT_EQ(without.deadline, d("2027-05-27"));
  EXPECT_EQ(fridayAfterAscension(2027), d("2027-05-07"));
}

TEST(ContractTerm, OnwerkbareDagenByStatusAndPart) {
  const WorkCalendar werkdag = midden(true);
  struct Case {
    const char* what;
    std::vector<UnworkableDay> entries;
    const char* deadline;
    const char* expected;
    std::vector<IgnoredEntry> ignored;
  } cases[] = {
      {"none", {}, "2027-03-12", "2027-03-12", {}},
      {"a whole acknowledged day",
       {entry("2027-03-03", EntryStatus::acknowledged)},
       "2027-03-15",
       "2027-03-15",
       {}},
      {"two halves make a day",
       {entry("2027-03-03", EntryStatus::acknowledged, DayPart::half),
        entry("2027-03-04", EntryStatus::acknowledged, DayPart::half)},
       "2027-03-15",
       "2027-03-15",
       {}},
      {"one half: the next werkdag",
       {entry("2027-03-03", EntryStatus::acknowledged, DayPart::half)},
       "2027-03-15",
       "2027-03-15",
       {}},
      {"reported counts only as expected",
       {entry("2027-03-03", EntryStatus::reported), entry("2027-03-04", EntryStatus::weeklyReport)},
       "2027-03-12",
       "2027-03-16",
       {}},
      {"disputed counts nowhere",
       {entry("2027-03-03", EntryStatus::disputed)},
       "2027-03-12",
       "2027-03-12",
       {}},
      {"a Saturday and a holiday are ignored",
       {entry("2027-03-06", EntryStatus::acknowledged),
        entry("2027-03-29", EntryStatus::acknowledged)},
       "2027-03-12",
       "2027-03-12",
       {{d("2027-03-06"), IgnoredReason::notAWerkdag},
        {d("2027-03-29"), IgnoredReason::notAWerkdag}}},
      {"before the start, and a day entered twice",
       {entry("2027-02-26", EntryStatus::acknowledged),
        entry("2027-03-03", EntryStatus::acknowledged),
        entry("2027-03-03", EntryStatus::acknowledged, DayPart::half)},
       "2027-03-15",
       "2027-03-15",
       {{d("2027-02-26"), IgnoredReason::beforeStart},
        {d("2027-03-03"), IgnoredReason::sameDayAgain}}},
      {"a register out of date order counts as the sorted one",
       {entry("2027-03-03", EntryStatus::acknowledged),
        entry("2027-02-26", EntryStatus::acknowledged),
        entry("2027-03-03", EntryStatus::acknowledged, DayPart::half)},
       "2027-03-15",
       "2027-03-15",
       {{d("2027-02-26"), IgnoredReason::beforeStart},
        {d("2027-03-03"), IgnoredReason::sameDayAgain}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContractTerm term = werkdagen("2027-03-01", 10);
    term.register_ = c.entries;
    const TermOutcome out = evaluateTerm(term, werkdag, d("2027-03-01"), std::nullopt);
    EXPECT_EQ(out.deadline, d(c.deadline));
    EXPECT_EQ(out.expectedDeadline, d(c.expected));
    EXPECT_EQ(out.ignored, c.ignored);
    // The deadlines alone, as the chart and the MS Project export ask for them.
    const TermDeadlines only = termDeadlines(term, werkdag);
    EXPECT_EQ(only.deadline, out.deadline);
    EXPECT_EQ(only.expectedDeadline, out.expectedDeadline);
    EXPECT_EQ(only.requestBefore, out.requestBefore);
    EXPECT_EQ(only.ignored, out.ignored);
  }
}

TEST(ContractTerm, EveryKindOfTermAndTheVerlenging) {
  const WorkCalendar werkdag = midden(true);
  struct Case {
    const char* what;
    TermKind kind;
    const char* start;
    int value;
    const char* date;
    int extension;
    const char* deadline;
  } cases[] = {
      {"10 kalenderdagen", TermKind::calendarDays, "2027-03-01", 10, "", 0, "2027-03-10"},
      {"2 weken end on a Sunday: the Monday", TermKind::weeks, "2027-03-01", 2, "", 0,
       "2027-03-15"},
      {"1 maand", TermKind::months, "2027-03-01", 1, "", 0, "2027-03-31"},
      {"1 maand from the 31st: the last of February, a Sunday", TermKind::months, "2027-01-31", 1,
       "", 0, "2027-03-01"},
      {"13 maanden across a year", TermKind::months, "2026-12-15", 13, "", 0, "2028-01-14"},
      {"a date on Koningsdag", TermKind::date, "2027-03-01", 0, "2027-04-27", 0, "2027-04-28"},
      {"a date with 2 werkdagen verlenging", TermKind::date, "2027-03-01", 0, "2027-04-27", 2,
       "2027-04-30"},
      {"kalenderdagen ending just before Hemelvaart, plus one", TermKind::calendarDays,
       "2027-05-01", 5, "", 1, "2027-05-10"},
      {"werkdagen with verlenging and the onwerkbare dag", TermKind::workingDays, "2027-03-01", 10,
       "", 2, "2027-03-17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContractTerm term;
    term.start = d(c.start);
    term.kind = c.kind;
    term.value = c.value;
    if (*c.date) term.date = d(c.date);
    term.extension = c.extension;
    // An onwerkbare dag changes nothing for a term that is not in werkdagen.
    term.register_ = {entry("2027-03-03", EntryStatus::acknowledged)};
    const TermOutcome out = evaluateTerm(term, werkdag, d("2027-03-01"), std::nullopt);
    EXPECT_EQ(out.deadline, d(c.deadline)) << out.deadline.text();
    EXPECT_EQ(out.used.has_value(), c.kind == TermKind::workingDays);
  }
  EXPECT_EQ(monthsTermEnd(d("2028-01-31"), 1), d("2028-02-29"));  // a leap year
  EXPECT_EQ(monthsTermEnd(d("2027-03-31"), 1), d("2027-04-30"));
}

TEST(ContractTerm, ATermAcrossTheBouwvak) {
  WorkCalendarSettings settings;
  settings.region = BouwvakRegion::midden;
  settings.bouwvak = {{2027, 30, 32}};  // the project's own weeks
  const WorkCalendar calendar(settings);
  const auto weeks = bouwvakOf(2027, settings);
  ASSERT_TRUE(weeks);
  const IsoDate firstOff = isoWeekMonday(2027, weeks->fromWeek);
  const IsoDate backMonday = isoWeekMonday(2027, weeks->toWeek + 1);
  // Five werkdagen before the bouwvak, five after it.
  const ContractTerm term = [&] {
    ContractTerm t;
    t.start = addDays(firstOff, -7);
    t.kind = TermKind::workingDays;
    t.value = 10;
    return t;
  }();
  const TermOutcome out = evaluateTerm(term, calendar, term.start, std::nullopt);
  EXPECT_EQ(out.deadline, addDays(backMonday, 4));
}

TEST(ContractTerm, UsedRemainingAndKortingAtThePeildatum) {
  ContractTerm term = werkdagen("2027-03-01", 10);
  term.register_ = {entry("2027-03-02", EntryStatus::acknowledged, DayPart::half),
                    entry("2027-03-03", EntryStatus::reported)};
  const WorkCalendar werkdag = midden(true);
  // Through Friday 5 March: five werkdagen, half of one onwerkbaar (the reported one does not
  // count contractually).
  TermOutcome out = evaluateTerm(term, werkdag, d("2027-03-05"), std::nullopt);
  EXPECT_EQ(out.used, 4.5);
  EXPECT_EQ(out.remaining, 5.5);
  EXPECT_EQ(out.deadline, d("2027-03-15"));
  EXPECT_EQ(out.penaltyDays, 0);
  // Before the start nothing is used; long after the deadline nothing remains.
  out = evaluateTerm(term, werkdag, d("2027-02-01"), std::nullopt);
  EXPECT_EQ(out.used, 0.0);
  out = evaluateTerm(term, werkdag, d("2027-12-01"), std::nullopt);
  EXPECT_EQ(out.remaining, 0.0);
  // Plans that end three and five werkdagen late (a weekend between), and one in time.
  EXPECT_EQ(evaluateTerm(term, werkdag, d("2027-03-05"), d("2027-03-18")).penaltyDays, 3);
  EXPECT_EQ(evaluateTerm(term, werkdag, d("2027-03-05"), d("2027-03-22")).penaltyDays, 5);
  EXPECT_EQ(evaluateTerm(term, werkdag, d("2027-03-05"), d("2027-03-15")).penaltyDays, 0);
}

// The longest term a file may hold — 5 000 werkdagen, 5 000 of verlenging and a register of
// 10 000 acknowledged whole days, one on each werkdag after the start — ends on the 20 000th
// werkdag, some 77 years on: no bound of the count cuts it short.
TEST(ContractTerm, TheLongestTermIsCountedToItsEnd) {
  const WorkCalendar werkdag = midden(false);
  ContractTerm term = werkdagen("2027-01-04", contractLimits::kMaxTermValue);
  term.extension = contractLimits::kMaxTermValue;
  std::vector<UnworkableDay>& days = term.register_.edit();
  for (IsoDate day = term.start; days.size() < contractLimits::kMaxRegisterEntries;
       day = addDays(day, 1)) {
    if (werkdag.isWorkingDay(day)) {
      days.push_back(entry(day.text().c_str(), EntryStatus::acknowledged));
    }
  }
  const TermOutcome out = evaluateTerm(term, werkdag, term.start, std::nullopt);
  EXPECT_EQ(out.deadline, werkdag.endAfterWorkingDays(term.start, 20000));
  EXPECT_GT(daysBetween(term.start, out.deadline), 20000);
  EXPECT_EQ(out.expectedDeadline, out.deadline);
}

// The term's length in words, in the singular for one.
TEST(ContractTerm, TheLengthReadsInTheSingularForOne) {
  const std::pair<TermKind, std::vector<std::string>> cases[] = {
      {TermKind::workingDays, {"1 werkbare werkdag", "60 werkbare werkdagen"}},
      {TermKind::calendarDays, {"1 kalenderdag", "60 kalenderdagen"}},
      {TermKind::weeks, {"1 week", "60 weken"}},
      {TermKind::months, {"1 maand", "60 maanden"}}};
  for (const auto& [kind, texts] : cases) {
    ContractTerm term;
    term.kind = kind;
    term.value = 1;
    EXPECT_EQ(termLengthText(term), texts[0]);
    term.value = 60;
    EXPECT_EQ(termLengthText(term), texts[1]);
  }
}

TEST(ContractTerm, TheContractualDeadlineIsNeverLaterThanTheExpectedOne) {
  const WorkCalendar werkdag = midden(true);
  std::mt19937 random(20270301);
  const EntryStatus statuses[] = {EntryStatus::reported, EntryStatus::weeklyReport,
                                  EntryStatus::acknowledged, EntryStatus::disputed};
  for (int round = 0; round < 300; ++round) {
    ContractTerm term = werkdagen("2027-01-04", 1 + static_cast<int>(random() % 120));
    term.extension = static_cast<int>(random() % 5);
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      UnworkableDay e;
      e.date = addDays(term.start, static_cast<int>(random() % 200) - 5);
      e.part = random() % 2 ? DayPart::whole : DayPart::half;
      e.status = statuses[random() % 4];
      term.register_.push_back(e);
    }
    const TermOutcome out = evaluateTerm(term, werkdag, addDays(term.start, 60), std::nullopt);
    // The deadline as a day-by-day walk finds it: the first werkdag by which the werkdagen less
    // the acknowledged losses (the first entry of a day) reach the term.
    std::map<IsoDate, double> lost;
    std::set<IsoDate> seen;
    for (const UnworkableDay& e : term.register_) {
      if (!seen.insert(e.date).second) continue;
      if (e.status == EntryStatus::acknowledged && e.date >= term.start &&
          werkdag.isWorkingDay(e.date)) {
        lost[e.date] = e.part == DayPart::whole ? 1.0 : 0.5;
      }
    }
    IsoDate walked = term.start;
    for (double sum = 0;; walked = addDays(walked, 1)) {
      if (!werkdag.isWorkingDay(walked)) continue;
      sum += 1.0 - (lost.contains(walked) ? lost[walked] : 0.0);
      if (sum >= term.value + term.extension) break;
    }
    ASSERT_EQ(out.deadline, walked) << "round " << round;
    ASSERT_LE(out.deadline, out.expectedDeadline) << "round " << round;
    ASSERT_TRUE(werkdag.isWorkingDay(out.deadline)) << "round " << round;
    ASSERT_GE(*out.remaining, 0.0);
  }
}

}  // namespace
}  // namespace bw
