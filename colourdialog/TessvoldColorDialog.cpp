#include "TessvoldColorDialog.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <memory>

#include "ColorContainer.h"
#include "clrDlgFrm.h"

bool TTessvoldColorDialog::Execute() {
  QWidget* parent = qobject_cast<QWidget*>(this->parent());
  // Owned here and destroyed on every way out, also when an error escapes.
  const auto dialog = std::make_unique<TclrDlg>(parent ? parent->window() : nullptr);
  dialog->setWindowTitle(Title);
  dialog->btnOK->setText(ButtonCaption);
  dialog->UpdateFromColor(Color);
  // At the centre of the screen.
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog->move(frame.topLeft());
  }
  const bool ok = dialog->exec() == QDialog::Accepted;
  Color = dialog->cc->Color();
  return ok;
}
