#include "planning/contract_term.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "document/messages.h"

namespace bw {
namespace {

// The calendar counts werkdagen over any span without walking day by day, so these have no
// bound of their own: a day no calendar can reach is 31-12-9999.

IsoDate nextWerkdagFrom(IsoDate date, const WorkCalendar& calendar) {
  return calendar.endAfterWorkingDays(date, 1);
}

// The n-th werkdag after `date` (n = 0: the date itself).
IsoDate werkdagenAfter(IsoDate date, int n, const WorkCalendar& calendar) {
  if (n <= 0 || date == IsoDate::kMax) return date;
  return calendar.endAfterWorkingDays(addDays(date, 1), n);
}

// What each day's entry takes off a werkdag: 1 for a whole day, 0.5 for a half one.
using Losses = std::map<IsoDate, double>;

double lossOf(const UnworkableDay& entry) {
  return entry.part == DayPart::whole ? 1.0 : 0.5;
}

// The day a term of `needed` werkdagen from `start` ends on, with the given losses (on
// werkdagen from the start on): the first werkdag by which its werkdagen less the losses reach
// `needed`. That count never falls and grows at most 1 a werkdag, so the k-th werkdag is tried
// from k = needed on and k raised by what is still short: never past the answer.
IsoDate werkdagTermEnd(IsoDate start, double needed, const Losses& losses,
                       const WorkCalendar& calendar) {
  long long k = static_cast<long long>(std::ceil(needed));
  double lost = 0;
  auto next = losses.lower_bound(start);
  for (;;) {
    const IsoDate day = calendar.endAfterWorkingDays(start, k);
    if (day == IsoDate::kMax && calendar.workingDaysBetween(start, day) < k) return day;
    for (; next != losses.end() && next->first <= day; ++next) lost += next->second;
    const double short_ = needed - (static_cast<double>(k) - lost);
    if (short_ <= 0) return day;
    k += static_cast<long long>(std::ceil(short_));
  }
}

}  // namespace

std::vector<std::optional<IgnoredReason>> ignoredPerEntry(const ContractTerm& term,
                                                          const WorkCalendar& calendar) {
  std::vector<std::optional<IgnoredReason>> out;
  out.reserve(term.register_.size());
  for (std::size_t i = 0; i < term.register_.size(); ++i) {
    const IsoDate date = term.register_[i].date;
    if (i > 0 && term.register_[i - 1].date == date) {
      out.emplace_back(IgnoredReason::sameDayAgain);
    } else if (date < term.start) {
      out.emplace_back(IgnoredReason::beforeStart);
    } else if (!calendar.isWorkingDay(date)) {
      out.emplace_back(IgnoredReason::notAWerkdag);
    } else {
      out.emplace_back();
    }
  }
  return out;
}

std::string_view ignoredReasonText(IgnoredReason reason) {
  switch (reason) {
    case IgnoredReason::notAWerkdag:
      return msg(Msg::ignoredNotAWerkdag);
    case IgnoredReason::beforeStart:
      return msg(Msg::ignoredBeforeStart);
    case IgnoredReason::sameDayAgain:
      return msg(Msg::ignoredSameDay);
  }
  return {};
}

IsoDate monthsTermEnd(IsoDate start, int months) {
  const int index = start.year() * 12 + (start.month() - 1) + months;
  const int year = index / 12;
  const int month = index % 12 + 1;
  if (start.day() > daysInMonth(year, month)) {
    return IsoDate::fromCivil(year, month, daysInMonth(year, month));
  }
  return addDays(IsoDate::fromCivil(year, month, start.day()), -1);
}

IsoDate fridayAfterAscension(int year) {
  return addDays(easterSunday(year), 40);
}

namespace {

// The register as the term counts it: the losses of the entries that count (the contractual
// ones, and those expected to be granted) and the entries that count nothing.
struct Counted {
  Losses contractual;
  Losses expected;
  std::vector<IgnoredEntry> ignored;
};

Counted countRegister(const ContractTerm& term, const WorkCalendar& calendar) {
  Counted out;
  // The register in date order (as the document keeps it; a term made otherwise is sorted
  // here): one entry a day counts (the first), the rest are named.
  const auto byDate = [](const UnworkableDay& a, const UnworkableDay& b) {
    return a.date < b.date;
  };
  ContractTerm sorted;
  const ContractTerm* inOrder = &term;
  if (!std::is_sorted(term.register_.begin(), term.register_.end(), byDate)) {
    sorted = term;
    std::vector<UnworkableDay>& entries = sorted.register_.edit();
    std::stable_sort(entries.begin(), entries.end(), byDate);
    inOrder = &sorted;
  }
  const auto reasons = ignoredPerEntry(*inOrder, calendar);
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    const UnworkableDay& entry = inOrder->register_[i];
    if (reasons[i]) {
      out.ignored.push_back({entry.date, *reasons[i]});
      continue;
    }
    if (entry.status == EntryStatus::acknowledged) out.contractual[entry.date] = lossOf(entry);
    if (entry.status != EntryStatus::disputed) out.expected[entry.date] = lossOf(entry);
  }
  return out;
}

// The werkdagen a term in werkdagen needs: at least 1, and the verlenging on top.
double werkdagenNeeded(const ContractTerm& term) {
  return std::max(1, term.value) + std::max(0, term.extension);
}

TermDeadlines deadlinesOf(const ContractTerm& term, const WorkCalendar& calendar,
                          const Counted& counted) {
  TermDeadlines out;
  if (term.kind == TermKind::workingDays) {
    const double needed = werkdagenNeeded(term);
    out.deadline = werkdagTermEnd(term.start, needed, counted.contractual, calendar);
    out.expectedDeadline = werkdagTermEnd(term.start, needed, counted.expected, calendar);
  } else {
    IsoDate end;
    const int n = std::max(0, term.value);
    switch (term.kind) {
      case TermKind::calendarDays:
        end = addDays(term.start, n - 1);
        break;
      case TermKind::weeks:
        end = addDays(term.start, 7LL * n - 1);
        break;
      case TermKind::months:
        end = monthsTermEnd(term.start, n);
        break;
      default:
        end = term.date;
        break;
    }
    // A deadline that is no werkdag moves to the next one; the verlenging follows it.
    out.deadline =
        werkdagenAfter(nextWerkdagFrom(end, calendar), std::max(0, term.extension), calendar);
    out.expectedDeadline = out.deadline;
  }
  out.requestBefore = addDays(out.deadline, -14);
  out.ignored = counted.ignored;
  return out;
}

}  // namespace

TermDeadlines termDeadlines(const ContractTerm& term, const WorkCalendar& calendar) {
  return deadlinesOf(term, calendar, countRegister(term, calendar));
}

TermOutcome evaluateTerm(const ContractTerm& term, const WorkCalendar& calendar, IsoDate peildatum,
                         std::optional<IsoDate> planEnd) {
  const Counted counted = countRegister(term, calendar);
  TermDeadlines deadlines = deadlinesOf(term, calendar, counted);
  TermOutcome out;
  out.deadline = deadlines.deadline;
  out.expectedDeadline = deadlines.expectedDeadline;
  out.requestBefore = deadlines.requestBefore;
  out.ignored = std::move(deadlines.ignored);
  if (term.kind == TermKind::workingDays) {
    const double needed = werkdagenNeeded(term);
    // Through the peildatum, never past the deadline: the werkdagen less what was lost.
    const IsoDate through = std::min(peildatum, out.deadline);
    double used = through < term.start
                      ? 0.0
                      : static_cast<double>(calendar.workingDaysBetween(term.start, through));
    for (auto it = counted.contractual.lower_bound(term.start); it != counted.contractual.end();
         ++it) {
      if (it->first > through) break;
      used -= it->second;
    }
    out.used = used;
    out.remaining = std::max(0.0, needed - used);
  }
  if (planEnd && *planEnd > out.deadline) {
    out.penaltyDays = calendar.workingDaysBetween(addDays(out.deadline, 1), *planEnd);
  }
  return out;
}

}  // namespace bw
