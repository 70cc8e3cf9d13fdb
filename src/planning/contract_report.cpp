/*
 * Turns a plan's contract term and its register of unworkable days into Dutch text, JSON and
 * totals. The header line comes from evaluating the term against the plan's last day, then wording
 * the outcome by the kind of term and adding the penalty when there is one. Register entries are
 * first summed per status and cause, and those sums are then worded. Nothing is kept between
 * calls, and the small formatters for halves, euros and days are shared by the texts.
 */
#include "planning/contract_report.h"

#include <cmath>

#include "document/file_format.h"
#include "document/messages.h"
#include "document/numbers.h"

namespace bw {

std::optional<IsoDate> planLastDay(const ProjectFile& file) {
  std::optional<IsoDate> last;
  for (const Task& t : file.tasks) {
    if (!last || t.endDate > *last) last = t.endDate;
  }
  for (const Milestone& m : file.milestones) {
    if (!last || m.date > *last) last = m.date;
  }
  return last;
}

std::string halvesText(double days) {
  // Counting in whole halves keeps the rest exact: 4.5 becomes 9, which gives 4 and a remainder,
  // so "4,5".
  const long long halves = std::llround(days * 2);
  std::string out = std::to_string(halves / 2);
  // Integer division drops the sign between -1 and 0: -0.5 gives -1 half and a whole part of 0, so
  // the minus is put back for "-0,5".
  if (halves < 0 && halves / 2 == 0) out = "-0";
  if (halves % 2 != 0) out += ",5";
  return out;
}

std::string euroText(double amount) {
  const long long cents = std::llround(std::abs(amount) * 100);
  std::string whole = std::to_string(cents / 100);
  // Points go in from the right, so the places still to come do not shift: 1234567 becomes
  // 1234.567 and then 1.234.567.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) {
    whole.insert(static_cast<std::size_t>(i), ".");
  }
  const long long rest = cents % 100;
  // The sign depends on the rounded cents too, so -0.001 reads "0,00" and not "-0,00".
  return (amount < 0 && cents > 0 ? "-" : "") + whole + ',' + (rest < 10 ? "0" : "") +
         std::to_string(rest);
}

std::string dayText(IsoDate date) {
  return std::string(weekdayAbbrev(date)) + ' ' + formatDate(date);
}

std::optional<TermSummary> termSummary(const ProjectFile& file, const WorkCalendar& calendar,
                                       IsoDate peildatum) {
  if (!file.project.contract) return std::nullopt;
  const ContractTerm& term = *file.project.contract;
  TermSummary s;
  s.outcome = evaluateTerm(term, calendar, peildatum, planLastDay(file));
  const TermOutcome& o = s.outcome;
  // Only a term in working days has used and remaining counts; the other kinds show their length,
  // or for a fixed date the label of the kind.
  if (term.kind == TermKind::workingDays) {
    s.line =
        msgWith(Msg::termHeaderWorkingDays, {{"n", std::to_string(term.value + term.extension)},
                                             {"gebruikt", halvesText(o.used.value_or(0))},
                                             {"rest", halvesText(o.remaining.value_or(0))},
                                             {"datum", dayText(o.deadline)}});
  } else {
    const std::string what =
        term.kind == TermKind::date ? std::string(label(term.kind)) : termLengthText(term);
    s.line = msgWith(Msg::termHeaderOther, {{"termijn", what}, {"datum", dayText(o.deadline)}});
  }
  // Lateness is counted in working days: a plan ending on a Saturday after a Friday deadline is
  // not late when the calendar has that Saturday off.
  s.late = o.penaltyDays > 0;
  if (s.late) {
    s.penaltyAmount = static_cast<double>(o.penaltyDays) * term.penaltyPerDay;
    const std::string amount = euroText(s.penaltyAmount);
    s.line += o.penaltyDays == 1
                  ? msgWith(Msg::termHeaderLateOne, {{"bedrag", amount}})
                  : msgWith(Msg::termHeaderLate,
                            {{"n", std::to_string(o.penaltyDays)}, {"bedrag", amount}});
  }
  return s;
}

std::string termJson(const ContractTerm& term, const TermOutcome& o) {
  std::string out = "{\"start\": ";
  appendJsonString(out, term.start.text());
  out += ", \"kind\": ";
  appendJsonString(out, toText(term.kind));
  out += ", \"value\": ";
  // A fixed date has no length, so its value is null and an extra "date" key follows; the other
  // kinds leave that key out.
  out += term.kind == TermKind::date ? std::string("null") : std::to_string(term.value);
  if (term.kind == TermKind::date) {
    out += ", \"date\": ";
    appendJsonString(out, term.date.text());
  }
  out += ", \"extension\": " + std::to_string(term.extension);
  const auto optionalNumber = [&](const char* name, const std::optional<double>& v) {
    out += ", \"";
    out += name;
    out += "\": ";
    if (v) {
      appendNumber(out, *v);
    } else {
      out += "null";
    }
  };
  // Both are null unless the term is in working days, so the keys are present for every kind.
  optionalNumber("used", o.used);
  optionalNumber("remaining", o.remaining);
  const auto date = [&](const char* name, IsoDate d) {
    out += ", \"";
    out += name;
    out += "\": ";
    appendJsonString(out, d.text());
  };
  date("deadline", o.deadline);
  date("expectedDeadline", o.expectedDeadline);
  date("requestBefore", o.requestBefore);
  out += ", \"penaltyDays\": " + std::to_string(o.penaltyDays);
  out += ", \"ignored\": [";
  for (std::size_t i = 0; i < o.ignored.size(); ++i) {
    if (i > 0) out += ", ";
    out += "{\"date\": ";
    appendJsonString(out, o.ignored[i].date.text());
    out += ", \"reason\": ";
    appendJsonString(out, ignoredReasonText(o.ignored[i].reason));
    out += '}';
  }
  out += "]}\n";
  return out;
}

RegisterTotals registerTotals(const std::vector<UnworkableDay>& entries,
                              std::optional<IsoDate> through) {
  RegisterTotals t;
  // Entries are counted as given, including disputed ones and those the term would ignore. Each
  // adds the same days to the total, to one status and to one cause, so the statuses and the
  // causes each add up to the total.
  for (const UnworkableDay& e : entries) {
    if (through && e.date > *through) continue;
    const double days = e.part == DayPart::whole ? 1.0 : 0.5;
    t.all += days;
    // The enum's number is the index, so its values must follow the order of entryStatuses, by
    // which registerTotalsText picks the labels; the same goes for weatherCauses.
    t.byStatus[static_cast<std::size_t>(e.status)] += days;
    t.byCause[static_cast<std::size_t>(e.cause)] += days;
  }
  return t;
}

std::string registerTotalsText(const RegisterTotals& totals) {
  std::string per;
  const auto add = [&](std::string_view name, double days) {
    // Comparing with == is sound here, as sums of 0.5 and 1 are exact in a double.
    if (days == 0) return;
    if (!per.empty()) per += " · ";
    per += std::string(name) + ' ' + halvesText(days);
  };
  for (std::size_t i = 0; i < entryStatuses.size(); ++i) {
    add(label(entryStatuses[i]), totals.byStatus[i]);
  }
  for (std::size_t i = 0; i < weatherCauses.size(); ++i) {
    add(label(weatherCauses[i]), totals.byCause[i]);
  }
  const std::string days = halvesText(totals.all) + (totals.all == 1 ? " dag" : " dagen");
  std::string out = msgWith(Msg::registerTotals, {{"n", days}, {"per", per}});
  // Without any parts the message would end in its separator, which is cut off here. This relies
  // on the message text ending with that separator and then "per"; the size is in bytes, as the
  // dot takes more than one.
  if (per.empty()) out.resize(out.size() - std::string_view(" · ").size());
  return out;
}

}  // namespace bw
