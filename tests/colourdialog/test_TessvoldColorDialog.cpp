/*
 * Runs the colour dialog through its component wrapper: properties are set, Execute shows the
 * modal dialog, and Color is read afterwards. Because Execute returns only once the dialog has
 * closed, each test arranges the answer before calling it. The answers act on the live dialog,
 * which is how the tests see the captions and the colour it opened with. Execute's result tells OK
 * from Cancel, but Color is written in both cases.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "ColorContainer.h"
#include "ControlTestSupport.h"
#include "Dialogs.h"
#include "TessvoldColorDialog.h"
#include "clrDlgFrm.h"

namespace {

// Answers the colour dialog: Change runs first, then the button named Button is clicked.
void AnswerColourDialog(std::function<void(TclrDlg&)> Change, const char* Button) {
  // The first function picks out the colour dialog among modal widgets, which makes the
  // static_cast in the second one valid. Change and Button are captured by value because this call
  // returns before the dialog opens; the button is looked up by its object name.
  AnswerModalIf([](QWidget* w) { return qobject_cast<TclrDlg*>(w) != nullptr; },
                [Change, Button](QWidget* w) {
                  auto* dialog = static_cast<TclrDlg*>(w);
                  Change(*dialog);
                  dialog->findChild<QPushButton*>(QString::fromLatin1(Button))->click();
                });
}

TEST(TessvoldColorDialog, DefaultsArePureRedAndTheDialogsCaptions) {
  TTessvoldColorDialog component;
  EXPECT_EQ(component.Color, 255u);
  EXPECT_EQ(component.Title, QStringLiteral("Colour Selector"));
  EXPECT_EQ(component.ButtonCaption, QStringLiteral("OK"));
}

TEST(TessvoldColorDialog, OKReturnsTheChosenColourWithTheCaptionsApplied) {
  TTessvoldColorDialog component;
  component.Color = 0x00123456;
  component.Title = QStringLiteral("Orbit colour");
  component.ButtonCaption = QStringLiteral("Use");
  QString title, button;
  TColor opened = 0;
  // The captured locals outlive the dialog, since Execute returns within this test. They are
  // filled before UpdateFromColor replaces the opening colour.
  AnswerColourDialog(
      [&](TclrDlg& d) {
        title = d.windowTitle();
        button = d.btnOK->text();
        opened = d.cc->Color();
        d.UpdateFromColor(0x0000FF00);
      },
      "btnOK");
  EXPECT_TRUE(component.Execute());
  EXPECT_EQ(title, QStringLiteral("Orbit colour"));
  EXPECT_EQ(button, QStringLiteral("Use"));
  EXPECT_EQ(opened, 0x00123456u);
  EXPECT_EQ(component.Color, 0x0000FF00u);
}

TEST(TessvoldColorDialog, OKWithoutChangesKeepsTheColour) {
  TTessvoldColorDialog component;
  component.Color = 0x00808000;
  AnswerColourDialog([](TclrDlg&) {}, "btnOK");
  EXPECT_TRUE(component.Execute());
  EXPECT_EQ(component.Color, 0x00808000u);
}

// A caller that wants the old colour after a cancel has to keep it itself: Color is overwritten
// even though Execute returns false.
TEST(TessvoldColorDialog, CancelReturnsFalseButColorHoldsTheLastColourShown) {
  TTessvoldColorDialog component;
  AnswerColourDialog([](TclrDlg& d) { d.UpdateFromColor(0x00FF0000); }, "btnCancel");
  EXPECT_FALSE(component.Execute());
  EXPECT_EQ(component.Color, 0x00FF0000u);
}

TEST(TessvoldColorDialog, EnterClosesWithOKAndEscapeCancels) {
  TTessvoldColorDialog component;
  // The keys go to the dialog itself rather than to a button, so this covers its own handling of
  // Enter and Escape.
  AnswerModalIf([](QWidget* w) { return qobject_cast<TclrDlg*>(w) != nullptr; },
                [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
  EXPECT_TRUE(component.Execute());
  AnswerModalIf([](QWidget* w) { return qobject_cast<TclrDlg*>(w) != nullptr; },
                [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_FALSE(component.Execute());
}

TEST(TessvoldColorDialog, SystemColourReferenceIsReadByItsLowBytes) {
  TTessvoldColorDialog component;
  component.Color = 0xFF00000F;  // a reference to a system colour is not resolved
  TColor shown = 1;
  AnswerColourDialog([&](TclrDlg& d) { shown = d.cc->Color(); }, "btnOK");
  EXPECT_TRUE(component.Execute());
  // The top byte 0xFF is dropped and 0x0F remains, a very dark red.
  EXPECT_EQ(shown, 0x0000000Fu);
}

}  // namespace
