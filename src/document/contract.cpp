/*
 * Maps the contract enums to stored texts and to the labels the user reads, and inserts register
 * entries by date. The lookup tables are indexed by enumerator value, so they must keep the order
 * of their enum, and a new enumerator needs a place in each. Reading back goes through the value
 * arrays of the header.
 */
#include "document/contract.h"

#include <algorithm>

#include "document/messages.h"

namespace bw {
namespace {

// Tries toText on each listed value, so writing and reading share one set of texts; an unknown
// text gives nothing.
template <typename E, std::size_t N>
std::optional<E> fromText(std::string_view text, const std::array<E, N>& all) {
  for (const E v : all) {
    if (toText(v) == text) return v;
  }
  return std::nullopt;
}

}  // namespace

std::string_view toText(TermKind v) {
  static constexpr std::string_view k[] = {"workingDays", "calendarDays", "weeks", "months",
                                           "date"};
  return k[static_cast<std::size_t>(v)];
}
std::string_view toText(DayPart v) {
  return v == DayPart::half ? "half" : "whole";
}
std::string_view toText(WeatherCause v) {
  static constexpr std::string_view k[] = {"frost", "rain", "wind", "snow", "other"};
  return k[static_cast<std::size_t>(v)];
}
std::string_view toText(EntryStatus v) {
  static constexpr std::string_view k[] = {"reported", "weeklyReport", "acknowledged", "disputed"};
  return k[static_cast<std::size_t>(v)];
}
std::optional<TermKind> termKindFromText(std::string_view t) {
  return fromText(t, termKinds);
}
std::optional<DayPart> dayPartFromText(std::string_view t) {
  return fromText(t, dayParts);
}
std::optional<WeatherCause> weatherCauseFromText(std::string_view t) {
  return fromText(t, weatherCauses);
}
std::optional<EntryStatus> entryStatusFromText(std::string_view t) {
  return fromText(t, entryStatuses);
}

std::string_view label(TermKind v) {
  static constexpr Msg k[] = {Msg::termWorkingDays, Msg::termCalendarDays, Msg::termWeeks,
                              Msg::termMonths, Msg::termDate};
  return msg(k[static_cast<std::size_t>(v)]);
}
std::string termLengthText(const ContractTerm& term) {
  // The last entry keeps the table as long as the enum, so the index stays in bounds for a fixed
  // date too.
  static constexpr Msg one[] = {Msg::termWorkingDayOne, Msg::termCalendarDayOne, Msg::termWeekOne,
                                Msg::termMonthOne, Msg::termDate};
  const std::string_view unit =
      term.value == 1 ? msg(one[static_cast<std::size_t>(term.kind)]) : label(term.kind);
  return std::to_string(term.value) + ' ' + std::string(unit);
}

std::string_view label(DayPart v) {
  return msg(v == DayPart::half ? Msg::partHalf : Msg::partWhole);
}
std::string_view label(WeatherCause v) {
  static constexpr Msg k[] = {Msg::causeFrost, Msg::causeRain, Msg::causeWind, Msg::causeSnow,
                              Msg::causeOther};
  return msg(k[static_cast<std::size_t>(v)]);
}
std::string_view label(EntryStatus v) {
  static constexpr Msg k[] = {Msg::statusReported, Msg::statusWeeklyReport, Msg::statusAcknowledged,
                              Msg::statusDisputed};
  return msg(k[static_cast<std::size_t>(v)]);
}

void insertByDate(std::vector<UnworkableDay>& register_, UnworkableDay entry) {
  // Finds the first entry with a later date: with entries on the 3rd, 5th, 5th and 8th, a new 5th
  // goes before the 8th. This is a binary search, so the register must already be in date order.
  const auto at =
      std::upper_bound(register_.begin(), register_.end(), entry.date,
                       [](IsoDate date, const UnworkableDay& e) { return date < e.date; });
  // Insertion shifts the later entries and may reallocate, so iterators and references into the
  // register should not be kept across the call.
  register_.insert(at, std::move(entry));
}

}  // namespace bw
