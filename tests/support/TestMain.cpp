// Test entry: GoogleTest, and where the program links Qt an application object on the
// off-screen platform at a device pixel ratio of 1, with a fixed locale (en_US), so that
// no result depends on the machine's display or settings.
#include "TestMain.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(QUADRELLE_TEST_WITH_WIDGETS)
#include <QApplication>
#include <QLocale>
using TTestApplication = QApplication;
#elif defined(QUADRELLE_TEST_WITH_QT)
#include <QCoreApplication>
#include <QLocale>
using TTestApplication = QCoreApplication;
#endif

__attribute__((weak)) void TestProgramStartup() {}
__attribute__((weak)) void TestProgramShutdown() {}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef QUADRELLE_TEST_WITH_QT
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
  setenv("QT_SCALE_FACTOR", "1", 0);
  int result = 0;
  {
    TTestApplication application(argc, argv);
    TTestApplication::setApplicationName(QStringLiteral("Quadrelle"));
#ifdef QUADRELLE_TEST_WITH_WIDGETS
    QApplication::setQuitOnLastWindowClosed(false);  // tests close windows of their own
#endif
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestProgramStartup();
    result = RUN_ALL_TESTS();
    TestProgramShutdown();
  }
  return result;
#else
  TestProgramStartup();
  const int result = RUN_ALL_TESTS();
  TestProgramShutdown();
  return result;
#endif
}
