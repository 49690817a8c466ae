// The window's periodic orbits: the Analysis menu and its keys, the search dialog, the search
// on its thread (table, overlay, abort, a new angle), the table's sorting, selection and
// double-click, "Find orbit here", the parabola of symmetry, and the overlay's painter.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <set>

#include "Dialogs.h"
#include "MainWindowFixture.h"
#include "NumberText.h"
#include "PeriodicOrbitTable.h"
#include "PeriodicOrbitsDialog.h"
#include "PeriodicOverlay.h"
#include "PeriodicSearch.h"
#include "PlotMap.h"

namespace {

using Analysis::EOrbitKind;
using Analysis::TPeriodicOrbit;

// Builds a table entry by hand, without a search. Eigenvalues keep their defaults, so a test that
// reads them sets them afterwards. P and Q left at 0 mean no rotation, which the table shows as an
// empty cell. The number of points need not match Period: the painter's test uses one point with
// period 4.
TPeriodicOrbit MakeOrbit(int Period, EOrbitKind Kind, TKvR Residue,
                         std::vector<Analysis::TPoint> Points, int P = 0, int Q = 0) {
  TPeriodicOrbit orbit;
  orbit.Period = Period;
  orbit.Kind = Kind;
  orbit.Residue = Residue;
  orbit.RotationP = P;
  orbit.RotationQ = Q;
  orbit.Symmetric = true;
  orbit.Points = std::move(Points);
  return orbit;
}

// Masks out the alpha byte so that two pixels compare by colour alone: 0xFFFFFFFF and 0x00FFFFFF
// both give 0xFFFFFF.
QRgb Rgb(QRgb Pixel) { return Pixel & 0xFFFFFF; }

// Fixture for the tests that need the whole window. The accessors return references to the
// window's live objects through probe(), so each test calls Create() and SettleStartUp() before it
// uses them.
class PeriodicOrbits : public MainWindow {
 protected:
  TPeriodicOrbitTable& table() { return *probe().FOrbitTable; }
  TPeriodicOrbitProxy& proxy() { return *probe().FOrbitProxy; }
  QTableView& view() { return *probe().FOrbitView; }
  // The search of Periods in Window at the current angle, to its end.
  bool SearchAndWait(int From, int To, std::array<TKvR, 4> Window = {-1.5L, 1.5L, -1.5L, 1.5L}) {
    Analysis::TOrbitSearch search;
    search.PeriodMin = From;
    search.PeriodMax = To;
    search.XMin = Window[0];
    search.XMax = Window[1];
    search.YMin = Window[2];
    search.YMax = Window[3];
    // Only starts the search and returns while it is still running; the result is handed over
    // later, hence the wait that follows.
    w().Periodic().StartPeriodicSearch(search);
    return WaitSearched();
  }
  // Waits for three things, since they need not happen together: no search is current, the threads
  // have ended (a replaced or aborted one may outlive its search), and the status row is gone.
  // After an abort the status stays "aborted", so this wait cannot succeed there; the abort test
  // waits for the thread count alone.
  bool WaitSearched() {
    return WaitUntil([&] {
      return !probe().FPeriodicSearch->Running() && probe().FPeriodicSearch->Threads() == 0 &&
             table().Status().isEmpty();
    });
  }
  // ProxyRow counts rows as sorted on screen, not positions in Orbits(). While a status is set,
  // row 0 is the status row and the orbits start at row 1.
  QString Cell(int ProxyRow, int Column) {
    return proxy().index(ProxyRow, Column).data().toString();
  }
  // The picture as shown, after the pending paint.
  const QImage& Shown() {
    // Pending events go first: a layout change still in the queue would alter the plot's size, and
    // the picture would be painted for the old one.
    QCoreApplication::processEvents();
    w().FormPaint();
    return plot().PresentedImage();
  }
  // The result is in device pixels, which suits reading the image. A mouse click needs it divided
  // by devicePixelRatio().
  QPoint PixelOf(Analysis::TPoint P) { return plot().WorldToPixel(RealVector2(P.X, P.Y)); }
  // Pure white pixels on the ring 5 to 9 pixels about P.
  int WhiteRingPixels(const QImage& Image, QPoint P) {
    // Counts by squared distance, so the bounds 25 and 81 are inclusive: offset (3, 4) gives 25
    // and counts, (7, 6) gives 85 and does not. P must lie at least 9 pixels inside the image, as
    // the corners of the square are read only after this test but its sides are not spared.
    int n = 0;
    for (int dy = -9; dy <= 9; ++dy)
      for (int dx = -9; dx <= 9; ++dx) {
        const int r2 = dx * dx + dy * dy;
        if (r2 < 25 || r2 > 81) continue;
        n += Rgb(Image.pixel(P.x() + dx, P.y() + dy)) == 0xFFFFFF;
      }
    return n;
  }
};

// ---- Menu and keys -------------------------------------------------------------------------

TEST_F(PeriodicOrbits, AnalysisKeysReachNoOtherCommandAndPArmsFindOrbitHere) {
  Create();
  SettleStartUp();
  // No key sequence reaches two commands.
  std::set<QString> keys;
  // A row may list several shortcuts in one text, separated by ", ". Each is inserted on its own,
  // and insert() reports false for a key already seen, whether in another row or in the same one.
  for (const TfrmMain::TShortcutRow& row : w().ShortcutRows())
    for (const QString& key : row.Shortcuts.split(QStringLiteral(", "), Qt::SkipEmptyParts))
      EXPECT_TRUE(keys.insert(key).second)
          << key.toStdString() << " of " << row.Command.toStdString();

  // P arms "Find orbit here"; Escape disarms it.
  w().activateWindow();
  // Qt matches shortcuts against the active window and the focused widget, so the key press would
  // reach no command before the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  plot().setFocus();
  QTest::keyClick(&plot(), Qt::Key_P);
  EXPECT_TRUE(probe().FPickPeriodic);
  // Compares just the first 36 characters, the length of the expected text, so the rest of the
  // message may change freely.
  EXPECT_EQ(probe().StatusBar1->SimpleText().left(36),
            QStringLiteral("Click the point to look for a period"));
  QTest::keyClick(&plot(), Qt::Key_Escape);
  EXPECT_FALSE(probe().FPickPeriodic);
  // Escape has to take the prompt down as well as clear the flag; otherwise the status bar would
  // go on asking for a click.
  EXPECT_FALSE(probe().StatusBar1->IsSimple());
}

// ---- Dialog --------------------------------------------------------------------------------

TEST_F(PeriodicOrbits, DialogOpensWithPeriods1To12AndTheCurrentView) {
  Create();
  SettleStartUp();
  std::array<QString, 6> texts;
  // Set up before the action is triggered, because the trigger does not return until the modal
  // dialog is closed. The fields are read inside the handler, while the dialog is still open.
  AnswerModalIf(
      [](QWidget* d) { return d->objectName() == QStringLiteral("PeriodicOrbitsDialog"); },
      [&](QWidget* d) {
        const char* names[] = {"PeriodFrom", "PeriodTo", "XMin", "XMax", "YMin", "YMax"};
        for (std::size_t i = 0; i < texts.size(); ++i)
          texts[i] = d->findChild<QLineEdit*>(QString::fromLatin1(names[i]))->text();
        static_cast<QDialog*>(d)->reject();
      });
  probe().aPeriodicOrbits->trigger();
  EXPECT_EQ(texts[0], QStringLiteral("1"));
  EXPECT_EQ(texts[1], QStringLiteral("12"));
  // XMin is compared exactly, after rounding to double: the field's text must parse back to that
  // very double. The Y bounds below are allowed a difference of 1e-12.
  EXPECT_EQ(TextToReal(texts[2]), static_cast<long double>(static_cast<double>(plot().XMin)));
  EXPECT_NEAR(static_cast<double>(TextToReal(texts[4])), static_cast<double>(plot().YMin), 1e-12);
  EXPECT_NEAR(static_cast<double>(TextToReal(texts[5])), static_cast<double>(plot().YMax), 1e-12);
  EXPECT_FALSE(probe().FPeriodicSearch->Running());  // cancelled: nothing searched
}

// Calls the static Parse directly, so no window or dialog is needed. The six texts come in the
// order of the dialog's fields: first and last period, XMin, XMax, YMin, YMax.
TEST(PeriodicOrbitsDialog, RefusesWhatCannotBeSearchedWithItsReason) {
  struct TCase {
    std::array<const char*, 6> Texts;
    const char* Error;  // part of the error; empty: accepted
  };
  // Each refused row has a single fault, so the error can be tied to it. The accepted rows mark
  // the edges: equal periods are allowed and blanks around a number are ignored, whereas XMin
  // equal to XMax is refused.
  const TCase cases[] = {
      {{"2", "7", "-1", "1", "-0.5", "0.5"}, ""},
      {{" 3 ", "3", "-1", "1", "-1", "1"}, ""},
      {{"0", "7", "-1", "1", "-1", "1"}, "first period must be a whole number from 1 to 24"},
      {{"1.5", "7", "-1", "1", "-1", "1"}, "first period"},
      {{"", "7", "-1", "1", "-1", "1"}, "first period"},
      {{"1", "25", "-1", "1", "-1", "1"}, "last period must be a whole number from 1 to 24"},
      {{"1", "x", "-1", "1", "-1", "1"}, "last period"},
      {{"8", "7", "-1", "1", "-1", "1"}, "first period must not be greater than the last"},
      {{"1", "7", "1", "1", "-1", "1"}, "XMin must be less than XMax"},
      {{"1", "7", "-1", "1", "2", "1"}, "YMin must be less than YMax"},
      {{"1", "7", "-1", "abc", "-1", "1"}, "XMax: 'abc' is not a valid floating point value"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Texts[0] + std::string(" ") + c.Texts[1] + " " + c.Texts[3]);
    std::array<QString, 6> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = QString::fromLatin1(c.Texts[i]);
    // Keeps the default values, against which a failed parse is compared: Parse must not write a
    // new PeriodMax into the search before it has accepted the texts.
    const Analysis::TOrbitSearch before;
    Analysis::TOrbitSearch search = before;
    const QString error = TPeriodicOrbitsDialog::Parse(texts, search);
    // Accepted rows need a branch of their own, since contains() with an empty text is true for
    // any error and would let a wrong refusal pass.
    if (*c.Error == 0) {
      EXPECT_EQ(error, QString());
      EXPECT_EQ(search.PeriodMin, texts[0].trimmed().toInt());
      EXPECT_EQ(search.XMin, TextToReal(texts[2]));
      EXPECT_EQ(search.YMax, TextToReal(texts[5]));
    } else {
      EXPECT_TRUE(error.contains(QString::fromLatin1(c.Error))) << error.toStdString();
      EXPECT_EQ(search.PeriodMax, before.PeriodMax);  // untouched
    }
  }
}

TEST_F(PeriodicOrbits, OkWithABadValueShowsTheErrorAndKeepsTheDialogOpen) {
  Create();
  SettleStartUp();
  QString error;
  bool stillOpen = false;
  AnswerModalIf(
      [](QWidget* d) { return d->objectName() == QStringLiteral("PeriodicOrbitsDialog"); },
      [&](QWidget* d) {
        // 0 is below the smallest allowed period, 1, so the error must name the last period.
        d->findChild<QLineEdit*>(QStringLiteral("PeriodTo"))->setText(QStringLiteral("0"));
        // Has to be armed before accept(), which shows the message box modally and would otherwise
        // wait for an answer.
        AnswerMessageBox(&error);
        static_cast<QDialog*>(d)->accept();
        // Read between accept() and reject(): this is the moment at which a refused OK must have
        // left the dialog on screen. The reject() then closes it, so that the trigger below can
        // return.
        stillOpen = d->isVisible();
        static_cast<QDialog*>(d)->reject();
      });
  probe().aPeriodicOrbits->trigger();
  EXPECT_TRUE(error.contains(QStringLiteral("last period"))) << error.toStdString();
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(probe().FPeriodicSearch->Running());
}

// ---- Search --------------------------------------------------------------------------------

TEST_F(PeriodicOrbits, SearchFillsTheTableAndDrawsFilledMarkersOnTheOrbitsPoints) {
  Create();
  SettleStartUp();
  ASSERT_TRUE(SearchAndWait(1, 1));
  // At α = π/2 the fixed point in [-1.5, 1.5]² is O, elliptic with residue (1 − cos α)/2.
  ASSERT_EQ(table().rowCount(), 1);
  EXPECT_EQ(Cell(0, TPeriodicOrbitTable::Period), QStringLiteral("1"));
  EXPECT_EQ(Cell(0, TPeriodicOrbitTable::Kind), QStringLiteral("elliptic"));
  EXPECT_EQ(Cell(0, TPeriodicOrbitTable::Points), QStringLiteral("1"));
  // With α = π/2 the formula gives (1 − 0)/2 = 0.5.
  EXPECT_NEAR(Cell(0, TPeriodicOrbitTable::Residue).toDouble(), 0.5, 1e-9);
  EXPECT_NEAR(Cell(0, TPeriodicOrbitTable::X).toDouble(), 0.0, 1e-15);
  // The plot has fitted itself to the narrower frame beside the dock: the marker is where the
  // plot's own mapping puts O.
  const QImage& image = Shown();
  // Computed after Shown(), whose event processing may still refit the view; a pixel taken earlier
  // could belong to the previous mapping.
  const QPoint o = PixelOf({0, 0});
  // The centre pixel tells filled from hollow: an elliptic marker has the period's colour there.
  EXPECT_EQ(Rgb(image.pixel(o)), Rgb(PeriodicOverlay::PeriodColour(1).rgb()));
}

TEST_F(PeriodicOrbits, AbortStopsTheSearchAndItsResultNeverArrives) {
  Create();
  SettleStartUp();
  Analysis::TOrbitSearch search;
  search.PeriodMin = 1;
  search.PeriodMax = 24;  // long enough to be stopped
  w().Periodic().StartPeriodicSearch(search);
  EXPECT_TRUE(probe().FPeriodicSearch->Running());
  EXPECT_EQ(table().Status(), QStringLiteral("computing…"));
  EXPECT_TRUE(probe().StatusBar1->ProgressShown());
  // The abort shows at once in the search's state, the table and the status bar, without waiting
  // for the thread to notice it. That is why the thread count is checked separately below.
  probe().aAbort->trigger();
  EXPECT_FALSE(probe().FPeriodicSearch->Running());
  EXPECT_EQ(table().Status(), QStringLiteral("aborted"));
  EXPECT_EQ(Panel(2), QStringLiteral("Aborted"));
  // The stopped thread ends soon and hands nothing over.
  EXPECT_TRUE(
      WaitUntil([&] { return probe().FPeriodicSearch->Threads() == 0; }, std::chrono::seconds(10)));
  // Delivers anything the thread may have queued for the window before it ended. Without this a
  // late result would still sit in the queue and the check for an empty table would prove nothing.
  QCoreApplication::processEvents();
  EXPECT_TRUE(table().Orbits().empty());
  // The one row is the status row: rowCount() includes it, while Orbits() holds only orbits.
  EXPECT_EQ(table().rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), QStringLiteral("aborted"));
}

TEST_F(PeriodicOrbits, ANewAngleSearchesAgainAndOnlyItsOrbitsArrive) {
  Create();
  SettleStartUp();
  // Gives the window a search to repeat: the later angles name no periods or bounds of their own.
  // One orbit is found, as H lies at x = 2 tan(π/4) = 2, outside the window.
  ASSERT_TRUE(SearchAndWait(1, 1));
  ASSERT_EQ(table().rowCount(), 1);
  // Two angles in a row, the second before the first's search is done: the last one wins.
  const double alpha = 1.0;
  w().CommitAngle(2.0);
  EXPECT_EQ(table().Status(), QStringLiteral("computing…"));
  EXPECT_EQ(Cell(0, 0), QStringLiteral("computing…"));
  // Follows with no event processing in between, so the search for 2.0 has had no chance to
  // deliver. Its O would have residue (1 − cos 2)/2 ≈ 0.708 and would show up as a wrong pair in
  // the set below.
  w().CommitAngle(alpha);
  ASSERT_TRUE(WaitSearched());
  // O and H = (2 tan(α/2), 2 tan²(α/2)), with residues ±(1 − cos α)/2 of this angle.
  ASSERT_EQ(table().rowCount(), 2);
  // For α = 1, t ≈ 0.5463 and r ≈ 0.2298. H is then at about (1.093, 0.597), inside the window,
  // which is why there are two rows now.
  const double t = std::tan(alpha / 2), r = (1 - std::cos(alpha)) / 2;
  // Coordinates and residues are rounded to whole multiples of 1e-9, so that small numerical
  // differences vanish and the orbits can be compared as sets, in whatever order the search found
  // them.
  std::set<std::pair<long, long>> found,
      expected{{0, std::lround(r * 1e9)}, {std::lround(2 * t * 1e9), std::lround(-r * 1e9)}};
  for (const TPeriodicOrbit& orbit : table().Orbits())
    found.insert({std::lround(static_cast<double>(orbit.Points[0].X) * 1e9),
                  std::lround(static_cast<double>(orbit.Residue) * 1e9)});
  EXPECT_EQ(found, expected);
}

// ---- Table ---------------------------------------------------------------------------------

TEST_F(PeriodicOrbits, TableSortsByEachColumnWithTheStatusRowFirst) {
  Create();
  SettleStartUp();
  // Given in the order 3, 1, 12, which is none of the expected orders except X descending, so an
  // unsorted table would fail the other cases.
  table().SetSearchOrbits({
      MakeOrbit(3, EOrbitKind::Hyperbolic, -0.25L, {{0.5L, 0.1L}, {0.2L, 0.3L}, {0.1L, 0.9L}}, 1,
                3),
      MakeOrbit(1, EOrbitKind::Elliptic, 0.5L, {{0, 0}}),
      MakeOrbit(12, EOrbitKind::Elliptic, 0.01L, std::vector<Analysis::TPoint>(12, {-0.7L, 0.2L}),
                1, 4),
  });
  table().SetStatus(QStringLiteral("computing…"));
  struct TCase {
    int Column;
    Qt::SortOrder Order;
    std::vector<QString> Periods;  // the rows' periods after the status row
  };
  // The order must follow the values, not the cell texts. By X descending, for example, 0.5, 0 and
  // -0.7 give periods 3, 1, 12; by rotation, 1/4 comes before 1/3 and the orbit without a rotation
  // goes last.
  const TCase cases[] = {
      {TPeriodicOrbitTable::Period, Qt::AscendingOrder, {"1", "3", "12"}},  // not "1", "12", "3"
      {TPeriodicOrbitTable::Period, Qt::DescendingOrder, {"12", "3", "1"}},
      {TPeriodicOrbitTable::Residue, Qt::AscendingOrder, {"3", "12", "1"}},
      {TPeriodicOrbitTable::X, Qt::DescendingOrder, {"3", "1", "12"}},
      {TPeriodicOrbitTable::Rotation, Qt::AscendingOrder, {"12", "3", "1"}},  // 1/4, 1/3, none
      {TPeriodicOrbitTable::Points, Qt::DescendingOrder, {"12", "3", "1"}},
  };
  for (const TCase& c : cases) {
    // Packs the case into one number: the last digit is the direction (0 ascending, 1 descending),
    // the digits before it the column.
    SCOPED_TRACE(c.Column * 10 + c.Order);
    view().sortByColumn(c.Column, c.Order);
    // Three orbits and the status row.
    ASSERT_EQ(proxy().rowCount(), 4);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("computing…"));
    std::vector<QString> periods;
    for (int row = 1; row < 4; ++row) periods.push_back(Cell(row, TPeriodicOrbitTable::Period));
    EXPECT_EQ(periods, c.Periods);
  }
  // The columns as they read.
  view().sortByColumn(TPeriodicOrbitTable::Period, Qt::AscendingOrder);
  // With periods ascending, row 0 is the status, row 1 period 1 and row 2 period 3.
  EXPECT_EQ(Cell(2, TPeriodicOrbitTable::Rotation), QStringLiteral("1/3"));
  EXPECT_EQ(Cell(2, TPeriodicOrbitTable::X), QStringLiteral("0.5"));
  EXPECT_EQ(Cell(2, TPeriodicOrbitTable::Y), QStringLiteral("0.10000000000000001"));  // 17 digits
  EXPECT_EQ(Cell(1, TPeriodicOrbitTable::Rotation), QString());
}

// The menu's search opens the dock; a dock the user closed stays closed when the search is made
// again for a new angle.
TEST_F(PeriodicOrbits, TheMenusSearchOpensTheDockAndANewAngleLeavesItClosed) {
  Create();
  SettleStartUp();
  EXPECT_FALSE(probe().FOrbitDock->isVisible());
  AnswerModalIf(
      [](QWidget* d) { return d->objectName() == QStringLiteral("PeriodicOrbitsDialog"); },
      [](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
  probe().aPeriodicOrbits->trigger();
  ASSERT_TRUE(WaitSearched());
  EXPECT_TRUE(probe().FOrbitDock->isVisible());
  probe().FOrbitDock->close();
  // Repeats the search from the menu for the new angle. The next check that it is running matters:
  // without a search, a dock that stays closed would show nothing.
  w().CommitAngle(1.2);
  EXPECT_TRUE(probe().FPeriodicSearch->Running());
  ASSERT_TRUE(WaitSearched());
  EXPECT_FALSE(probe().FOrbitDock->isVisible());
}

TEST_F(PeriodicOrbits, SelectingARowRingsItsOrbitAndDoubleClickCentresOnIt) {
  Create();
  SettleStartUp();
  const std::vector<Analysis::TPoint> points{{0.55L, 0.35L}, {-0.45L, -0.65L}};
  table().SetSearchOrbits({MakeOrbit(1, EOrbitKind::Elliptic, 0.5L, {{0, 0}}),
                           MakeOrbit(2, EOrbitKind::Hyperbolic, -1, points)});
  // Showing the dock narrows the plot. It is done, and its events handled, before the first count,
  // so that the counts with and without the selection see the same layout.
  probe().FOrbitDock->show();
  QCoreApplication::processEvents();
  // White pixels already around both points without a selection, added up. Half of this sum serves
  // below as the average per point.
  int before = 0;
  for (const auto& p : points) before += WhiteRingPixels(Shown(), PixelOf(p));

  // Puts period 2 into row 0, although it is entry 1 of Orbits(). The expected FSelectedOrbit of 1
  // thus shows that the view's row is translated back to the orbit's own index.
  view().sortByColumn(TPeriodicOrbitTable::Period, Qt::DescendingOrder);
  view().selectRow(0);
  EXPECT_EQ(probe().FSelectedOrbit, 1);
  // Each point of the orbit must gain a ring, not just the first: its count has to exceed the
  // average found before by more than 20 pixels.
  for (const auto& p : points) EXPECT_GT(WhiteRingPixels(Shown(), PixelOf(p)), before / 2 + 20);
  view().clearSelection();
  EXPECT_EQ(probe().FSelectedOrbit, -1);

  // Saved to check that centring only moves the view and does not zoom.
  const TKvR width = plot().ViewWidth, height = plot().ViewHeight;
  // visualRect() is in the viewport's coordinates, so the mouse events go to the viewport and not
  // to the view itself.
  const QRect cell = view().visualRect(proxy().index(0, 0));
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseDClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  // The view centres on the orbit's first point, (0.55, 0.35), not on the second or on a mean of
  // the two.
  EXPECT_NEAR(static_cast<double>((plot().XMin + plot().XMax) / 2), 0.55, 1e-12);
  EXPECT_NEAR(static_cast<double>((plot().YMin + plot().YMax) / 2), 0.35, 1e-12);
  EXPECT_NEAR(static_cast<double>(plot().ViewWidth), static_cast<double>(width), 1e-12);
  EXPECT_NEAR(static_cast<double>(plot().ViewHeight), static_cast<double>(height), 1e-12);
}

// ---- Find orbit here -----------------------------------------------------------------------

TEST_F(PeriodicOrbits, FindOrbitHereAddsNewtonsOrbitOrShowsWhyItFailed) {
  Create();
  SettleStartUp();
  // Next to O, period 1: Newton converges to O.
  w().aFindOrbitExecute();
  EXPECT_TRUE(probe().FPickPeriodic);
  // Armed before the click, because the click on a point that is not periodic opens the box asking
  // for the period.
  AnswerInputBox(QStringLiteral("1"));
  const QPoint o = plot().WorldToPixel(RealVector2(0, 0));
  // WorldToPixel gives device pixels but Click takes logical ones, hence the division. The offset
  // of 3 and -2 pixels makes the start miss O, so Newton has something to correct.
  Click(QPoint(o.x() / plot().devicePixelRatio() + 3, o.y() / plot().devicePixelRatio() - 2));
  EXPECT_FALSE(probe().FPickPeriodic);
  ASSERT_TRUE(WaitUntil([&] { return table().Orbits().size() == 1; }, std::chrono::seconds(20)));
  // The kind also tells where the orbit came from: the same orbit found by a search reads plain
  // "elliptic".
  EXPECT_EQ(Cell(0, TPeriodicOrbitTable::Kind), QStringLiteral("elliptic (Newton)"));
  EXPECT_LE(std::fabs(static_cast<double>(table().Orbits()[0].Points[0].X)), 1e-15);
  EXPECT_LE(std::fabs(static_cast<double>(table().Orbits()[0].Points[0].Y)), 1e-15);
  EXPECT_EQ(probe().FSelectedOrbit, 0);
  EXPECT_TRUE(probe().FOrbitDock->isVisible());
  // The same orbit found again is selected, not listed twice.
  view().clearSelection();
  // The selection was cleared just before, so index 0 below can only come from this call selecting
  // the orbit again.
  w().Periodic().FindOrbitNear(0.001L, -0.002L, 1);
  EXPECT_EQ(table().Orbits().size(), 1u);
  EXPECT_EQ(probe().FSelectedOrbit, 0);

  // Far out the orbit escapes: the status bar tells why, no box, and the table stays as it was.
  w().Periodic().FindOrbitNear(40, -40, 9);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(probe().StatusBar1->SimpleText().startsWith(
      QStringLiteral("No orbit of period 9 found: ")))
      << probe().StatusBar1->SimpleText().toStdString();
  EXPECT_EQ(table().Orbits().size(), 1u);
}

// A click on a point of a periodic orbit (to 1e-9) takes the orbit's period without asking;
// elsewhere the period is asked for.
TEST_F(PeriodicOrbits, FindOrbitHereTakesThePeriodOfAPeriodicPoint) {
  Create();
  SettleStartUp();
  // Built from the window's own angle, since the points of an orbit are periodic only for the
  // angle they were computed at.
  const Analysis::TMap map(GetAngle());
  std::optional<Analysis::TPeriodicOrbit> five;
  for (Analysis::TPeriodicOrbit& orbit :
       Analysis::FindSymmetricOrbits(map, Analysis::TOrbitSearch{5, 5}, nullptr).Orbits)
    if (orbit.Period == 5) five = orbit;
  ASSERT_TRUE(five);
  // The third point, to show that the period is recognised at a later point of the orbit and not
  // just at its first.
  const Analysis::TPoint p = five->Points[2];
  EXPECT_EQ(TPeriodicOrbitsPanel::PeriodOfPoint(p.X, p.Y), 5);
  // An offset of 1e-6 is a thousand times the tolerance of 1e-9, so the point no longer counts as
  // periodic. 0 means that no period was found.
  EXPECT_EQ(TPeriodicOrbitsPanel::PeriodOfPoint(p.X + 1e-6L, p.Y), 0);
  EXPECT_EQ(TPeriodicOrbitsPanel::PeriodOfPoint(0, 0), 1);  // O
  EXPECT_EQ(TPeriodicOrbitsPanel::PeriodOfPoint(40, -40), 0);  // escapes

  // Zoomed onto the point so that the click's pixel lies on it to 1e-9: no box, period 5.
  plot().SetView(p.X - 1e-10L, p.X + 1e-10L, p.Y - 1e-10L, p.Y + 1e-10L);
  w().FormPaint();
  w().aFindOrbitExecute();
  const QPoint pixel = plot().WorldToPixel(RealVector2(p.X, p.Y));
  // No answer to an input box is armed here, unlike in the test above: the period has to come from
  // the point. The view is set 2e-10 wide, so rounding to a whole pixel stays far below 1e-9.
  Click(QPoint(pixel.x() / plot().devicePixelRatio(), pixel.y() / plot().devicePixelRatio()));
  ASSERT_TRUE(WaitUntil([&] { return table().Orbits().size() == 1; }, std::chrono::seconds(20)));
  EXPECT_EQ(table().Orbits()[0].Period, 5);
}

// The table tells each orbit's own rotation p/q, its eigenvalues and a reflection; Ctrl+C in it
// copies its rows (not the picture), and the CSV export writes them all.
TEST_F(PeriodicOrbits, TheTableReadsCopiesAndExportsItsOrbits) {
  Create();
  SettleStartUp();
  TPeriodicOrbit winding = MakeOrbit(12, EOrbitKind::Elliptic, 0.25L,
                                     std::vector<Analysis::TPoint>(12, {0.1L, 0.2L}), 1, 6);
  // A conjugate pair on the unit circle, 0.25 + 0.75 = 1, as an elliptic orbit has.
  winding.Eigenvalues[0] = {0.5L, 0.8660254037844386L};
  winding.Eigenvalues[1] = {0.5L, -0.8660254037844386L};
  TPeriodicOrbit reflecting = MakeOrbit(2, EOrbitKind::Hyperbolic, 1.5L, {{0.3L, 0.4L}, {-1, 2}});
  // A real pair with product 1 and both values negative. The orbit's Kind is plain Hyperbolic; the
  // "with reflection" expected below is added by the table.
  reflecting.Eigenvalues[0] = {-0.25L, 0};
  reflecting.Eigenvalues[1] = {-4, 0};
  table().SetSearchOrbits({winding, reflecting});
  view().sortByColumn(TPeriodicOrbitTable::Period, Qt::AscendingOrder);
  // The stored rotation 1/6 is shown over the orbit's period: 1/6 = 2/12.
  EXPECT_EQ(Cell(1, TPeriodicOrbitTable::Rotation), QStringLiteral("2/12"));
  EXPECT_EQ(Cell(0, TPeriodicOrbitTable::Kind), QStringLiteral("hyperbolic with reflection"));
  EXPECT_EQ(Cell(1, TPeriodicOrbitTable::Kind), QStringLiteral("elliptic"));
  // The two forms of the cell: real eigenvalues are listed with a comma, a conjugate pair is
  // joined by ±.
  EXPECT_EQ(Cell(0, TPeriodicOrbitTable::Eigenvalues), QStringLiteral("-0.25, -4"));
  EXPECT_EQ(Cell(1, TPeriodicOrbitTable::Eigenvalues), QString::fromUtf8("0.5 ± 0.8660254i"));

  TMainWindowProbe::ShowOrbitDock(w());
  QCoreApplication::processEvents();
  // No column is cut off at the dock's width.
  EXPECT_LE(view().horizontalHeader()->length(), view().viewport()->width());

  // Emptied first, so that the text read below comes from this Ctrl+C and not from an earlier
  // copy.
  QGuiApplication::clipboard()->clear();
  view().setFocus();
  view().selectRow(1);
  QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  // Stops the test here if a line is missing, since lines[1] is read next.
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Period\tRotation\tKind")));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("12\t2/12\telliptic\t")));
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());  // not the picture

  // The empty first argument does not restrict the rows: only the period 12 row is selected, yet
  // the export also holds the period 2 orbit checked below.
  const QString csv = table().Text({}, true);
  EXPECT_TRUE(
      csv.startsWith(QStringLiteral("Period,Rotation,Kind,Residue,Eigenvalues,x,y,Points\n")));
  // The missing rotation leaves an empty field (two commas in a row), and the eigenvalues are
  // quoted because they contain a comma. The match ends at "0." since x is written with 17 digits,
  // where 0.3 does not read as 0.3.
  EXPECT_TRUE(csv.contains(QStringLiteral("\n2,,hyperbolic with reflection,1.5,\"-0.25, -4\",0.")))
      << csv.toStdString();
}

// Opening and closing the dock keeps the view's scale: no new fit of the view.
TEST_F(PeriodicOrbits, TheDockKeepsTheViewsScale) {
  Create();
  SettleStartUp();
  w().FormPaint();
  const TKvR pixel = plot().PixelSizeX;
  const TKvR cx = (plot().XMin + plot().XMax) / 2, cy = (plot().YMin + plot().YMax) / 2;
  probe().FOrbitDock->show();
  QCoreApplication::processEvents();
  w().FormResize();
  // Both pixel sizes are compared with the old horizontal one, so this also requires pixels to
  // stay square.
  EXPECT_NEAR(double(plot().PixelSizeX / pixel), 1, 1e-9);
  EXPECT_NEAR(double(plot().PixelSizeY / pixel), 1, 1e-9);
  // The centre may shift by up to one pixel, because the plot's size changes in whole pixels.
  EXPECT_NEAR(double((plot().XMin + plot().XMax) / 2 - cx), 0, double(pixel));
  EXPECT_NEAR(double((plot().YMin + plot().YMax) / 2 - cy), 0, double(pixel));
  probe().FOrbitDock->close();
  QCoreApplication::processEvents();
  w().FormResize();
  EXPECT_NEAR(double(plot().PixelSizeX / pixel), 1, 1e-9);
}

// ---- Parabola ------------------------------------------------------------------------------

TEST_F(PeriodicOrbits, SymmetryCurvesDrawTheParabolaBesideTheLine) {
  Create();
  SettleStartUp();
  const TKvR xs[] = {-1.0L, 0.5L, 1.2L};
  // Points of the curve with a white pixel at most one pixel away.
  auto onCurve = [&](const QImage& image) {
    int white = 0;
    for (TKvR x : xs) {
      // The parabola is y = x²/2, so the samples lie at y = 0.5, 0.125 and 0.72. The fixed point H
      // = (2t, 2t²) is on it as well.
      const QPoint p = plot().WorldToPixel(RealVector2(x, x * x / 2));
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          found = found || Rgb(image.pixel(p + QPoint(dx, dy))) == 0xFFFFFF;
      white += found;
    }
    return white;
  };
  probe().aSymmetryCurves->trigger();
  EXPECT_TRUE(probe().aSymmetryCurves->isChecked());
  EXPECT_EQ(onCurve(Shown()), 3);
  probe().aSymmetryCurves->trigger();
  EXPECT_FALSE(probe().aSymmetryCurves->isChecked());
  // Requires fewer than three rather than none: white pixels from the rest of the picture may lie
  // beside a sample point.
  EXPECT_LT(onCurve(Shown()), 3);
}

// ---- The painter ---------------------------------------------------------------------------

TEST(PeriodicOverlay, MarkersSitOnTheirPointsFilledOrHollowByKindAtAnyZoom) {
  const TPeriodicOrbit elliptic = MakeOrbit(4, EOrbitKind::Elliptic, 0.3L, {{0.1L, 0.2L}});
  const TPeriodicOrbit hyperbolic = MakeOrbit(5, EOrbitKind::Hyperbolic, -2, {{-0.3L, -0.1L}});
  // From the whole region down to a view 0.0004 wide about the elliptic point. The marker must sit
  // on its point at each scale.
  const std::array<TKvR, 4> views[] = {
      {-1, 1, -0.75L, 0.75L}, {-0.31L, 0.11L, -0.12L, 0.21L}, {0.0999L, 0.1003L, 0.1999L, 0.2002L}};
  for (const auto& v : views) {
    SCOPED_TRACE(static_cast<double>(v[0]));
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const TPlotMap map(MakeViewState2D(v[0], v[1], v[2], v[3]), frame.width(), frame.height());
    PeriodicOverlay::PaintOrbits(frame, map, {elliptic, hyperbolic});
    const QPoint e = map.WorldToPixel(RealVector2(0.1L, 0.2L));
    EXPECT_EQ(Rgb(frame.pixel(e)), Rgb(PeriodicOverlay::PeriodColour(4).rgb()));
    const QPoint h = map.WorldToPixel(RealVector2(-0.3L, -0.1L));
    // In the narrowest view the hyperbolic point is outside the frame, and reading a pixel there
    // would be invalid.
    if (!frame.rect().contains(h)) continue;
    // The black background shows through the centre, so 0 means that nothing was painted there.
    EXPECT_EQ(Rgb(frame.pixel(h)), 0u);  // hollow
    // A horizontal line through the centre crosses the ring once on each side, so at least two
    // pixels must have the period's colour.
    int ring = 0;
    for (int dx = -6; dx <= 6; ++dx)
      ring += Rgb(frame.pixel(h + QPoint(dx, 0))) == Rgb(PeriodicOverlay::PeriodColour(5).rgb());
    EXPECT_GE(ring, 2);
  }
  // On a cloud of the marker's own colour, a dark outline and a light halo set it apart.
  for (const TPeriodicOrbit& orbit : {elliptic, hyperbolic}) {
    QImage frame(100, 100, QImage::Format_RGB32);
    // The hardest background for a marker: its own colour disappears into it, so only the outline
    // and the halo can be told apart.
    frame.fill(PeriodicOverlay::PeriodColour(orbit.Period));
    const TPlotMap map(MakeViewState2D(-1, 1, -1, 1), frame.width(), frame.height());
    PeriodicOverlay::PaintOrbits(frame, map, {orbit});
    const QPoint p = map.WorldToPixel(RealVector2(orbit.Points[0].X, orbit.Points[0].Y));
    int dark = 0, light = 0;
    for (int dy = -9; dy <= 9; ++dy)
      for (int dx = -9; dx <= 9; ++dx) {
        const QColor c(frame.pixel(p + QPoint(dx, dy)));
        // Lightness runs from 0 to 255; below 40 counts as the outline and above 200 as the halo.
        // Pixels in between count as neither.
        dark += c.lightness() < 40;
        light += c.lightness() > 200;
      }
    EXPECT_GE(dark, 12) << orbit.Period;
    EXPECT_GE(light, 12) << orbit.Period;
  }
  // The palette tells apart every period a search can ask for, then repeats.
  std::set<QRgb> colours;
  // A set drops duplicates, so its size equals the number of periods only if no two of them share
  // a colour.
  for (int period = 1; period <= SceneLimits::MaxSearchPeriod; ++period)
    colours.insert(PeriodicOverlay::PeriodColour(period).rgb());
  EXPECT_EQ(colours.size(), std::size_t(SceneLimits::MaxSearchPeriod));
  EXPECT_EQ(PeriodicOverlay::PeriodColour(SceneLimits::MaxSearchPeriod + 1),
            PeriodicOverlay::PeriodColour(1));
}

}  // namespace
