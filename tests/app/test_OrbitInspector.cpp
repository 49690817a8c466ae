// View → Orbit inspector: the facts of the orbit of the last pick, recomputed for a new angle,
// copied as text, and the dock and its command in step.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <cmath>
#include <limits>

#include "MainWindowFixture.h"
#include "OrbitFacts.h"
#include "OrbitInspector.h"

namespace {

using TRows = QList<QPair<QString, QString>>;

TEST(OrbitInspectorRows, ShowEachFactOrWhyItIsAbsent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Analysis::TOrbitFacts winding;
  winding.Alpha = 1.5;
  winding.X = 0.1;  // 0.10000000000000001: 17 digits give the double back
  winding.Y = -2.0 / 3;
  winding.Length = 5000;
  winding.Winds = true;
  winding.RotationNumber = 0.23873241463784301;
  winding.Fli = 8.1234567;
  winding.Digits = 12.345;
  Analysis::TOrbitFacts escaping = winding;
  escaping.Winds = false;
  escaping.EscapeStep = 61;
  escaping.RotationNumber = escaping.Fli = escaping.Digits = nan;
  Analysis::TOrbitFacts periodic = winding;
  periodic.Period = 5;
  periodic.RotationNumber = nan;  // winds, yet the average is undefined

  struct TCase {
    const char* Name;
    Analysis::TOrbitFacts Facts;
    QStringList Values;
  } cases[] = {
      {"winding",
       winding,
       {"1.5", "0.10000000000000001, -0.66666666666666663", "5000", "does not escape",
        "not periodic (to 1e-12)", "0.238732414637843", "8.123457", "12.35"}},
      {"escaping",
       escaping,
       {"1.5", "0.10000000000000001, -0.66666666666666663", "5000", "at step 61",
        "not periodic (to 1e-12)", "does not wind around O", "undefined", "undefined"}},
      {"periodic", periodic, {"", "", "", "", "5", "undefined", "", ""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRows rows = TOrbitInspector::Rows(c.Facts);
    ASSERT_EQ(rows.size(), c.Values.size());
    for (int i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].first.toStdString(), TOrbitInspector::Names()[i].toStdString());
      if (!c.Values[i].isEmpty()) {
        EXPECT_EQ(rows[i].second.toStdString(), c.Values[i].toStdString()) << i;
      }
    }
  }
  const QStringList start = TOrbitInspector::Rows(winding)[1].second.split(QStringLiteral(", "));
  EXPECT_EQ(start[0].toDouble(), winding.X);
  EXPECT_EQ(start[1].toDouble(), winding.Y);
  EXPECT_EQ(TOrbitInspector::RowsText({{"Period", "5"}, {"FLI", "undefined"}}).toStdString(),
            "Period: 5\nFLI: undefined\n");
}

class Inspector : public MainWindow {
 protected:
  void CreateSettled() {
    Create();
    SettleStartUp();
    plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  }
  QAction& Command() { return *w().findChild<QAction*>(QStringLiteral("aOrbitInspector")); }
  QDockWidget& Dock() { return *w().findChild<QDockWidget*>(QStringLiteral("OrbitInspectorDock")); }
  TOrbitInspector& View() { return *w().findChild<TOrbitInspector*>(); }
  // Picks the orbit from Pixel with Arm (Compute → Specific orbit or the animated one); its
  // start as the pick takes it.
  TMapPoint Pick(QPoint Pixel, void (TfrmMain::*Arm)() = &TfrmMain::aSpecificOrbitExecute) {
    (w().*Arm)();
    const TKvRArray p = plot().PixelToWorld(Pixel);
    Click(Pixel);
    return {static_cast<double>(p[0]), static_cast<double>(-p[1])};
  }
  bool Computed() {
    return WaitUntil([&] { return !View().Computing() && View().Facts().has_value(); });
  }
  // The dock shows the facts the Qt-free computation gives for the orbit.
  void ExpectShows(double Alpha, TMapPoint Start, int Length = 5000) {
    const std::optional<Analysis::TOrbitFacts> expected =
        Analysis::ComputeOrbitFacts(Alpha, Start.X, Start.Y, Length);
    ASSERT_TRUE(expected.has_value());
    for (const auto& [name, value] : TOrbitInspector::Rows(*expected))
      EXPECT_EQ(View().Value(name).toStdString(), value.toStdString()) << name.toStdString();
  }
};

TEST_F(Inspector, APickShowsItsOrbitsFacts) {
  CreateSettled();
  EXPECT_EQ(View().Text().toStdString(), "");  // nothing picked yet
  EXPECT_FALSE(View().findChild<QPushButton*>(QStringLiteral("Copy"))->isEnabled());

  // Near O: the orbit winds; shown while the dock is hidden too.
  const QPoint nearO(plot().width() / 2 + 10, plot().height() / 2);
  const TMapPoint start = Pick(nearO);
  EXPECT_EQ(
      View().Value(QStringLiteral("Start")).toStdString(),
      (QString::number(start.X, 'g', 17) + ", " + QString::number(start.Y, 'g', 17)).toStdString());
  ASSERT_TRUE(Computed());
  ExpectShows(GetAngle(), start);
  EXPECT_TRUE(View().Facts()->Winds);
  EXPECT_EQ(View().Facts()->EscapeStep, 0);

  // A far corner through the animated pick: the orbit escapes where the animation's ends.
  const TMapPoint corner = Pick(QPoint(2, 2), &TfrmMain::aAnimOrbitExecute);
  ASSERT_TRUE(Computed());
  ExpectShows(GetAngle(), corner);
  const auto stored = static_cast<int>(probe().FAnimOrbit.RealVectors.size());
  ASSERT_LT(stored, 5000);
  EXPECT_EQ(View().Value(QStringLiteral("Escape")).toStdString(),
            "at step " + std::to_string(stored + 1));
}

TEST_F(Inspector, ANewAngleRecomputesTheFactsFromTheSameStart) {
  CreateSettled();
  const TMapPoint start = Pick(QPoint(plot().width() / 2 + 60, plot().height() / 2 - 20));
  ASSERT_TRUE(Computed());
  w().CommitAngle(1.0);
  EXPECT_EQ(View().Value(QStringLiteral("Angle")).toStdString(), "1");
  EXPECT_EQ(View().Value(QStringLiteral("Period")).toStdString(), "computing…");
  EXPECT_FALSE(View().Facts().has_value());
  // Two changes at once: the last one's facts stay.
  w().CommitAngle(2.0);
  ASSERT_TRUE(Computed());
  EXPECT_EQ(View().Facts()->Alpha, 2.0);
  EXPECT_EQ(View().Facts()->X, start.X);
  ExpectShows(2.0, start);
  // Clear takes the picked orbits away: the inspector has none any more.
  w().aClearExecute();
  EXPECT_FALSE(View().HasOrbit());
  EXPECT_EQ(View().Text().toStdString(), "");
  EXPECT_EQ(View().Value(QStringLiteral("Start")).toStdString(), "—");
}

// The facts are one of the window's computations: counted, stopped by Abort, and computed again
// for the next angle.
TEST_F(Inspector, AbortStopsTheFactsBeingComputed) {
  CreateSettled();
  View().Inspect(GetAngle(), 0.1, 0.0, 2'000'000'000);  // near O: bounded, and long
  ASSERT_TRUE(View().Computing());
  w().MemUsageTimer();
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(" MB (1)"))) << Panel(0).toStdString();
  probe().aAbort->trigger();
  EXPECT_FALSE(View().Computing());
  EXPECT_EQ(View().Value(QStringLiteral("Period")).toStdString(), "aborted");
  EXPECT_EQ(View().Value(QStringLiteral("Start")).toStdString(), "0.10000000000000001, 0");
  w().MemUsageTimer();
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(" MB (0)"))) << Panel(0).toStdString();
}

TEST_F(Inspector, CopyAndCtrlCInTheDockPutTheValuesOnTheClipboardAsText) {
  CreateSettled();
  Command().trigger();
  Pick(QPoint(plot().width() / 2 + 30, plot().height() / 2 + 30));
  ASSERT_TRUE(Computed());
  const QString text = TOrbitInspector::RowsText(TOrbitInspector::Rows(*View().Facts()));
  EXPECT_EQ(View().Text().toStdString(), text.toStdString());
  EXPECT_EQ(text.count('\n'), TOrbitInspector::Names().size());
  QClipboard& clipboard = *QGuiApplication::clipboard();

  clipboard.clear();
  View().findChild<QPushButton*>(QStringLiteral("Copy"))->click();
  EXPECT_EQ(clipboard.text().toStdString(), text.toStdString());

  // Ctrl+C with the focus in the dock copies the values, not the window's picture; on the plot
  // it still copies the picture.
  w().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  for (QWidget* focus :
       {static_cast<QWidget*>(&View()), static_cast<QWidget*>(View().findChild<QPushButton*>())}) {
    clipboard.clear();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text().toStdString(), text.toStdString());
    EXPECT_TRUE(clipboard.image().isNull());
  }
  clipboard.clear();
  plot().setFocus();
  QTest::keyClick(&plot(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(clipboard.image().isNull());
  // Alt+C still opens the Compute menu while the dock is shown.
  QMenu* compute = w().menuBar()->actions()[2]->menu();
  QTest::keyClick(&w(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(WaitUntil([&] { return compute->isVisible(); }, std::chrono::seconds(5)));
  compute->hide();
}

TEST_F(Inspector, TheCommandAndTheDockStayInStep) {
  CreateSettled();
  EXPECT_FALSE(Command().isChecked());
  EXPECT_FALSE(Dock().isVisible());
  Command().trigger();
  EXPECT_TRUE(Command().isChecked());
  EXPECT_TRUE(Dock().isVisible());
  Dock().close();  // its own close button
  EXPECT_FALSE(Command().isChecked());
  Command().trigger();
  EXPECT_TRUE(Dock().isVisible());
  Command().trigger();
  EXPECT_FALSE(Dock().isVisible());
  EXPECT_FALSE(Command().isChecked());

  // On the View menu after the line of symmetry, listed with its keys; no key of the window
  // belongs to two commands.
  QMenu* view = nullptr;
  for (QAction* menu : w().menuBar()->actions())
    if (VisibleCaption(menu->text()) == QStringLiteral("View")) view = menu->menu();
  ASSERT_NE(view, nullptr);
  const QList<QAction*> items = view->actions();
  const qsizetype at = items.indexOf(&Command());
  ASSERT_GT(at, 0);
  EXPECT_EQ(items[at - 1]->objectName(), QStringLiteral("aSymmetry"));
  bool listed = false;
  for (const TfrmMain::TShortcutRow& row : w().ShortcutRows())
    listed = listed || (row.Command == QStringLiteral("Orbit inspector") &&
                        row.Menu == QStringLiteral("View") && row.Shortcuts == "Ctrl+I");
  EXPECT_TRUE(listed);
  QSet<QString> keys;
  for (const QAction* action : w().findChildren<QAction*>())
    for (const QKeySequence& key : action->shortcuts()) {
      const QString name = key.toString(QKeySequence::PortableText);
      EXPECT_FALSE(keys.contains(name)) << name.toStdString();
      keys.insert(name);
    }
}

}  // namespace
