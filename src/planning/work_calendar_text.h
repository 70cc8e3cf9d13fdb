#pragma once
// The working calendar's lists as the settings form shows and takes them, one entry a line:
// the own bouwvak as "2027: week 30–32", closing days as "28-12-2026 t/m 31-12-2026 Name".

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "planning/work_calendar.h"

namespace bw {

// A line that could not be read: its number, from 1, and the Dutch message that names it.
struct CalendarLineError {
  int line = 0;
  std::string message;
};

std::string bouwvakLines(const std::vector<BouwvakWeeks>& weeks);
// "2027: week 30–32", "2027 week 30-32", "2027: 30 t/m 32", "2027: week 31" (one week); empty
// lines are skipped; of two lines for one year the last counts; the result is by year. A week
// the year does not have makes the line unreadable.
std::variant<std::vector<BouwvakWeeks>, CalendarLineError> parseBouwvakLines(std::string_view text);

std::string closingDayLines(const std::vector<ClosingDays>& days);
// "28-12-2026 t/m 31-12-2026 Roostervrije dagen", "28-12-2026 - 31-12-2026 …", or one day
// "04-01-2027 Inventaris"; dates as typed in a date field; a line without a name is called
// "Sluitingsdag"; an end before the start makes the line unreadable.
std::variant<std::vector<ClosingDays>, CalendarLineError> parseClosingDayLines(
    std::string_view text);

}  // namespace bw
