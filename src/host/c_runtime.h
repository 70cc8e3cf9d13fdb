#pragma once
// What the C runtime does differently per system, for the pure code above it: the local time of
// a moment and numbers read in the "C" locale whatever the user's. One implementation per
// system (c_runtime_posix.cpp, c_runtime_windows.cpp); no Qt, so that the document library can
// use it.

#include <ctime>

namespace bw::host {

// The local calendar time of `moment` in the system's time zone.
std::tm localCalendarTime(std::time_t moment);

// The nearest double of the number text at `text` (strtod in the "C" locale: a point is the
// decimal separator whatever the user's locale says).
double cLocaleStrtod(const char* text);

}  // namespace bw::host
