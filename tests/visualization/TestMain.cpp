// Test entry: a QApplication on the off-screen platform, the module start-ups, a fixed
// locale for the axis labels.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>

#include "DrawJobs.h"
#include "FloatingPoint.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication App(argc, argv);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  SetFloatingPointState();
  StartupDrawJobs();
  const int Result = RUN_ALL_TESTS();
  ShutdownDrawJobs();
  return Result;
}
