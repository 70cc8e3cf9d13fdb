#pragma once
// Number text in both directions, as the file format and the forms use it.

#include <optional>
#include <string>
#include <string_view>

namespace bw {

// Numeric conversion of typed or stored text: surrounding white space removed, empty text is 0,
// decimal notation with optional sign, point and exponent, and the unsigned prefixed forms
// 0x, 0o and 0b. Anything else (a decimal comma included) is NaN. "Infinity" with optional
// sign gives an infinite value.
double parseNumericText(std::string_view text);

// A whole number typed in a field, within [low, high], read as parseNumericText reads it
// ("12", " -3 ", "1e2"); none for empty text, a fraction, anything else, or a number outside.
std::optional<long long> typedWholeNumber(std::string_view text, long long low, long long high);

// The shortest decimal text that reads back to the same double: integers without a point,
// exponent form only below 1e-6 or from 1e21 on ("1e+21", "1.5e-7"). NaN and infinities are
// written "NaN", "Infinity", "-Infinity"; -0 is written "0".
std::string formatNumber(double value);
// Appends formatNumber(value) to out.
void appendNumber(std::string& out, double value);


}  // namespace bw
