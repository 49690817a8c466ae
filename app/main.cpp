// Quadrelle: an explorer of Hénon's area-preserving quadratic map.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "ErrorReport.h"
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
    // Errors that reach no caller (a failing repaint of the plot) end in a message box.
    SetErrorReport([](const QString& message) {
      QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message,
                      QMessageBox::Ok, QApplication::activeWindow());
      box.exec();
    });
    TfrmMain frmMain;
    // Hidden until the angle selector command shows it; destroyed with the main window.
    frmMain.SetAngleWindow(new TfrmAngle(&frmMain, &frmMain));
    frmMain.show();
    result = application.exec();
    SetErrorReport(nullptr);
  }
  ShutdownModules();
  return result;
}
