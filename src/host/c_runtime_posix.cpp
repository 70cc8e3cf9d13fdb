/*
 * Gives local calendar time and locale-independent number parsing through POSIX calls, creating
 * the "C" locale once, on first use.
 */
#include "host/c_runtime.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>

namespace bw::host {

std::tm localCalendarTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

double cLocaleStrtod(const char* text) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, nullptr, c);
}

}  // namespace bw::host
