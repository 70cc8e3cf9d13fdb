/*
 * Reads ISO weeks from strict or typed text, finds a week's Monday and a year's week count, and
 * maps the calendar enums to their stored texts and back. Both parsers and validBouwvakWeeks leave
 * out the first and last year of the IsoDate range, where a week can reach past the range's ends.
 */
#include "document/calendar_settings.h"

#include <algorithm>

namespace bw {

std::optional<IsoWeek> parseIsoWeek(std::string_view text) {
  if (text.size() != 8 || text[4] != '-' || (text[5] != 'W' && text[5] != 'w')) return std::nullopt;
  const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
    int n = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      n = n * 10 + (text[i] - '0');
    }
    return n;
  };
  const auto year = digits(0, 4);
  const auto week = digits(6, 2);
  if (!year || !week || *year < IsoDate::kMin.year() + 1 || *year > IsoDate::kMax.year() - 1 ||
      *week < 1 || *week > isoWeeksInYear(*year)) {
    return std::nullopt;
  }
  IsoWeek out;
  out.year = *year;
  out.week = *week;
  return out;
}

std::optional<IsoWeek> parseWeekText(std::string_view text, int year) {
  std::string t;
  for (char c : text) {
    // Blanks are dropped everywhere, also between digits, so "1 3" reads as 13.
    if (c != ' ' && c != '\t') t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  const auto number = [](std::string_view digits) -> std::optional<int> {
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    return n;
  };
  std::string_view rest = t;
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    const auto y = number(rest.substr(0, dash));
    // The year must have four digits, so "27-13" is refused; when present it replaces the caller's
    // year.
    if (!y || dash != 4) return std::nullopt;
    year = *y;
    rest.remove_prefix(dash + 1);
    if (!rest.empty() && rest.front() == 'w') rest.remove_prefix(1);
  } else if (rest.starts_with("week")) {
    rest.remove_prefix(4);
  } else if (rest.starts_with("wk")) {
    rest.remove_prefix(2);
  }
  const auto week = number(rest);
  // number() allows four digits because it reads years too; a week may have only two.
  if (!week || rest.size() > 2) return std::nullopt;
  if (year < IsoDate::kMin.year() + 1 || year > IsoDate::kMax.year() - 1 || *week < 1 ||
      *week > isoWeeksInYear(year)) {
    return std::nullopt;
  }
  return IsoWeek{year, *week};
}

std::string_view toText(BouwvakRegion v) {
  switch (v) {
    case BouwvakRegion::none:
      return "geen";
    case BouwvakRegion::noord:
      return "noord";
    case BouwvakRegion::midden:
      return "midden";
    case BouwvakRegion::zuid:
      return "zuid";
  }
  // Reached only by a value outside the enum.
  return "geen";
}

std::string_view toText(LiberationDayRule v) {
  switch (v) {
    case LiberationDayRule::lustrum:
      return "lustrum";
    case LiberationDayRule::everyYear:
      return "everyYear";
    case LiberationDayRule::never:
      return "never";
  }
  return "lustrum";
}

std::optional<BouwvakRegion> bouwvakRegionFromText(std::string_view text) {
  // Searching through toText keeps the texts in one place; a region missing from bouwvakRegions
  // could not be read back.
  for (BouwvakRegion r : bouwvakRegions) {
    if (toText(r) == text) return r;
  }
  return std::nullopt;
}

std::optional<LiberationDayRule> liberationDayRuleFromText(std::string_view text) {
  for (LiberationDayRule r : liberationDayRules) {
    if (toText(r) == text) return r;
  }
  return std::nullopt;
}

IsoDate isoWeekMonday(int year, int week) {
  // 4 January is always in week 1.
  const IsoDate jan4 = IsoDate::fromCivil(year, 1, 4);
  // Turns Sunday-based weekdays into days since Monday: Monday gives 0, Sunday 6. In 2027, 4
  // January is a Monday, so week 12 starts 77 days later, on 22 March.
  const int sinceMonday = (jan4.weekday() + 6) % 7;
  return addDays(jan4, -sinceMonday + 7LL * (week - 1));
}

int isoWeeksInYear(int year) {
  // 28 December is always in the year's last week.
  return isoWeekOf(IsoDate::fromCivil(year, 12, 28)).week;
}

bool validBouwvakWeeks(const BouwvakWeeks& w) {
  // The year is tested first, as isoWeeksInYear builds a date in it.
  if (w.year <= IsoDate::kMin.year() || w.year >= IsoDate::kMax.year()) return false;
  return w.fromWeek >= 1 && w.fromWeek <= w.toWeek && w.toWeek <= isoWeeksInYear(w.year);
}

}  // namespace bw
