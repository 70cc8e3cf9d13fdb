#pragma once
// The contract term of a building contract as the document keeps it (UAV 2012 §8): its kind
// and length from the aanvangsdatum, the verlenging, the korting, and the register of
// onwerkbare dagen. The deadlines it gives are worked out by the planning rules.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/calendar.h"
#include "document/shared_list.h"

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

inline constexpr std::array<TermKind, 5> termKinds = {TermKind::workingDays, TermKind::calendarDays,
                                                      TermKind::weeks, TermKind::months,
                                                      TermKind::date};
inline constexpr std::array<DayPart, 2> dayParts = {DayPart::whole, DayPart::half};
inline constexpr std::array<WeatherCause, 5> weatherCauses = {
    WeatherCause::frost, WeatherCause::rain, WeatherCause::wind, WeatherCause::snow,
    WeatherCause::other};
inline constexpr std::array<EntryStatus, 4> entryStatuses = {
    EntryStatus::reported, EntryStatus::weeklyReport, EntryStatus::acknowledged,
    EntryStatus::disputed};

// Stored texts ("workingDays", "half", "frost", "acknowledged") and their exact reverse.
std::string_view toText(TermKind v);
std::string_view toText(DayPart v);
std::string_view toText(WeatherCause v);
std::string_view toText(EntryStatus v);
std::optional<TermKind> termKindFromText(std::string_view text);
std::optional<DayPart> dayPartFromText(std::string_view text);
std::optional<WeatherCause> weatherCauseFromText(std::string_view text);
std::optional<EntryStatus> entryStatusFromText(std::string_view text);
// What the user reads: "werkbare werkdagen", "Halve dag", "Vorst", "Erkend".
std::string_view label(TermKind v);
std::string_view label(DayPart v);
std::string_view label(WeatherCause v);
std::string_view label(EntryStatus v);

// What a contract holds within bounds: a term of at most kMaxTermValue days, weeks or months,
// a verlenging of at most that many werkdagen, a register of at most kMaxRegisterEntries days,
// texts of at most kMaxText bytes.
namespace contractLimits {
inline constexpr int kMaxTermValue = 5000;
inline constexpr std::size_t kMaxRegisterEntries = 10000;
inline constexpr double kMaxPenalty = 1e9;
inline constexpr double kDefaultPenalty = 60;  // euro per werkdag, the UAV's fallback
inline constexpr double kMaxHours = 24;
// UAV §8: lost hours from which a day counts as a whole or a half onwerkbare day.
inline constexpr double kWholeDayHours = 5;
inline constexpr double kHalfDayHours = 2;
inline constexpr std::size_t kMaxText = 2000;  // bytes of a name, number or remark
}  // namespace contractLimits

struct ContractTerm {
  IsoDate start;  // the aanvangsdatum: day 1 of every kind
  TermKind kind = TermKind::workingDays;
  int value = 1;      // the number of days, weeks or months (not for `date`)
  IsoDate date;       // the fixed date (only for `date`)
  int extension = 0;  // verlenging: werkdagen granted on top, for every kind
  double penaltyPerDay = contractLimits::kDefaultPenalty;  // korting in euro per werkdag
  std::string client;                                      // the opdrachtgever
  std::string reference;                                   // the bestek number
  // In date order; undo copies of the document share it until it changes.
  SharedList<UnworkableDay> register_;
  friend bool operator==(const ContractTerm&, const ContractTerm&) = default;
};

// Puts an entry among the register's in date order (after those of the same day).
void insertByDate(std::vector<UnworkableDay>& register_, UnworkableDay entry);

// The term's length as read: "60 werkbare werkdagen", "1 maand", "3 weken", "1 kalenderdag"
// (not for a fixed date).
std::string termLengthText(const ContractTerm& term);

}  // namespace bw
