#include "document/contract_term.h"

#include <algorithm>
#include <map>

#include "document/work_calendar.h"

namespace bw {
namespace {

// Far beyond any building term (about 55 years of werkdagen): a calendar without werkdagen
// ends the walk here instead of never.
constexpr int kWalkBound = 20000;

IsoDate nextWerkdagFrom(IsoDate date, const WerkdagTest& isWerkdag) {
  for (int i = 0; i < kWalkBound && !isWerkdag(date); ++i) date = addDays(date, 1);
  return date;
}

// The n-th werkdag after `date` (n = 0: the date itself).
IsoDate werkdagenAfter(IsoDate date, int n, const WerkdagTest& isWerkdag) {
  for (int i = 0, steps = 0; i < n && steps < kWalkBound; ++steps) {
    date = addDays(date, 1);
    if (isWerkdag(date)) ++i;
  }
  return date;
}

long long werkdagenThrough(IsoDate from, IsoDate to, const WerkdagTest& isWerkdag) {
  long long count = 0;
  for (IsoDate d = from; d <= to; d = addDays(d, 1)) count += isWerkdag(d) ? 1 : 0;
  return count;
}

// What each day's entry takes off a werkdag: 1 for a whole day, 0.5 for a half one.
using Losses = std::map<IsoDate, double>;

double lossOf(const UnworkableDay& entry) { return entry.part == DayPart::whole ? 1.0 : 0.5; }

// The day a term of `needed` werkdagen from `start` ends on, with the given losses.
IsoDate werkdagTermEnd(IsoDate start, double needed, const Losses& losses,
                       const WerkdagTest& isWerkdag) {
  double sum = 0;
  IsoDate day = start;
  for (int steps = 0; steps < kWalkBound; ++steps, day = addDays(day, 1)) {
    if (!isWerkdag(day)) continue;
    const auto loss = losses.find(day);
    sum += 1.0 - (loss == losses.end() ? 0.0 : loss->second);
    if (sum >= needed) return day;
  }
  return day;
}

}  // namespace

IsoDate monthsTermEnd(IsoDate start, int months) {
  const int index = start.year() * 12 + (start.month() - 1) + months;
  const int year = index / 12;
  const int month = index % 12 + 1;
  if (start.day() > daysInMonth(year, month)) {
    return IsoDate::fromCivil(year, month, daysInMonth(year, month));
  }
  return addDays(IsoDate::fromCivil(year, month, start.day()), -1);
}

IsoDate fridayAfterAscension(int year) { return addDays(easterSunday(year), 40); }

TermOutcome evaluateTerm(const ContractTerm& term, const WerkdagTest& isWerkdag, IsoDate peildatum,
                         std::optional<IsoDate> planEnd) {
  TermOutcome out;
  // The register in date order: one entry a day counts (the first), the rest are named.
  std::vector<UnworkableDay> entries = term.register_;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const UnworkableDay& a, const UnworkableDay& b) { return a.date < b.date; });
  Losses contractual;
  Losses expected;
  IsoDate previous;
  bool first = true;
  for (const UnworkableDay& entry : entries) {
    const bool repeated = !first && entry.date == previous;
    first = false;
    previous = entry.date;
    if (repeated) {
      out.ignored.push_back({entry.date, IgnoredReason::sameDayAgain});
    } else if (entry.date < term.start) {
      out.ignored.push_back({entry.date, IgnoredReason::beforeStart});
    } else if (!isWerkdag(entry.date)) {
      out.ignored.push_back({entry.date, IgnoredReason::notAWerkdag});
    } else {
      if (entry.status == EntryStatus::acknowledged) contractual[entry.date] = lossOf(entry);
      if (entry.status != EntryStatus::disputed) expected[entry.date] = lossOf(entry);
    }
  }

  const int extension = std::max(0, term.extension);
  if (term.kind == TermKind::workingDays) {
    const double needed = std::max(1, term.value) + extension;
    out.deadline = werkdagTermEnd(term.start, needed, contractual, isWerkdag);
    out.expectedDeadline = werkdagTermEnd(term.start, needed, expected, isWerkdag);
    double used = 0;
    for (IsoDate d = term.start; d <= peildatum && d <= out.deadline; d = addDays(d, 1)) {
      if (!isWerkdag(d)) continue;
      const auto loss = contractual.find(d);
      used += 1.0 - (loss == contractual.end() ? 0.0 : loss->second);
    }
    out.used = used;
    out.remaining = std::max(0.0, needed - used);
  } else {
    IsoDate end;
    const int n = std::max(0, term.value);
    switch (term.kind) {
      case TermKind::calendarDays: end = addDays(term.start, n - 1); break;
      case TermKind::weeks: end = addDays(term.start, 7LL * n - 1); break;
      case TermKind::months: end = monthsTermEnd(term.start, n); break;
      default: end = term.date; break;
    }
    // A deadline that is no werkdag moves to the next one; the verlenging follows it.
    out.deadline = werkdagenAfter(nextWerkdagFrom(end, isWerkdag), extension, isWerkdag);
    out.expectedDeadline = out.deadline;
  }
  out.requestBefore = addDays(out.deadline, -14);
  if (planEnd && *planEnd > out.deadline) {
    out.penaltyDays = werkdagenThrough(addDays(out.deadline, 1), *planEnd, isWerkdag);
  }
  return out;
}

}  // namespace bw
