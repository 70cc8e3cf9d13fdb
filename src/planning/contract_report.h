#pragma once
// What the planner says of a plan's contract term: the header line, the register's totals and
// the plan's last day, as the window, the paper and the command line show them.

#include <optional>
#include <string>
#include <vector>

#include "document/model.h"
#include "planning/contract_term.h"

namespace bw {

// The last end of a task or milestone; none for a plan without either.
std::optional<IsoDate> planLastDay(const ProjectFile& file);

struct TermSummary {
  TermOutcome outcome;
  // "Termijn 60 wwd · 23 verbruikt · 37 resterend · uiterlijk vr 28-05-2027", with the korting
  // when the plan ends after the deadline.
  std::string line;
  bool late = false;         // the plan ends after the contractual deadline
  double penaltyAmount = 0;  // korting days × korting per werkdag
};

// The summary of the plan's contract at `peildatum`; none without a contract.
std::optional<TermSummary> termSummary(const ProjectFile& file, const WorkCalendar& calendar,
                                       IsoDate peildatum);

// A count of days with its halves, as Dutch writes it: "23", "4,5".
std::string halvesText(double days);
// An amount in euro with two decimals and a thousands point: "1.234,50".
std::string euroText(double amount);
// "vr 28-05-2027"
std::string dayText(IsoDate date);

// The term as the command line prints it: one JSON object.
std::string termJson(const ContractTerm& term, const TermOutcome& outcome);

// The register's days (half days as 0.5) by status and by cause, in the order of the lists.
struct RegisterTotals {
  double all = 0;
  std::array<double, entryStatuses.size()> byStatus{};
  std::array<double, weatherCauses.size()> byCause{};
};
// Entries through `through` (all when none).
RegisterTotals registerTotals(const std::vector<UnworkableDay>& entries,
                              std::optional<IsoDate> through = std::nullopt);
// "Totaal: 3,5 dagen · Gemeld 1 · Erkend 2,5 · Vorst 2 · Regen 1,5" (zero counts left out).
std::string registerTotalsText(const RegisterTotals& totals);

}  // namespace bw
