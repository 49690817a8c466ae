/*
 * Drives the whole dialog as a user would and checks how one colour travels between its pages. The
 * triple CurrentHSV is the shared state: maps, slider and edits change it, and the read-out labels
 * and the swatch cc follow. Only the page in view is kept up to date, so tests call ShowPage
 * before they read a page's controls. Resizing hides the pages until ResizeTimerTimer runs, so
 * tests that measure afterwards call it directly. Two parameter tables cover typed values that are
 * brought into range and texts that are refused.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "BlinkLabel.h"
#include "ColorContainer.h"
#include "DialogFixture.h"
#include "HSColorMap.h"
#include "HueSelector.h"
#include "SVColorMap.h"
#include "SaturationSelector.h"
#include "ValueSelector.h"

namespace {

// Collects the labels as text in the order H, S, V, R, G, B, so a comparison covers the number of
// decimals as well as the values.
QStringList ReadOut(const TclrDlg& d) {
  return {d.lblH->text(), d.lblS->text(), d.lblV->text(),
          d.lblR->text(), d.lblG->text(), d.lblB->text()};
}

// Uses a dialog of its own that is neither shown nor given a colour, so the state straight after
// construction can be seen. The labels therefore still read "0" instead of the formatted "0.0" or
// "0.000". Visibility is asked with isHidden, because isVisible is false for every child of a
// window that is not shown.
TEST(ColourDialogForm, HasTheDesignedPagesAndControls) {
  TclrDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Colour Selector"));
  EXPECT_EQ(dialog.size(), QSize(718, 256));
  const char* captions[] = {"SV Map",        "HS Map",
                            "HSV Sliders",   "HSV and RGB coordinates",
                            "Named Colours", "Screen-O-Picker"};
  ASSERT_EQ(dialog.PageControl1->count(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(dialog.PageControl1->tabText(i), QString::fromLatin1(captions[i]));
  EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsHSliderSVMap);
  EXPECT_EQ(dialog.PageControl2->tabText(0), QStringLiteral("Colour Data"));
  EXPECT_TRUE(dialog.btnOK->isDefault());
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Cancel"));
  EXPECT_TRUE(dialog.lblConfirmEdit->isHidden());
  EXPECT_TRUE(dialog.eNamedColorFilter->isHidden());
  EXPECT_EQ(dialog.eNamedColorFilter->placeholderText(), QStringLiteral("Filter"));
  EXPECT_EQ(dialog.ResizeTimer.interval(), 200);
  EXPECT_EQ(dialog.PickerTimer.interval(), 100);
  EXPECT_FALSE(dialog.PickerTimer.isActive());
  EXPECT_EQ(dialog.aFixColour->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(dialog.btnPick->text(), QStringLiteral("Pick a Colour"));
  EXPECT_EQ(dialog.btnPick->description(),
            QStringLiteral("Select the colour of any pixel on the screen."));
  EXPECT_EQ(dialog.lblUnpick->text(), QStringLiteral("Press F9 to fix the current colour."));
  EXPECT_FALSE(dialog.NamedColorsFilled);
  // The names are loaded when their page is first shown, not at construction.
  EXPECT_EQ(dialog.lbNamedColors->count(), 0);
  EXPECT_EQ(ReadOut(dialog), QStringList({"0", "0", "0", "0", "0", "0"}));
}

TEST_F(ColourDialog, PureRedOpensWithTheTripleOnTheSVPage) {
  EXPECT_EQ(dialog.CurrentHSV.H, 0);
  EXPECT_EQ(dialog.CurrentHSV.S, 1);
  EXPECT_EQ(dialog.CurrentHSV.V, 1);
  EXPECT_EQ(ReadOut(dialog), QStringList({"0.0", "1.000", "1.000", "1.000", "0.000", "0.000"}));
  EXPECT_EQ(dialog.cc->Color(), 255u);
  EXPECT_EQ(dialog.svMapHueSelector->Hue(), 0);
  EXPECT_EQ(dialog.SVColorMap->GetHSV().S, 1);
  EXPECT_EQ(dialog.SVColorMap->GetHSV().V, 1);
}

TEST_F(ColourDialog, OnlyTheVisiblePageFollowsUntilItIsShown) {
  // Blue sits in the third byte of a TColor, so this is pure blue with hue 240.
  dialog.UpdateFromColor(0x00FF0000);  // blue
  EXPECT_EQ(dialog.SVColorMap->Hue(), 240);
  EXPECT_EQ(dialog.HueSelector->Hue(), 0);  // hidden page untouched
  // Still empty rather than "0.0", as the coordinates page has not been shown yet.
  EXPECT_TRUE(dialog.eHue->text().isEmpty());
  ShowPage(dialog.tsHSVSliders);
  EXPECT_EQ(dialog.HueSelector->Hue(), 240);
  EXPECT_EQ(dialog.ValueSelector->Value(), 1);
}

TEST_F(ColourDialog, MapDragsReachTheReadOutAndTheHueStripOnlyRehuesTheMap) {
  TSVColorMap* map = dialog.SVColorMap;
  // The top left corner is saturation 0 and value 0, which makes the colour black.
  Press(*map, QPoint(0, 0));
  EXPECT_EQ(dialog.CurrentHSV.S, 0);
  EXPECT_EQ(dialog.lblV->text(), QStringLiteral("0.000"));
  Drag(*map, QPoint(map->width() / 2, map->height() / 2));
  EXPECT_EQ(dialog.CurrentHSV.S, map->Saturation());
  Release(*map, QPoint(map->width() / 2, map->height() / 2));
  const THSV before = dialog.CurrentHSV;
  THueSelector* strip = dialog.svMapHueSelector;
  Press(*strip, QPoint(strip->width() / 2, 5));
  Release(*strip, QPoint(strip->width() / 2, 5));
  // For an odd strip width W the halved position is half a pixel short of the middle, which costs
  // 180 / W degrees. The tolerance of 1 covers that for any strip at least 180 pixels wide.
  EXPECT_NEAR(map->Hue(), 180, 1);
  EXPECT_EQ(dialog.CurrentHSV.H, before.H);  // the colour changes at the next press in the map
  // A press in the map takes over the map's own hue along with the point, so this is where the new
  // hue reaches the dialog.
  Press(*map, QPoint(map->width() / 2, map->height() / 2));
  EXPECT_EQ(dialog.CurrentHSV.H, map->Hue());
  Release(*map, QPoint(map->width() / 2, map->height() / 2));
}

TEST_F(ColourDialog, HSPageQuantisesTheValueThroughTheSlider) {
  dialog.UpdateFromColor(85);  // red 85: value 1/3
  ShowPage(dialog.tsHSMapVSlider);
  // The slider runs from the top down in hundredths: value 1/3 becomes 100 - 33 = 67. Reading it
  // back gives 0.33, and 0.33 * 255 = 84.15 is rounded to 84, so merely showing this page turns
  // red 85 into red 84.
  EXPECT_EQ(dialog.tbValue->value(), 67);
  EXPECT_EQ(dialog.CurrentHSV.V, 0.33);
  EXPECT_EQ(dialog.cc->Color(), 84u);
  EXPECT_EQ(dialog.lblV->text(), QStringLiteral("0.330"));
  dialog.tbValue->setValue(10);  // by hand: value 0.9
  EXPECT_EQ(dialog.CurrentHSV.V, 0.9);
  EXPECT_EQ(dialog.HSMap->Value(), 0.9);
}

TEST_F(ColourDialog, PageChangeReducesTheTripleToTheSwatchColour) {
  // The swatch stores whole bytes, so value 0.5 becomes 127.5, rounded to 128. Showing another
  // page rebuilds the triple from that grey: its hue cannot be recovered and becomes 0, and the
  // value becomes 128 / 255.
  dialog.UpdateFromHSV(THSV{200, 0, 0.5});
  ShowPage(dialog.tsHSVSliders);
  EXPECT_EQ(dialog.CurrentHSV.H, 0);
  EXPECT_EQ(dialog.CurrentHSV.V, 128 / 255.0);
}

TEST_F(ColourDialog, CoordinateEditsConfirmWithEnter) {
  ShowPage(dialog.tsCoords);
  EXPECT_EQ(dialog.eHue->text(), QStringLiteral("0.0"));
  EXPECT_EQ(dialog.eHex->text(), QStringLiteral("FF0000"));
  // Hue 0 at full value with saturation 0.5 gives red 1 and green and blue 0.5. Those two are
  // stored as 0x80, hence 0x008080FF.
  Confirm(dialog.eSat, QStringLiteral("0.5"));
  EXPECT_EQ(dialog.CurrentHSV.S, 0.5);
  EXPECT_EQ(dialog.eSat->text(), QStringLiteral("0.500"));
  EXPECT_EQ(dialog.cc->Color(), 0x008080FFu);
  EXPECT_TRUE(dialog.isVisible());  // Enter did not close the dialog
  Confirm(dialog.eRed, QStringLiteral("0"));
  // Confirming one RGB edit reads all three, so green is only typed here and takes effect with
  // blue. It has to be typed after red is confirmed, because a confirmation rewrites the edits
  // from the new colour.
  dialog.eGreen->setText(QStringLiteral("1"));
  Confirm(dialog.eBlue, QStringLiteral("0"));
  EXPECT_EQ(dialog.cc->Color(), 0x0000FF00u);
  EXPECT_EQ(dialog.eHue->text(), QStringLiteral("120.0"));
  // Typed text is in the order red, green, blue, while TColor has blue first: ff8000 becomes
  // 0x000080FF.
  Confirm(dialog.eHex, QStringLiteral("#ff8000"));
  EXPECT_EQ(dialog.cc->Color(), 0x000080FFu);
  // An empty hex text counts as 0 and gives black, unlike a wrong digit, which is refused.
  Confirm(dialog.eHex, QString());
  EXPECT_EQ(dialog.cc->Color(), 0u);
  EXPECT_EQ(dialog.eHex->text(), QStringLiteral("000000"));
}

// While an edit has the focus, OK is not the default button, so Enter confirms the edit instead of
// closing the dialog. Losing the focus must undo both this and the hint.
TEST_F(ColourDialog, FocusInAnEditTakesEnterFromTheOKButton) {
  ShowPage(dialog.tsCoords);
  dialog.eVal->setFocus();
  Settle();
  EXPECT_FALSE(dialog.btnOK->isDefault());
  EXPECT_FALSE(dialog.lblConfirmEdit->isHidden());
  dialog.eVal->clearFocus();
  Settle();
  EXPECT_TRUE(dialog.btnOK->isDefault());
  EXPECT_TRUE(dialog.lblConfirmEdit->isHidden());
}

// One typed text and the triple expected afterwards. The edit is named by a pointer to member,
// because the table is built before any dialog exists.
struct TRangeCase {
  const char* Name;
  QLineEdit* TclrDlg::*Edit;
  const char* Text;
  double H, S, V;
};

class TypedOutOfRange : public ColourDialog, public ::testing::WithParamInterface<TRangeCase> {};

// Every row starts from the triple (100, 0.5, 0.5), so the coordinates that were not typed show
// whether they were kept. The comparison allows rounding in the last digits, as some rows pass
// through RGB. The last check makes sure the edit shows the hue used, not the text typed.
TEST_P(TypedOutOfRange, IsBroughtIntoRangeAndShownAsUsed) {
  ShowPage(dialog.tsCoords);
  dialog.UpdateFromHSV(THSV{100, 0.5, 0.5});
  Confirm(dialog.*GetParam().Edit, QString::fromLatin1(GetParam().Text));
  EXPECT_DOUBLE_EQ(dialog.CurrentHSV.H, GetParam().H);
  EXPECT_DOUBLE_EQ(dialog.CurrentHSV.S, GetParam().S);
  EXPECT_DOUBLE_EQ(dialog.CurrentHSV.V, GetParam().V);
  EXPECT_EQ(dialog.eHue->text(), TclrDlg::FormatHue(GetParam().H));
}

// Hue wraps around the circle: 400 - 360 = 40 and -30 + 360 = 330. The other coordinates are
// clamped to 0..1. In the last row the start colour is RGB (1/3, 0.5, 0.25) and red 7 becomes 1;
// (1, 0.5, 0.25) then has value 1, saturation 0.75 and hue 60 * 0.25 / 0.75 = 20.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedOutOfRange,
    ::testing::Values(TRangeCase{"HueAbove360", &TclrDlg::eHue, "400", 40, 0.5, 0.5},
                      TRangeCase{"Hue360IsZero", &TclrDlg::eHue, "360", 0, 0.5, 0.5},
                      TRangeCase{"NegativeHue", &TclrDlg::eHue, "-30", 330, 0.5, 0.5},
                      TRangeCase{"HugeHue", &TclrDlg::eHue, "1e300", std::fmod(1e300, 360.0), 0.5,
                                 0.5},
                      TRangeCase{"SaturationAboveOne", &TclrDlg::eSat, "2", 100, 1, 0.5},
                      TRangeCase{"NegativeValue", &TclrDlg::eVal, "-1", 100, 0.5, 0},
                      TRangeCase{"RedAboveOne", &TclrDlg::eRed, "7", 20, 0.75, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// One text that must be refused, with the exact message the error box has to show.
struct TBadText {
  const char* Name;
  QLineEdit* TclrDlg::*Edit;
  const char* Text;
  const char* Message;
};

class RejectedText : public ColourDialog, public ::testing::WithParamInterface<TBadText> {};

TEST_P(RejectedText, ShowsTheMessageAndChangesNothing) {
  ShowPage(dialog.tsCoords);
  // The RGB edits are read in the order red, green, blue. With this text in green, a bad red is
  // reported first, while a good blue still fails because of green. The hue, saturation, value and
  // hex rows do not read this edit.
  dialog.eGreen->setText(QStringLiteral("x1"));  // only the first failing RGB edit is reported
  const THSV before = dialog.CurrentHSV;
  // Confirms the text and returns the message of the box that appears.
  EXPECT_EQ(ConfirmRejected(dialog.*GetParam().Edit, QString::fromUtf8(GetParam().Text)),
            QString::fromUtf8(GetParam().Message));
  EXPECT_EQ(dialog.CurrentHSV.H, before.H);
  EXPECT_EQ(dialog.CurrentHSV.S, before.S);
  EXPECT_EQ(dialog.CurrentHSV.V, before.V);
  EXPECT_TRUE(dialog.isVisible());
}

// Infinity and NaN are refused although many number parsers accept them, and 1e400 lies beyond the
// range of a double. The last message ends in two spaces: one belongs to the wording, the other is
// the rejected character itself.
INSTANTIATE_TEST_SUITE_P(
    Table, RejectedText,
    ::testing::Values(
        TBadText{"HueLetters", &TclrDlg::eHue, "abc", "'abc' is not a valid floating point value"},
        TBadText{"Infinity", &TclrDlg::eSat, "inf", "'inf' is not a valid floating point value"},
        TBadText{"NotANumber", &TclrDlg::eVal, "nan", "'nan' is not a valid floating point value"},
        TBadText{"Overflow", &TclrDlg::eHue, "1e400",
                 "'1e400' is not a valid floating point value"},
        TBadText{"RedFirst", &TclrDlg::eRed, "r", "'r' is not a valid floating point value"},
        TBadText{"ThenGreen", &TclrDlg::eBlue, "0", "'x1' is not a valid floating point value"},
        TBadText{"HexLetter", &TclrDlg::eHex, "12345g",
                 "The base-N digit g is not used in base 16."},
        TBadText{"HexSpace", &TclrDlg::eHex, "12 4", "Invalid base-N digit:  "}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ColourDialog, CoordinatesFollowTheLocaleBothWays) {
  // Set before the page is shown, so that its edits are filled with decimal commas. "1,000" is
  // then one with three decimals, not a thousand.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ShowPage(dialog.tsCoords);
  EXPECT_EQ(dialog.eSat->text(), QStringLiteral("1,000"));
  Confirm(dialog.eVal, QStringLiteral("0,25"));
  EXPECT_EQ(dialog.CurrentHSV.V, 0.25);
  EXPECT_EQ(dialog.lblV->text(), QStringLiteral("0,250"));
  // The default locale holds for the whole process, and other tests expect a decimal point.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The hex edit's limit counts the six digits, not a "#" before them.
TEST_F(ColourDialog, TypingIsLimitedButLongerTextsAreShown) {
  ShowPage(dialog.tsCoords);
  EXPECT_EQ(dialog.eSat->text(), QStringLiteral("1.000"));  // five characters
  dialog.eHue->setFocus();
  dialog.eHue->clear();
  // Sends one key at a time, so the digits after the fourth are dropped singly instead of the
  // whole text being refused.
  QTest::keyClicks(dialog.eHue, QStringLiteral("123456"));
  EXPECT_EQ(dialog.eHue->text(), QStringLiteral("1234"));
  dialog.eHex->clear();
  QTest::keyClicks(dialog.eHex, QStringLiteral("ABCDEF01"));
  EXPECT_EQ(dialog.eHex->text(), QStringLiteral("ABCDEF"));
  dialog.eHex->clear();
  QTest::keyClicks(dialog.eHex, QStringLiteral("#00ff007"));
  EXPECT_EQ(dialog.eHex->text(), QStringLiteral("#00ff00"));
  // Enter shows that the "#" which the limit lets through is also accepted when the text is read.
  QTest::keyClick(dialog.eHex, Qt::Key_Return);
  EXPECT_EQ(dialog.cc->Color(), 0x0000FF00u);  // green
}

// The dialog writes five characters into edits that take four when typed: typing at any
// place of such a text, or pasting into it, changes nothing; shortening it is free.
TEST_F(ColourDialog, TypingNeverLengthensTheDialogsOwnLongerTextPastTheLimit) {
  ShowPage(dialog.tsCoords);
  QLineEdit* edit = dialog.eSat;
  ASSERT_EQ(edit->text(), QStringLiteral("1.000"));
  edit->setFocus();
  // Typing is tried at the end and then at the start, because the limit must hold wherever the
  // cursor stands.
  edit->end(false);
  QTest::keyClicks(edit, QStringLiteral("2345"));
  EXPECT_EQ(edit->text(), QStringLiteral("1.000"));
  edit->home(false);
  QTest::keyClicks(edit, QStringLiteral("9"));
  EXPECT_EQ(edit->text(), QStringLiteral("1.000"));
  QApplication::clipboard()->setText(QStringLiteral("77"));
  edit->paste();
  EXPECT_EQ(edit->text(), QStringLiteral("1.000"));
  edit->end(false);
  // Deleting brings the text down to four characters, exactly the limit, so the next digit is
  // still refused.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("1.00"));
  QTest::keyClicks(edit, QStringLiteral("5"));
  EXPECT_EQ(edit->text(), QStringLiteral("1.00"));
  // The first key replaces the selection, which makes room for four characters; "0.25" fits and
  // the final 4 is dropped.
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("0.254"));
  EXPECT_EQ(edit->text(), QStringLiteral("0.25"));
}

// Enter presses the button that has the focus: Pick a Colour starts the picker, as Cancel
// cancels, and the dialog stays open.
TEST_F(ColourDialog, EnterOnTheFocusedPickButtonStartsThePicker) {
  ShowPage(dialog.tsScreenPick);
  dialog.btnPick->setFocus();
  // Focus changes arrive as events, so they must be handled before the key is sent.
  Settle();
  ASSERT_TRUE(dialog.btnPick->hasFocus());
  QTest::keyClick(dialog.btnPick, Qt::Key_Return);
  EXPECT_TRUE(dialog.PickerTimer.isActive());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), int(QDialog::Accepted));
  EXPECT_TRUE(dialog.btnOK->isDefault());  // the hidden button gave Enter back to OK
  dialog.aFixColour->trigger();
  EXPECT_FALSE(dialog.PickerTimer.isActive());
}

// The three strips are 492 wide at the dialog's design size and follow its width.
TEST_F(ColourDialog, HSVStripsAre492WideAtTheDesignSize) {
  ShowPage(dialog.tsHSVSliders);
  ASSERT_EQ(dialog.size(), QSize(718, 256));
  EXPECT_EQ(dialog.HueSelector->geometry(), QRect(16, 16, 492, 40));
  EXPECT_EQ(dialog.SaturationSelector->geometry(), QRect(16, 62, 492, 40));
  EXPECT_EQ(dialog.ValueSelector->geometry(), QRect(16, 108, 492, 40));
  // 82 pixels more in width and 44 in height: the strips take up the width but keep their height
  // of 40 and their positions.
  dialog.resize(718 + 82, 256 + 44);
  dialog.ResizeTimerTimer();
  Settle();
  EXPECT_EQ(dialog.HueSelector->geometry(), QRect(16, 16, 492 + 82, 40));
  EXPECT_EQ(dialog.ValueSelector->geometry(), QRect(16, 108, 492 + 82, 40));
}

TEST_F(ColourDialog, NamedColoursFilterAndColumns) {
  ShowPage(dialog.tsNamedColors);
  EXPECT_TRUE(dialog.NamedColorsFilled);
  EXPECT_EQ(dialog.lbNamedColors->count(), 147);
  EXPECT_EQ(dialog.lbNamedColors->item(0)->text(), QStringLiteral("aliceblue"));
  EXPECT_FALSE(dialog.eNamedColorFilter->isHidden());
  // Each column takes 150 pixels, and a remainder too narrow for another one is not counted.
  EXPECT_EQ(dialog.NamedColorColumns(), dialog.lbNamedColors->width() / 150);
  // The filter matches anywhere in a name and respects case: "blue" finds 20 names ending with
  // steelblue, while "Blue" finds none, as the names are in lower case.
  dialog.eNamedColorFilter->setText(QStringLiteral("blue"));
  EXPECT_EQ(dialog.lbNamedColors->count(), 20);
  EXPECT_EQ(dialog.lbNamedColors->item(19)->text(), QStringLiteral("steelblue"));
  EXPECT_TRUE(dialog.eNamedColorFilterButton->isVisible());
  dialog.eNamedColorFilter->setText(QStringLiteral("Blue"));
  EXPECT_EQ(dialog.lbNamedColors->count(), 0);
  dialog.eNamedColorFilterButton->trigger();
  EXPECT_TRUE(dialog.eNamedColorFilter->text().isEmpty());
  EXPECT_FALSE(dialog.eNamedColorFilterButton->isVisible());
  EXPECT_EQ(dialog.lbNamedColors->count(), 147);
  // Selecting a row applies its colour at once. Yellowgreen is red 0x9A, green 0xCD and blue 0x32,
  // which TColor stores as 0x0032CD9A.
  dialog.lbNamedColors->setCurrentRow(dialog.lbNamedColors->count() - 1);  // yellowgreen
  EXPECT_EQ(dialog.cc->Color(), 0x0032CD9Au);
  ShowPage(dialog.tsCoords);
  EXPECT_TRUE(dialog.eNamedColorFilter->isHidden());
}

TEST_F(ColourDialog, NarrowListHasNoColumns) {
  ShowPage(dialog.tsNamedColors);
  dialog.resize(dialog.minimumSize());
  Settle();
  dialog.ResizeTimerTimer();
  Settle();
  // How narrow the list gets depends on the minimum size, so the zero is checked only when less
  // than one column fits; the general rule below holds either way.
  if (dialog.lbNamedColors->width() < 150) {
    EXPECT_EQ(dialog.NamedColorColumns(), 0);
  }
  EXPECT_EQ(dialog.NamedColorColumns(), dialog.lbNamedColors->width() / 150);
}

// Follows the picker from idle through sampling and back. Button and label take turns: the button
// shows while idle, and the blinking label with the F9 hint shows while the timer runs.
TEST_F(ColourDialog, PickerSamplesUntilF9) {
  ShowPage(dialog.tsScreenPick);
  dialog.aFixColour->trigger();  // idle: nothing changes
  EXPECT_FALSE(dialog.btnPick->isHidden());
  EXPECT_TRUE(dialog.lblUnpick->isHidden());
  dialog.btnPick->click();
  EXPECT_TRUE(dialog.PickerTimer.isActive());
  EXPECT_TRUE(dialog.btnPick->isHidden());
  EXPECT_FALSE(dialog.lblUnpick->isHidden());
  EXPECT_TRUE(dialog.lblUnpick->Blink());
  // The label is centred when sampling starts, using whole-number division as in the expected
  // position.
  const QPoint centred((dialog.tsScreenPick->width() - dialog.lblUnpick->width()) / 2,
                       (dialog.tsScreenPick->height() - dialog.lblUnpick->height()) / 2);
  EXPECT_EQ(dialog.lblUnpick->pos(), centred);
  ShowPage(dialog.tsCoords);  // sampling goes on on another page
  EXPECT_TRUE(dialog.PickerTimer.isActive());
  // The key goes to the dialog while another page is in view, so the shortcut must not depend on
  // the picker page.
  QTest::keyClick(&dialog, Qt::Key_F9);
  EXPECT_FALSE(dialog.PickerTimer.isActive());
  EXPECT_FALSE(dialog.lblUnpick->Blink());
  EXPECT_TRUE(dialog.lblUnpick->isHidden());
  EXPECT_FALSE(dialog.btnPick->isHidden());
}

TEST_F(ColourDialog, PickerTickWithoutAPixelUnderThePointerDoesNothing) {
  // Far outside any screen, so there is no pixel to read. The tick is called directly, which tests
  // one sample without starting the timer.
  QCursor::setPos(-30000, -30000);
  const THSV before = dialog.CurrentHSV;
  dialog.PickerTimerTimer();
  EXPECT_EQ(dialog.CurrentHSV.H, before.H);
  EXPECT_EQ(dialog.cc->Color(), 255u);
}

// The geometry is already final while the pages are hidden; the delay only holds back showing
// them. PageControl1 grows by 82 and 44, and OK moves by the same amounts without changing its
// size. Calling the handler stands in for the 200 ms wait, and it must stop the timer itself.
TEST_F(ColourDialog, ResizingHidesThePagesFor200ms) {
  dialog.resize(800, 300);
  EXPECT_TRUE(dialog.PageControl1->isHidden());
  EXPECT_TRUE(dialog.ResizeTimer.isActive());
  EXPECT_FALSE(dialog.PageControl2->isHidden());
  EXPECT_EQ(dialog.PageControl1->geometry(), QRect(8, 8, 534 + 82, 201 + 44));
  EXPECT_EQ(dialog.btnOK->geometry(), QRect(548 + 82, 222 + 44, 75, 25));
  dialog.ResizeTimerTimer();
  EXPECT_FALSE(dialog.ResizeTimer.isActive());
  EXPECT_FALSE(dialog.PageControl1->isHidden());
}

// A stress run without expectations on values: it passes if no step crashes or hangs. Each page is
// taken to the smallest size, a very large one and back to the design size, and then every text
// goes through the edits and the name filter.
TEST_F(ColourDialog, SurvivesEveryPageAtTheExtremeSizesAndAnyText) {
  const QString texts[] = {QString(),
                           QStringLiteral("-"),
                           QStringLiteral("1e-400"),
                           QStringLiteral("\u00E9\u00E9"),
                           QString(300, QLatin1Char('9')),
                           QStringLiteral("#$#$"),
                           QStringLiteral("0x1F")};
  for (int page = 0; page < 6; ++page) {
    dialog.PageControl1->setCurrentIndex(page);
    for (QSize size : {dialog.minimumSize(), QSize(4000, 3000), QSize(718, 256)}) {
      dialog.resize(size);
      dialog.ResizeTimerTimer();
      Settle();
    }
  }
  ShowPage(dialog.tsCoords);
  // An error box runs its own event loop, in which this timer keeps firing, so the box is accepted
  // within a few milliseconds. Without it, Confirm would wait at the first refused text.
  QTimer closer;  // answers every error box of the texts that are no numbers
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  closer.start(5);
  for (QLineEdit* edit : {dialog.eHue, dialog.eSat, dialog.eVal, dialog.eRed, dialog.eHex})
    for (const QString& text : texts) {
      Confirm(edit, text);
      Settle();
    }
  for (const QString& text : texts) dialog.eNamedColorFilter->setText(text);
  SUCCEED();
}

}  // namespace
