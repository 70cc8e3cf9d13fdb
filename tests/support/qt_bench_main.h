#pragma once
// A benchmark binary's main with a Qt application object of the given class, the offscreen
// platform when there is no screen, and today fixed at 2026-12-15.

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "document/calendar.h"

#define BW_QT_BENCH_MAIN(ApplicationClass)                                                      \
  int main(int argc, char** argv) {                                                             \
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    ApplicationClass app(argc, argv);                                                           \
    bw::setTodaySource([] { return *bw::IsoDate::parse("2026-12-15"); });                       \
    benchmark::Initialize(&argc, argv);                                                         \
    benchmark::RunSpecifiedBenchmarks();                                                        \
    benchmark::Shutdown();                                                                      \
    return 0;                                                                                   \
  }
