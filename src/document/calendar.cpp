/*
 * Converts between day numbers, calendar fields and text, and builds the labels, keys, ISO weeks
 * and weekday counts on top of that. Text and fields become a day number through daysFromCivil,
 * and civilFromDays turns it back whenever a field is needed, so a date is stored as one integer.
 * Today's date comes from a replaceable source shared under a mutex; readers copy the function
 * under the lock and call it after releasing, so a source may itself call back into these
 * functions.
 */
#include "document/calendar.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "host/c_runtime.h"

namespace bw {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month and day in range).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years run from 1 March here, so January and February belong to the year before and a leap day
  // is the last day of its year.
  y -= m <= 2;
  // Floor division: plain division would put y = -1 in era 0, while the shift by 399 gives era -1
  // and a yoe of 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The month counts from March as 0, and (153 * month + 2) / 5 is the number of days before it:
  // 31 for April, 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years have 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  int y;
  int m;
  int d;
};

constexpr Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters for the era's final day:
  // doe 146096 gives 145999 / 365 = 399, where 146000 would give year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February came out in the March-based year before, so they get one year added back.
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr std::int32_t kMinDay = static_cast<std::int32_t>(daysFromCivil(1000, 1, 1));
constexpr std::int32_t kMaxDay = static_cast<std::int32_t>(daysFromCivil(9999, 12, 31));

// Needs v in 0..99 and room for two characters; writes no terminator.
void write2(char* out, int v) {
  out[0] = static_cast<char>('0' + v / 10);
  out[1] = static_cast<char>('0' + v % 10);
}

std::mutex todayMutex;
// Callers hold todayMutex for as long as they use the reference.
std::function<IsoDate()>& todaySource() {
  static std::function<IsoDate()> source;
  return source;
}

}  // namespace

const IsoDate IsoDate::kMin = IsoDate(kMinDay);
const IsoDate IsoDate::kMax = IsoDate(kMaxDay);

const std::string_view monthNames[12] = {"januari", "februari", "maart",     "april",
                                         "mei",     "juni",     "juli",      "augustus",
                                         "september", "oktober", "november", "december"};
const std::string_view monthAbbrevs[12] = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                           "jul", "aug", "sep", "okt", "nov", "dec"};
const std::string_view weekdayAbbrevs[7] = {"zo", "ma", "di", "wo", "do", "vr", "za"};

std::optional<IsoDate> IsoDate::parse(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  }
  const int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
  const int m = (t[5] - '0') * 10 + (t[6] - '0');
  const int d = (t[8] - '0') * 10 + (t[9] - '0');
  // The month is checked before daysInMonth is called, since that indexes a table of twelve with
  // it.
  if (y < 1000 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
  return IsoDate(static_cast<std::int32_t>(daysFromCivil(y, m, d)));
}

IsoDate IsoDate::fromCivil(int year, int month, int day) {
  return fromDayNumber(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
}

IsoDate IsoDate::fromDayNumber(std::int64_t days) {
  // Clamping comes before the narrowing, so a huge day number ends at a limit instead of wrapping
  // in 32 bits.
  return IsoDate(static_cast<std::int32_t>(std::clamp<std::int64_t>(days, kMinDay, kMaxDay)));
}

int IsoDate::year() const { return civilFromDays(days_).y; }
int IsoDate::month() const { return civilFromDays(days_).m; }
int IsoDate::day() const { return civilFromDays(days_).d; }

int IsoDate::weekday() const {
  // 1970-01-01 was a Thursday (4).
  const std::int64_t w = (static_cast<std::int64_t>(days_) + 4) % 7;
  // The remainder takes the sign of the dividend: day -5 gives -1, which becomes 6, a Saturday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

void IsoDate::writeTo(char* out) const {
  const Civil c = civilFromDays(days_);
  write2(out, c.y / 100);
  write2(out + 2, c.y % 100);
  out[4] = '-';
  write2(out + 5, c.m);
  out[7] = '-';
  write2(out + 8, c.d);
}

std::string IsoDate::text() const {
  std::string s(10, '\0');
  writeTo(s.data());
  return s;
}

bool isValidIsoDate(std::string_view text) { return IsoDate::parse(text).has_value(); }

IsoDate systemToday() {
  const std::tm local = host::localCalendarTime(std::time(nullptr));
  return IsoDate::fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string nowMoment() {
  std::function<IsoDate()> source;
  {
    std::lock_guard lock(todayMutex);
    source = todaySource();
  }
  int hour = 0, minute = 0, second = 0;
  IsoDate date;
  if (source) {
    date = source();
  } else {
    // Date and time come from one clock reading; two readings around midnight could pair the old
    // date with the new time.
    const std::tm local = host::localCalendarTime(std::time(nullptr));
    date = IsoDate::fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    hour = local.tm_hour;
    minute = local.tm_min;
    second = std::min(local.tm_sec, 59);  // a leap second is the minute's last
  }
  const auto two = [](int n) { return std::string{char('0' + n / 10), char('0' + n % 10)}; };
  return date.text() + "T" + two(hour) + ":" + two(minute) + ":" + two(second);
}

bool validMoment(std::string_view text) {
  if (text.size() != 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  if (!IsoDate::parse(text.substr(0, 10))) return false;
  // Tests two digits against an upper bound. The size check above has already made the positions
  // passed in valid.
  const auto two = [&](std::size_t at, int most) {
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    return (a - '0') * 10 + (b - '0') <= most;
  };
  return two(11, 23) && two(14, 59) && two(17, 59);
}

std::string momentLabel(std::string_view moment) {
  if (!validMoment(moment)) return std::string(moment);
  // Only rearranges characters that validMoment has checked; the seconds are dropped.
  const std::string date(moment.substr(0, 10));
  return date.substr(8, 2) + "-" + date.substr(5, 2) + "-" + date.substr(0, 4) + " " +
         std::string(moment.substr(11, 5));
}

IsoDate todayIso() {
  std::function<IsoDate()> source;
  {
    std::lock_guard lock(todayMutex);
    source = todaySource();
  }
  return source ? source() : systemToday();
}

void setTodaySource(std::function<IsoDate()> source) {
  std::lock_guard lock(todayMutex);
  todaySource() = std::move(source);
}

IsoDate addDays(IsoDate date, std::int64_t n) {
  // A sum past either end of the range lands on kMin or kMax, so stepping on from kMax stays
  // there.
  return IsoDate::fromDayNumber(static_cast<std::int64_t>(date.dayNumber()) + n);
}

// Negative when b is before a. Two dates are at most about 3.3 million days apart, so an int holds
// the difference.
int daysBetween(IsoDate a, IsoDate b) { return b.dayNumber() - a.dayNumber(); }

int inclusiveDays(IsoDate a, IsoDate b) { return daysBetween(a, b) + 1; }

std::string formatDate(IsoDate date) {
  const Civil c = civilFromDays(date.dayNumber());
  std::string s(10, '-');
  write2(s.data(), c.d);
  write2(s.data() + 3, c.m);
  write2(s.data() + 6, c.y / 100);
  write2(s.data() + 8, c.y % 100);
  return s;
}

long long weekdaysBetween(IsoDate a, IsoDate b) {
  const long long days = static_cast<long long>(daysBetween(a, b)) + 1;
  if (days <= 0) return 0;
  // Whole weeks have five each; the days left over are looked at one by one.
  long long count = days / 7 * 5;
  // The remainder starts on the same weekday as a. Friday to the second Monday after it is 11
  // days: one week gives 5, then Friday, Saturday, Sunday and Monday add 2, which makes 7.
  IsoDate d = addDays(a, days / 7 * 7);
  for (long long i = 0; i < days % 7; ++i, d = addDays(d, 1)) {
    if (!isWeekend(d)) ++count;
  }
  return count;
}

IsoDate lastOfWeekdays(IsoDate start, long long days) {
  IsoDate d = start;
  while (isWeekend(d)) d = addDays(d, 1);
  // A count below 1 is taken as 1, so the arithmetic below starts from zero or more.
  days = std::max(1LL, days);
  // Whole weeks at once, then day by day.
  d = addDays(d, (days - 1) / 5 * 7);
  // A jump of whole weeks keeps the weekday, so d is still a Monday to Friday here. With 9 days
  // from a Wednesday, 8 remain: one week on to Wednesday, then 3 steps over Thursday and Friday to
  // Monday.
  for (long long left = (days - 1) % 5; left > 0;) {
    d = addDays(d, 1);
    if (!isWeekend(d)) --left;
  }
  return d;
}

std::string formatDayMonth(IsoDate date) {
  const Civil c = civilFromDays(date.dayNumber());
  std::string s(5, '-');
  write2(s.data(), c.d);
  write2(s.data() + 3, c.m);
  return s;
}

std::string_view weekdayAbbrev(IsoDate date) { return weekdayAbbrevs[date.weekday()]; }

bool isWeekend(IsoDate date) {
  const int w = date.weekday();
  return w == 0 || w == 6;
}

std::string capitalize(std::string_view text) {
  std::string s(text);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string monthYearLabel(IsoDate date) {
  const Civil c = civilFromDays(date.dayNumber());
  return capitalize(monthNames[c.m - 1]) + ' ' + std::to_string(c.y);
}

std::string monthAbbrevLabel(IsoDate date) { return capitalize(monthAbbrevs[date.month() - 1]); }

// Integer division groups the months by three: August gives 7 / 3 + 1 = 3.
int quarterOf(IsoDate date) { return (date.month() - 1) / 3 + 1; }

std::string quarterLabel(IsoDate date) {
  return "Kwartaal " + std::to_string(quarterOf(date)) + ' ' + std::to_string(date.year());
}

std::string quarterKey(IsoDate date) {
  return std::to_string(date.year()) + "-Q" + std::to_string(quarterOf(date));
}

std::string monthKey(IsoDate date) {
  const Civil c = civilFromDays(date.dayNumber());
  // The month counts from 0 and is not padded, so September gives 8 and the keys do not sort by
  // date as text.
  return std::to_string(c.y) + '-' + std::to_string(c.m - 1);
}

IsoWeek isoWeekOf(IsoDate date) {
  const int weekday = date.weekday() == 0 ? 7 : date.weekday();  // Monday 1 .. Sunday 7
  // A week belongs to the year of its Thursday. For Friday 2027-01-01 that is 2026-12-31, day 365
  // of its year, so the result is (365 + 6) / 7 = week 53 of 2026.
  const std::int64_t thursday = static_cast<std::int64_t>(date.dayNumber()) + 4 - weekday;
  const int year = civilFromDays(thursday).y;
  const std::int64_t jan1 = daysFromCivil(year, 1, 1);
  const std::int64_t ordinal = thursday - jan1 + 1;
  return {year, static_cast<int>((ordinal + 6) / 7)};
}

std::string weekKey(IsoDate date) {
  const IsoWeek w = isoWeekOf(date);
  // The week is not padded: week 5 ends in "-W5".
  return std::to_string(w.year) + "-W" + std::to_string(w.week);
}

std::optional<IsoDate> parseTypedDate(std::string_view raw) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!raw.empty() && space(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && space(raw.back())) raw.remove_suffix(1);
  if (raw.size() == 10 && raw[4] == '-' && raw[7] == '-') return IsoDate::parse(raw);
  // Three runs of digits with one separator of - / . between them, the same kind or not.
  int parts[3] = {0, 0, 0};
  std::size_t lengths[3] = {0, 0, 0};
  std::size_t part = 0;
  for (char c : raw) {
    if (c >= '0' && c <= '9') {
      // The limit of four digits also keeps the number from overflowing on long input.
      if (++lengths[part] > 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
    } else if ((c == '-' || c == '/' || c == '.') && lengths[part] > 0 && part < 2) {
      ++part;
    } else {
      return std::nullopt;
    }
  }
  // Two separators must have been seen. An empty last run fails the length check that follows.
  if (part != 2 || lengths[0] > 2 || lengths[1] > 2) return std::nullopt;
  if (lengths[2] != 2 && lengths[2] != 4) return std::nullopt;
  const int year = lengths[2] == 2 ? 2000 + parts[2] : parts[2];
  char iso[11];
  // Goes through parse so that the year range and month lengths are checked in one place: "1/2/27"
  // becomes "2027-02-01", and "31-4-2027" is refused there. The length limits above make the text
  // fit the buffer.
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, parts[1], parts[0]);
  return IsoDate::parse(iso);
}

}  // namespace bw
