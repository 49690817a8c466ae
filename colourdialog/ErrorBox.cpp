/*
 * Blocks the caller in a nested event loop while a critical message box is open.
 */
#include "ErrorBox.h"

#include <QGuiApplication>
#include <QMessageBox>

void ShowErrorBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                  QMessageBox::Ok, parent);
  box.exec();
}
