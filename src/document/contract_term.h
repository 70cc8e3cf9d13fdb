#pragma once
// The contract term of a building contract (UAV 2012 §8): a number of werkbare werkdagen, of
// calendar days, weeks or months from the aanvangsdatum, or a fixed date; onwerkbare dagen
// (weather on which the crew could not work) extend a term in werkdagen. Pure rules: which
// days are werkdagen is the caller's working calendar, handed in as a test.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/calendar.h"

namespace bw {

enum class TermKind { workingDays, calendarDays, weeks, months, date };
enum class DayPart { whole, half };
enum class WeatherCause { frost, rain, wind, snow, other };
enum class EntryStatus { reported, weeklyReport, acknowledged, disputed };

// One day in the register of onwerkbare dagen.
struct UnworkableDay {
  IsoDate date;
  DayPart part = DayPart::whole;
  WeatherCause cause = WeatherCause::other;
  std::optional<double> hours;  // hours lost, when recorded
  EntryStatus status = EntryStatus::reported;
  std::string remark;
  friend bool operator==(const UnworkableDay&, const UnworkableDay&) = default;
};

struct ContractTerm {
  IsoDate start;                       // the aanvangsdatum: day 1 of every kind
  TermKind kind = TermKind::workingDays;
  int value = 0;                       // the number of days, weeks or months (not for `date`)
  IsoDate date;                        // the fixed date (only for `date`)
  int extension = 0;                   // verlenging: werkdagen granted on top, for every kind
  std::vector<UnworkableDay> register_;
};

// Whether a date is a werkdag: a working day of the project's calendar.
using WerkdagTest = std::function<bool(IsoDate)>;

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

// The term's deadlines and state at `peildatum`; `planEnd` is the plan's last day (none for an
// empty plan). The value of a term in werkdagen must be at least 1; the walk is bounded, and a
// calendar without werkdagen ends it at the bound.
TermOutcome evaluateTerm(const ContractTerm& term, const WerkdagTest& isWerkdag, IsoDate peildatum,
                         std::optional<IsoDate> planEnd);

// The day before the same day `months` months later; where that month has no such day, its
// last day.
IsoDate monthsTermEnd(IsoDate start, int months);

// The Friday after Ascension Day (Hemelvaartsdag + 1), which many firms give as a day off.
IsoDate fridayAfterAscension(int year);

}  // namespace bw
