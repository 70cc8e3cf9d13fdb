#include "host/c_runtime.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>

namespace bw::host {

std::tm localCalendarTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);  // the same as localtime_r, with its arguments the other way round
  return local;
}

double cLocaleStrtod(const char* text) {
  static const _locale_t c = _create_locale(LC_ALL, "C");
  return _strtod_l(text, nullptr, c);
}

}  // namespace bw::host
