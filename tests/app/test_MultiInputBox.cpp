/*
 * Drives the input dialogs of TMultiInputBox through their real widgets and checks the layout, the
 * returned flag and the value left in the caller's variable. InputText and InputInteger return
 * only once their dialog has closed, so a test first hands AnswerModal or AnswerInputBox what to
 * do with the dialog, then makes the call, and then checks what was captured. The callback has to
 * end the dialog itself, by a button, a key or close(). Widgets are looked up by object names such
 * as "Edit" and "OK", so these names are part of what is tested. The bounds check for integer text
 * runs without a dialog.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "MultiInputBox.h"
#include "Wait.h"

namespace {

struct TIntegerTextCase {
  // Ends up in the name of the generated test, so it must be unique in the table and hold only
  // letters, digits or underscores, as GoogleTest demands.
  const char* Name;
  const char* Text;
  // Both ends are inclusive: with 0 and 100000, "0" and "100000" pass while "-1" and "100001"
  // fail.
  int Min, Max;
  bool Accepted;
};

class IntegerTextTest : public ::testing::TestWithParam<TIntegerTextCase> {};

TEST_P(IntegerTextTest, AcceptsExactlyDecimalIntegersWithinBounds) {
  const TIntegerTextCase& c = GetParam();
  EXPECT_EQ(TMultiInputBox::IntegerTextAccepted(QString::fromUtf8(c.Text), c.Min, c.Max),
            c.Accepted)
      << c.Text;
}

// The cases sit in pairs on either side of a limit. "007" is read as 7 and one leading sign is
// fine, but a second sign, a sign alone, a blank or a letter spoils the text. The twenty digits
// exceed even 64 bits, so a number too long to be stored must be refused rather than wrapped into
// the range.
INSTANTIATE_TEST_SUITE_P(
    Bounds, IntegerTextTest,
    ::testing::Values(TIntegerTextCase{"Empty", "", 0, 100000, false},
                      TIntegerTextCase{"Zero", "0", 0, 100000, true},
                      TIntegerTextCase{"OrbitLengthMax", "100000", 0, 100000, true},
                      TIntegerTextCase{"OrbitLengthTooLong", "100001", 0, 100000, false},
                      TIntegerTextCase{"WidthMax", "10000", 0, 10000, true},
                      TIntegerTextCase{"WidthTooWide", "10001", 0, 10000, false},
                      TIntegerTextCase{"NegativeBelowMin", "-1", 0, 100000, false},
                      TIntegerTextCase{"NegativeWithinBounds", "-5", -10, 10, true},
                      TIntegerTextCase{"PlusSign", "+7", 0, 10, true},
                      TIntegerTextCase{"LeadingZeros", "007", 0, 10, true},
                      TIntegerTextCase{"Int32Max", "2147483647", 0, 2147483647, true},
                      TIntegerTextCase{"BeyondInt32", "2147483648", 0, 2147483647, false},
                      TIntegerTextCase{"TwentyDigits", "99999999999999999999", 0, 100000, false},
                      TIntegerTextCase{"TrailingLetter", "12a", 0, 100000, false},
                      TIntegerTextCase{"LeadingBlank", " 12", 0, 100000, false},
                      TIntegerTextCase{"TwoSigns", "+-1", -10, 10, false},
                      TIntegerTextCase{"SignOnly", "-", -10, 10, false},
                      TIntegerTextCase{"DollarHex", "$10", 0, 100, false}),
    [](const ::testing::TestParamInfo<TIntegerTextCase>& Info) {
      return std::string(Info.param.Name);
    });

TEST(MultiInputBox, LaysTheDialogOutOnAWhiteBand) {
  QWidget owner;
  owner.resize(800, 600);
  // Copies taken while the dialog is open, because the checks run after InputText has returned,
  // when the widgets need not exist any more.
  QRect label, edit, ok, cancel, band;
  QSize client;
  bool okIsDefault = false;
  QString title, prompt;
  AnswerModal([&](QWidget* d) {
    title = d->windowTitle();
    client = d->size();
    label = d->findChild<QLabel*>(QStringLiteral("Prompt"))->geometry();
    prompt = d->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
    edit = d->findChild<QLineEdit*>(QStringLiteral("Edit"))->geometry();
    ok = d->findChild<QPushButton*>(QStringLiteral("OK"))->geometry();
    cancel = d->findChild<QPushButton*>(QStringLiteral("Cancel"))->geometry();
    band = d->findChild<QWidget*>(QStringLiteral("Band"))->geometry();
    okIsDefault = d->findChild<QPushButton*>(QStringLiteral("OK"))->isDefault();
    // Must come last in the callback: it closes the dialog, and InputText returns only then.
    d->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  });
  QString value = QStringLiteral("x");
  TMultiInputBox::InputText(&owner, QStringLiteral("Quadrelle"),
                            QStringLiteral("Please enter the new angle:"), value);

  EXPECT_EQ(title, QStringLiteral("Quadrelle"));
  EXPECT_EQ(prompt, QStringLiteral("Please enter the new angle:"));
  EXPECT_EQ(client.width(), 512);
  EXPECT_EQ(label.topLeft(), QPoint(8, 8));
  EXPECT_EQ(label.width(), 512 - 16);
  EXPECT_GT(label.height(), 0);
  EXPECT_EQ(edit.left(), 8);
  // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below it and
  // 8 is the gap. The same + 1 appears in the check of the buttons' top.
  EXPECT_EQ(edit.top(), label.bottom() + 1 + 8);
  EXPECT_EQ(edit.width(), 512 - 16);
  EXPECT_EQ(cancel.size(), QSize(75, 25));
  EXPECT_EQ(ok.size(), QSize(75, 25));
  EXPECT_EQ(cancel.top(), edit.bottom() + 1 + 16);
  // Buttons are placed from the right edge: Cancel starts at 512 - 75 - 8 = 429, and OK at 429 -
  // 75 - 4 = 350.
  EXPECT_EQ(cancel.left(), 512 - 75 - 8);
  EXPECT_EQ(ok.top(), cancel.top());
  EXPECT_EQ(ok.left(), cancel.left() - 75 - 4);
  EXPECT_EQ(client.height(), ok.top() + 25 + 8);
  // The band spans the full width and ends 8 above the buttons. As these start 16 below the edit,
  // that leaves 8 of the band under the edit.
  EXPECT_EQ(band, QRect(0, 0, 512, ok.top() - 8));
  EXPECT_TRUE(okIsDefault);
}

// A unit stands right of the edit, on its line and within the dialog; the prompt stays.
TEST(MultiInputBox, AUnitStandsRightOfTheEdit) {
  QString prompt;
  QRect edit, unit;
  QString unitText;
  AnswerModal([&](QWidget* d) {
    prompt = d->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
    edit = d->findChild<QLineEdit*>(QStringLiteral("Edit"))->geometry();
    auto* label = d->findChild<QLabel*>(QStringLiteral("Unit"));
    ASSERT_NE(label, nullptr);
    unit = label->geometry();
    unitText = label->text();
    d->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  });
  QString value = QStringLiteral("1.5");
  TMultiInputBox::InputText(nullptr, QStringLiteral("Quadrelle"),
                            QStringLiteral("Please enter the new angle:"), value,
                            QStringLiteral("radians"));
  EXPECT_EQ(prompt, QStringLiteral("Please enter the new angle:"));
  EXPECT_EQ(unitText, QStringLiteral("radians"));
  EXPECT_EQ(unit.top(), edit.top());
  // right() is the last column of the edit, so a strictly greater left means that the two do not
  // overlap.
  EXPECT_GT(unit.left(), edit.right());
  // 504 is where the right margin of 8 begins in the dialog's width of 512.
  EXPECT_LE(unit.right(), 512 - 8);
}

// One value runs through all the steps: the first OK sets it to "not a number", and each of the
// three cancelled dialogs after that must leave it so.
TEST(MultiInputBox, InputTextReturnsAnyTextOnOKAndKeepsTheValueOnCancel) {
  QString value = QStringLiteral("1.5");
  AnswerInputBox(QStringLiteral("not a number"));
  EXPECT_TRUE(TMultiInputBox::InputText(nullptr, QStringLiteral("C"), QStringLiteral("P"), value));
  EXPECT_EQ(value, QStringLiteral("not a number"));

  // The text is changed before Cancel, so a dialog that wrote to the caller's variable while being
  // edited would fail here.
  AnswerInputBox(QStringLiteral("changed"), "Cancel");
  EXPECT_FALSE(TMultiInputBox::InputText(nullptr, QStringLiteral("C"), QStringLiteral("P"), value));
  EXPECT_EQ(value, QStringLiteral("not a number"));

  // Esc and the close box count as Cancel.
  AnswerModal([](QWidget* d) {
    QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("Edit")), Qt::Key_Escape);
  });
  EXPECT_FALSE(TMultiInputBox::InputText(nullptr, QStringLiteral("C"), QStringLiteral("P"), value));
  AnswerModal([](QWidget* d) { d->close(); });
  EXPECT_FALSE(TMultiInputBox::InputText(nullptr, QStringLiteral("C"), QStringLiteral("P"), value));
  EXPECT_EQ(value, QStringLiteral("not a number"));
}

// The text must come back exactly as it went in, digit for digit, since InputText treats it as
// plain text and not as a number to be formatted again.
TEST(MultiInputBox, InputTextShowsTheValueAndEnterConfirms) {
  QString shown;
  AnswerModal([&](QWidget* d) {
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("Edit"));
    shown = edit->text();
    QTest::keyClick(edit, Qt::Key_Return);
  });
  QString value = QStringLiteral("1.5707963267949");
  EXPECT_TRUE(TMultiInputBox::InputText(nullptr, QStringLiteral("C"), QStringLiteral("P"), value));
  EXPECT_EQ(shown, QStringLiteral("1.5707963267949"));
  EXPECT_EQ(value, QStringLiteral("1.5707963267949"));
}

// The integer form, step by step: OK starts enabled even for a value out of bounds, only
// digits can be typed, and OK follows the bounds after every edit.
TEST(MultiInputBox, InputIntegerTypesDigitsOnlyAndValidatesAfterTheFirstEdit) {
  // Each flag starts as the opposite of what is expected at the end, so a callback that never ran
  // or stopped halfway fails the checks instead of passing by default.
  struct TSeen {
    QString Initial;
    bool OKAtStart = false, OKAfterClear = true, OKAfterZero = false, OKAfterTooBig = true,
         OKAtMax = false;
    QString Typed;
    bool EnterWithDisabledOKClosed = true;
  } seen;
  AnswerModal([&](QWidget* d) {
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("Edit"));
    auto* ok = d->findChild<QPushButton*>(QStringLiteral("OK"));
    seen.Initial = edit->text();
    seen.OKAtStart = ok->isEnabled();
    edit->clear();
    seen.OKAfterClear = ok->isEnabled();
    QTest::keyClicks(edit, QStringLiteral("0"));
    seen.OKAfterZero = ok->isEnabled();
    edit->clear();
    // Sent key by key, so that each one is filtered on its own: the sign, letters, point and blank
    // are dropped and 1, 2, 3 and 4 stay, giving "1234".
    QTest::keyClicks(edit, QStringLiteral("-1a2.3 4e+"));
    seen.Typed = edit->text();
    // Replaces the whole text without any key, one above the maximum, so OK has to follow changes
    // of the text and not just typing.
    edit->setText(QStringLiteral("100001"));
    seen.OKAfterTooBig = ok->isEnabled();
    QTest::keyClick(edit, Qt::Key_Return);  // a disabled OK cannot be pressed by Enter
    // Read right after Enter, while the text is still too big; the dialog must stay open for the
    // steps that follow.
    seen.EnterWithDisabledOKClosed = !d->isVisible();
    edit->setText(QStringLiteral("100000"));
    seen.OKAtMax = ok->isEnabled();
    // With 100000, exactly the maximum, OK is enabled again, so this Enter closes the dialog and
    // lets InputInteger return.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  int value = 200000;  // out of bounds
  EXPECT_TRUE(TMultiInputBox::InputInteger(nullptr, QStringLiteral("C"), QStringLiteral("P"), 0,
                                           100000, value));
  EXPECT_EQ(seen.Initial, QStringLiteral("200000"));
  EXPECT_TRUE(seen.OKAtStart);
  EXPECT_FALSE(seen.OKAfterClear);
  EXPECT_TRUE(seen.OKAfterZero);
  EXPECT_EQ(seen.Typed, QStringLiteral("1234"));
  EXPECT_FALSE(seen.OKAfterTooBig);
  EXPECT_FALSE(seen.EnterWithDisabledOKClosed);
  EXPECT_TRUE(seen.OKAtMax);
  EXPECT_EQ(value, 100000);
}

TEST(MultiInputBox, InputIntegerKeepsTheValueOnCancelAndReturnsAnUneditedValue) {
  int value = 1920;
  // 10 lies within the bounds, so only Cancel can be the reason that 1920 stays.
  AnswerInputBox(QStringLiteral("10"), "Cancel");
  EXPECT_FALSE(TMultiInputBox::InputInteger(nullptr, QStringLiteral("C"), QStringLiteral("P"), 0,
                                            10000, value));
  EXPECT_EQ(value, 1920);

  AnswerModal([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("OK"))->click(); });
  value = -5;  // shown as it is, and OK is enabled until the first edit
  // -5 is below the minimum of 0, yet it is returned as it was: without an edit it is neither
  // refused nor moved into the range.
  EXPECT_TRUE(TMultiInputBox::InputInteger(nullptr, QStringLiteral("C"), QStringLiteral("P"), 0,
                                           10000, value));
  EXPECT_EQ(value, -5);
}

// Keys in the dialog: Tab goes edit → OK → Cancel; Enter presses the focused button, and OK
// from the edit; Esc cancels.
struct TKeyCase {
  const char* Name;
  // Sent in order, each to the control that has the focus at that moment.
  std::vector<int> Keys;
  const char* FocusBeforeLast;  // object name of the focused control when the last key goes
  bool Confirmed;
};

class InputBoxKeys : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(InputBoxKeys, ReachTheRightControl) {
  const TKeyCase& c = GetParam();
  QString focus;
  AnswerModal([&](QWidget* d) {
    d->activateWindow();
    // Tab and Enter depend on the focus, which is dependable only once the window is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    for (std::size_t i = 0; i < c.Keys.size(); ++i) {
      // Asked again for every key, because a Tab before it has moved the focus.
      QWidget* focused = d->focusWidget();
      ASSERT_NE(focused, nullptr);
      // Noted before the key is sent, since the last key normally closes the dialog.
      if (i + 1 == c.Keys.size()) focus = focused->objectName();
      QTest::keyClick(focused, Qt::Key(c.Keys[i]));
    }
    if (d->isVisible()) d->close();  // a key that closed nothing counts as a failure below
  });
  QString value = QStringLiteral("7");
  EXPECT_EQ(TMultiInputBox::InputText(nullptr, QStringLiteral("C"), QStringLiteral("P"), value),
            c.Confirmed);
  EXPECT_EQ(focus, QString::fromLatin1(c.FocusBeforeLast));
}

// Three Tabs go from the edit to OK, to Cancel and round to the edit, where Enter confirms;
// Backtab goes round the other way, straight to Cancel. Qt::Key_Return is the main key and
// Qt::Key_Enter the one on the keypad, and both must work.
INSTANTIATE_TEST_SUITE_P(
    Dialog, InputBoxKeys,
    ::testing::Values(
        TKeyCase{"EnterInTheEdit", {Qt::Key_Return}, "Edit", true},
        TKeyCase{"TabToOKThenEnter", {Qt::Key_Tab, Qt::Key_Return}, "OK", true},
        TKeyCase{
            "TabToCancelThenEnter", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, "Cancel", false},
        TKeyCase{"TabAroundToTheEditThenEnter",
                 {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Enter},
                 "Edit",
                 true},
        TKeyCase{"EscInTheEdit", {Qt::Key_Escape}, "Edit", false},
        TKeyCase{"EscOnOK", {Qt::Key_Tab, Qt::Key_Escape}, "OK", false},
        TKeyCase{"BacktabToCancelThenEnter", {Qt::Key_Backtab, Qt::Key_Return}, "Cancel", false}),
    [](const ::testing::TestParamInfo<TKeyCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
