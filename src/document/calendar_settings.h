#pragma once
// A project's working calendar as the document keeps it: the holiday choices, the bouwvak
// region and weeks, closing days; and the ISO weeks that bouwvak weeks are given in. The days
// off and the working days they leave are worked out by the planning rules.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/calendar.h"

namespace bw {

// Bevrijdingsdag (5 May) is a day off in lustrum years (2025, 2030, …) by default.
enum class LiberationDayRule { lustrum, everyYear, never };

struct HolidayRules {
  LiberationDayRule liberationDay = LiberationDayRule::lustrum;
  bool goodFriday = false;            // a working day unless chosen
  bool fridayAfterAscension = false;  // many firms give it as a collective day off
  friend bool operator==(const HolidayRules&, const HolidayRules&) = default;
};

// The regions for which the building trade advises its summer holiday (bouwvak).
enum class BouwvakRegion { none, noord, midden, zuid };
inline constexpr std::array<BouwvakRegion, 4> bouwvakRegions = {
    BouwvakRegion::none, BouwvakRegion::noord, BouwvakRegion::midden, BouwvakRegion::zuid};
inline constexpr std::array<LiberationDayRule, 3> liberationDayRules = {
    LiberationDayRule::lustrum, LiberationDayRule::everyYear, LiberationDayRule::never};

// Stored texts ("geen", "noord", "midden", "zuid"; "lustrum", "everyYear", "never") and their
// exact reverse.
std::string_view toText(BouwvakRegion v);
std::string_view toText(LiberationDayRule v);
std::optional<BouwvakRegion> bouwvakRegionFromText(std::string_view text);
std::optional<LiberationDayRule> liberationDayRuleFromText(std::string_view text);

// A year's bouwvak in ISO weeks, both included ("week 30–32": Monday of week 30 to Friday of
// week 32).
struct BouwvakWeeks {
  int year = 0;
  int fromWeek = 0;
  int toWeek = 0;
  friend bool operator==(const BouwvakWeeks&, const BouwvakWeeks&) = default;
};

// A firm's own closing days (roostervrije dagen): a named range, both days included.
struct ClosingDays {
  std::string name;
  IsoDate startDate;
  IsoDate endDate;
  friend bool operator==(const ClosingDays&, const ClosingDays&) = default;
};

// A project's working calendar. The default is what every project without its own choice
// gets: the public holidays with Bevrijdingsdag in lustrum years, no bouwvak, no closing days,
// durations shown in calendar days.
struct WorkCalendarSettings {
  BouwvakRegion region = BouwvakRegion::none;
  HolidayRules holidays;
  std::vector<BouwvakWeeks> bouwvak;  // the project's own weeks: one entry a year, by year
  std::vector<ClosingDays> closingDays;
  bool durationInWorkingDays = false;  // the label column and the CSV count working days
  bool successorsFollow = false;       // an edit that ends a task later pushes its successors
  bool isDefault() const { return *this == WorkCalendarSettings{}; }
  friend bool operator==(const WorkCalendarSettings&, const WorkCalendarSettings&) = default;
};

struct NamedDay {
  IsoDate date;
  std::string name;
  friend bool operator==(const NamedDay&, const NamedDay&) = default;
};

// The ISO week's Monday; `week` 1..isoWeeksInYear(year).
IsoDate isoWeekMonday(int year, int week);
// 52, or 53 for a long ISO year.
int isoWeeksInYear(int year);
// "2027-W12" (a lower-case w too): the week, when the year has it.
std::optional<IsoWeek> parseIsoWeek(std::string_view text);
// A week as a person types it: "13", "week 13", "wk 13" (in `year`), "2027-13", "2027-W13";
// letters in any case, spaces around the parts allowed.
std::optional<IsoWeek> parseWeekText(std::string_view text, int year);
// A week range that a year has: 1 <= from <= to <= its last week.
bool validBouwvakWeeks(const BouwvakWeeks& weeks);

}  // namespace bw
