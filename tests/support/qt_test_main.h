#pragma once
// A test binary's main with a Qt application object of the given class around the GoogleTest
// run; without a screen the offscreen platform is used.

#include <QtGlobal>
#include <gtest/gtest.h>

#define BW_QT_TEST_MAIN(ApplicationClass)                                                    \
  int main(int argc, char** argv) {                                                         \
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    ApplicationClass app(argc, argv);                                                       \
    ::testing::InitGoogleTest(&argc, argv);                                                 \
    return RUN_ALL_TESTS();                                                                 \
  }
