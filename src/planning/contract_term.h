#pragma once
// The contract term of a building contract (UAV 2012 §8): a number of werkbare werkdagen, of
// calendar days, weeks or months from the aanvangsdatum, or a fixed date; onwerkbare dagen
// (weather on which the crew could not work) extend a term in werkdagen. Pure rules: the
// werkdagen are the working days of the project's calendar.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/contract.h"
#include "planning/work_calendar.h"

namespace bw {

// Why a register entry counts nothing.
enum class IgnoredReason { notAWerkdag, beforeStart, sameDayAgain };

struct IgnoredEntry {
  IsoDate date;
  IgnoredReason reason;
  friend bool operator==(const IgnoredEntry&, const IgnoredEntry&) = default;
};

struct TermOutcome {
  IsoDate deadline;          // contractual: only acknowledged onwerkbare dagen count
  IsoDate expectedDeadline;  // every entry but the disputed ones counts
  IsoDate requestBefore;     // the last day to ask for an extension: deadline − 14 days
  // For a term in werkdagen, by the contractual count through the peildatum (halves as .5).
  std::optional<double> used;
  std::optional<double> remaining;
  long long penaltyDays = 0;  // werkdagen after the deadline through the plan's end
  std::vector<IgnoredEntry> ignored;
};

// The term's deadlines: they depend on the term, its register and the calendar, never on a
// peildatum or the plan.
struct TermDeadlines {
  IsoDate deadline;          // contractual: only acknowledged onwerkbare dagen count
  IsoDate expectedDeadline;  // every entry but the disputed ones counts
  IsoDate requestBefore;     // the last day to ask for an extension: deadline − 14 days
  std::vector<IgnoredEntry> ignored;
};
TermDeadlines termDeadlines(const ContractTerm& term, const WorkCalendar& calendar);

// The term's deadlines and state at `peildatum`; `planEnd` is the plan's last day (none for an
// empty plan). A term in werkdagen counts at least 1. Exact however long the term and the
// register: a deadline that no werkdag up to 31-12-9999 reaches is that day.
TermOutcome evaluateTerm(const ContractTerm& term, const WorkCalendar& calendar, IsoDate peildatum,
                         std::optional<IsoDate> planEnd);

// Why each register entry counts nothing, in the register's order (the entries sorted by date,
// as the document keeps them); none for an entry that counts. The one rule the term, the
// register, the weekrapport and the command line count by.
std::vector<std::optional<IgnoredReason>> ignoredPerEntry(const ContractTerm& term,
                                                          const WorkCalendar& calendar);

// Why an entry was ignored, in the user's words.
std::string_view ignoredReasonText(IgnoredReason reason);

// The day before the same day `months` months later; where that month has no such day, its
// last day.
IsoDate monthsTermEnd(IsoDate start, int months);

// The Friday after Ascension Day (Hemelvaartsdag + 1), which many firms give as a day off.
IsoDate fridayAfterAscension(int year);

}  // namespace bw
