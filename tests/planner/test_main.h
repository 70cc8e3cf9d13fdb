/*
 * Supplies main as a macro, so a test binary that expands it has one QApplication alive through
 * all its tests. The platform is settled before that object is built, because Qt reads
 * QT_QPA_PLATFORM during construction; a value already set in the environment is kept.
 */
#pragma once
// A widget test binary: an offscreen QApplication around the GoogleTest run.

#include <QApplication>
#include <gtest/gtest.h>

#define BW_WIDGET_TEST_MAIN()                                                              \
  int main(int argc, char** argv) {                                                        \
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    QApplication app(argc, argv);                                                          \
    ::testing::InitGoogleTest(&argc, argv);                                                \
    return RUN_ALL_TESTS();                                                                \
  }
