// Quadrelle: an explorer of Hénon's area-preserving quadratic map.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "Startup.h"
#include "angleWin.h"
#include "mainWin.h"

int main(int argc, char* argv[]) {
  try {
    StartupModules();
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    return 1;
  }
  int result = 0;
  {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quadrelle"));
    TfrmMain frmMain;
    // Hidden until the angle selector command shows it; destroyed with the main window.
    frmMain.SetAngleWindow(new TfrmAngle(&frmMain, &frmMain));
    frmMain.show();
    result = application.exec();
  }
  ShutdownModules();
  return result;
}
