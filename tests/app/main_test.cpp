// The GUI tests run on Qt's offscreen platform inside one QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "Startup.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  StartupModules();
  int result = 0;
  {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quadrelle"));
    QApplication::setQuitOnLastWindowClosed(false);  // tests close windows of their own
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    result = RUN_ALL_TESTS();
  }
  ShutdownModules();
  return result;
}
