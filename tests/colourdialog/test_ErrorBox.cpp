/*
 * Opens the error box over a window, answers it from a handler, and checks the title, text, icon,
 * parent and buttons it had.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "Dialogs.h"
#include "ErrorBox.h"

namespace {

TEST(ErrorBox, IsTheApplicationsModalErrorMessageOverItsWindow) {
  QWidget window;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QWidget* parent = nullptr;
  int buttons = 0;
  // Has to be set up before ShowErrorBox, since the values are checked as soon as that returns.
  // They are copied out before the click that closes the box.
  AnswerModalIf(IsMessageBox, [&](QWidget* modal) {
    auto* box = static_cast<QMessageBox*>(modal);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    parent = box->parentWidget();
    buttons = int(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  ShowErrorBox(&window, QStringLiteral("'x' is not a valid floating point value"));
  EXPECT_EQ(title, QStringLiteral("Quadrelle"));
  EXPECT_EQ(text, QStringLiteral("'x' is not a valid floating point value"));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(parent, &window);
  EXPECT_EQ(buttons, 1);
}

}  // namespace
