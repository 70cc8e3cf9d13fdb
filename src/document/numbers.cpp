/*
 * Reads numbers from typed or stored text and writes doubles as short decimal text. Reading trims
 * the text, splits off prefixed forms and the sign, checks the decimal notation by hand and then
 * leaves the conversion to the standard library; typedWholeNumber adds a whole-number and range
 * check on top. Writing takes the shortest digits from to_chars and places the decimal point
 * itself.
 */
#include "document/numbers.h"

#include "document/text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace bw {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Letters count from 10 in either case, and a digit not below the base makes the whole text NaN.
// "1f" in base 16 gives 1 * 16 + 15 = 31. Summing in a double means long input loses precision
// instead of wrapping around.
double parsePrefixed(std::string_view digits, int base) {
  if (digits.empty()) return std::numeric_limits<double>::quiet_NaN();
  double value = 0;
  for (char ch : digits) {
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (ch >= 'a' && ch <= 'z') {
      d = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'Z') {
      d = ch - 'A' + 10;
    } else {
      return std::numeric_limits<double>::quiet_NaN();
    }
    if (d >= base) return std::numeric_limits<double>::quiet_NaN();
    value = value * base + d;
  }
  return value;
}

}  // namespace

std::optional<long long> typedWholeNumber(std::string_view text, long long low, long long high) {
  // Needed because parseNumericText reads blank text as 0, which would pass as a typed zero.
  if (trimWhiteSpace(text).empty()) return std::nullopt;
  const double v = parseNumericText(text);
  // These checks come before the cast, as converting NaN, an infinity or a double out of range to
  // an integer is undefined. "1e2" passes as 100, "2.5" does not.
  if (!std::isfinite(v) || v != std::trunc(v) || v < static_cast<double>(low) ||
      v > static_cast<double>(high)) {
    return std::nullopt;
  }
  return static_cast<long long>(v);
}

double parseNumericText(std::string_view text) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::string_view s = trimWhiteSpace(text);
  if (s.empty()) return 0;
  // A bare "0x" is too short for this branch and ends as NaN in the decimal check. So does
  // "-0x10", whose first character is the sign.
  if (s.size() > 2 && s[0] == '0') {
    const char p = s[1];
    if (p == 'x' || p == 'X') return parsePrefixed(s.substr(2), 16);
    if (p == 'o' || p == 'O') return parsePrefixed(s.substr(2), 8);
    if (p == 'b' || p == 'B') return parsePrefixed(s.substr(2), 2);
  }
  std::string_view body = s;
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a leading plus. A second sign,
  // as in "--5", then fails for want of a mantissa digit.
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "Infinity") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  // Validate: digits [. digits] [e [sign] digits], at least one mantissa digit.
  std::size_t i = 0;
  // Counts digits on both sides of the point, so "5." and ".5" are valid and "." alone is not.
  std::size_t mantissaDigits = 0;
  while (i < body.size() && isDigit(body[i])) ++i, ++mantissaDigits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && isDigit(body[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return kNaN;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++expDigits;
    if (expDigits == 0) return kNaN;
  }
  // Leftover characters reject the text; "1,5" stops at the comma and gives NaN rather than 1.
  if (i != body.size()) return kNaN;
  double value = 0;
  const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
  // from_chars leaves value untouched on this error, so the text is converted again: "1e999"
  // becomes infinity.
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow or underflow: strtod tells which and gives the limit value.
    value = std::strtod(std::string(body).c_str(), nullptr);
  } else if (result.ec != std::errc() || result.ptr != body.data() + body.size()) {
    return kNaN;
  }
  return negative ? -value : value;
}

void appendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  // True for -0 as well, which is why this stands before the sign is written.
  if (value == 0) {
    out += '0';
    return;
  }
  // From here on value is positive, so the layout below deals with the magnitude alone.
  if (value < 0) {
    out += '-';
    value = -value;
  }
  // Fast path for integers that print exactly.
  if (value < 1e15 && value == std::floor(value)) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    out.append(buf, r.ptr);
    return;
  }
  // Shortest round-trip digits and exponent, then laid out in the usual decimal style.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t ePos = sci.find('e');
  std::string digits;
  digits += sci[0];
  // With a single digit, as in "1e+21", the exponent mark stands at index 1 and there is no point
  // to skip.
  if (ePos > 1) digits.append(sci.substr(2, ePos - 2));  // skip "d."
  int exponent = 0;
  // from_chars reads a minus but not a plus, so the plus is stepped over.
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // position of the decimal point relative to the digits
  // All digits stand before the point: 1.5e20 has digits "15" and n = 21, so 19 zeros follow.
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // The point falls within the digits: 1234.5 has digits "12345" and n = 4.
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    // Small values get leading zeros: 0.00015 has digits "15" and n = -3, giving "0." then "000"
    // then "15".
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    // Exponent form for what remains: 1.5e-7 has n = -6 and is written "1.5e-7", without the zero
    // padding to_chars puts in the exponent.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += n - 1 < 0 ? '-' : '+';
    out += std::to_string(std::abs(n - 1));
  }
}

std::string formatNumber(double value) {
  std::string s;
  appendNumber(s, value);
  return s;
}

}  // namespace bw
