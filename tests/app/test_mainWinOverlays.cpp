// The window's analysis overlays: the orbits coloured by an indicator (Random gives the picture
// back), the indicator map computed coarse to fine on a worker (restarted by moves, aborted,
// exported), and the manifolds of H drawn over the picture, following the angle and the zoom,
// in the colours of the colour dialog, removed by Clear.
#include <QAction>
#include <QWheelEvent>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ColorContainer.h"
#include "DeepView.h"
#include "Dialogs.h"
#include "IndicatorOverlays.h"
#include "MainWindowFixture.h"
#include "NpzArchive.h"
#include "OrbitGrid.h"
#include "SceneLayers.h"
#include "clrDlgFrm.h"

namespace {

// α = π/3: H = (1.1547…, 0.6666…) lies in the default view.
const double kAngle = std::acos(0.5);

class WindowOverlays : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    SetOrbitColourSeed(4711);
    SetAngle(kAngle);
  }
  void TearDown() override {
    MainWindow::TearDown();
    SetOrbitColourSeed(std::nullopt);
  }
  TManifoldState& a() { return probe().FManifolds; }
  TIndicatorState& ind() { return probe().FIndicators; }
  void Start() {
    Create();
    SettleStartUp();
  }
  QImage Shown() {
    QCoreApplication::processEvents();
    plot().Redraw();
    plot().Present();
    return plot().PresentedImage().copy();
  }
  bool FieldDone() {
    return WaitUntil([&] { return ind().FieldComplete && ind().FieldWorker.Threads() == 0; });
  }
  // The manifolds grown, and their picture for the plot's frame drawn on its worker.
  bool ManifoldsDone() {
    if (!WaitUntil([&] { return a().HaveManifolds && a().ManifoldWorker.Threads() == 0; }))
      return false;
    return WaitUntil([&] {
      QCoreApplication::processEvents();
      plot().Redraw();
      return a().ManifoldImageWorker.Threads() == 0 &&
             a().ManifoldImageShown == a().ManifoldImageRequested &&
             a().ManifoldImageShown.Of == a().ManifoldsGeneration;
    });
  }
  // Pixels within 12 pixels of (X, Y) near the colour Rgb (each channel within 40: the curves
  // are antialiased).
  int PixelsNear(const QImage& Picture, double X, double Y, QRgb Rgb) {
    const QPoint centre = plot().WorldToPixel(RealVector2(X, Y));
    int count = 0;
    for (int y = centre.y() - 12; y <= centre.y() + 12; ++y)
      for (int x = centre.x() - 12; x <= centre.x() + 12; ++x)
        if (Picture.rect().contains(x, y)) {
          const QRgb p = Picture.pixel(x, y);
          count += std::abs(qRed(p) - qRed(Rgb)) <= 40 && std::abs(qGreen(p) - qGreen(Rgb)) <= 40 &&
                   std::abs(qBlue(p) - qBlue(Rgb)) <= 40;
        }
    return count;
  }
  static QPointF H(double Alpha) {
    const double t = std::tan(Alpha / 2);
    return {2 * t, 2 * t * t};
  }
};

QRgb Rgb(const QColor& Colour) { return Colour.rgb(); }

// Colouring by an indicator recolours the orbits from a worker, with the colour bar in the
// corner; Random gives the stored picture back byte for byte.
TEST_F(WindowOverlays, ColourByRecoloursTheOrbitsAndRandomRestoresThePicture) {
  Start();
  const QImage random = Shown();
  QAction* fli = probe().aColourBy[1];
  fli->trigger();
  // Computed on workers: nothing is there when the command returns.
  EXPECT_FALSE(ind().HaveColours);
  EXPECT_TRUE(ind().ColourWorker.Running());
  ASSERT_TRUE(WaitUntil(
      [&] { return ind().HaveColours && probe().FDeepPart && probe().FDeepView->Threads() == 0; }));
  // The orbits' colours are those render gives: each start's FLI over the orbit length.
  const std::optional<TIndicatorColours> direct =
      GridIndicatorColours(Analysis::EIndicator::Fli, kAngle, kTestHighResLen, 1, nullptr);
  ASSERT_TRUE(direct);
  EXPECT_EQ(ind().Colours, direct->Colours);
  const QImage coloured = Shown();
  EXPECT_NE(coloured, random);
  // The colour bar's dark box in the top right corner.
  const QRgb corner = coloured.pixel(coloured.width() - 30, 30) & 0xFFFFFF;
  EXPECT_NE(corner, random.pixel(random.width() - 30, 30) & 0xFFFFFF);
  EXPECT_TRUE(fli->isChecked());

  probe().aColourBy[0]->trigger();
  EXPECT_FALSE(probe().FDeepMode);
  EXPECT_EQ(Shown(), random);
  EXPECT_TRUE(probe().aColourBy[0]->isChecked());
  EXPECT_FALSE(fli->isChecked());
}

// The map's passes arrive coarse to fine, each a complete picture; the last is the field
// computed directly, drawn pixel for pixel under the axes, and exported as .npy.
TEST_F(WindowOverlays, IndicatorMapArrivesCoarseToFineAndEqualsTheDirectField) {
  Start();
  EXPECT_FALSE(probe().aExportField->isEnabled());  // no map
  w().Indicators().StartIndicatorMap(Analysis::EIndicator::Megno, 200);
  EXPECT_TRUE(ind().FieldPasses.empty());  // on the worker
  EXPECT_TRUE(ind().FieldWorker.Running());
  EXPECT_TRUE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_FALSE(probe().aExportField->isEnabled());  // not complete yet
  ASSERT_TRUE(FieldDone());
  EXPECT_TRUE(probe().aExportField->isEnabled());
  EXPECT_EQ(ind().FieldPasses, (std::vector<int>{16, 4, 1}));
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));

  Analysis::TFieldRequest request;
  request.Indicator = Analysis::EIndicator::Megno;
  request.Alpha = kAngle;
  request.Steps = 200;
  request.Width = plot().FrameWidth();
  request.Height = plot().FrameHeight();
  request.XMin = plot().XMin;
  request.XMax = plot().XMax;
  request.YMin = plot().YMin;
  request.YMax = plot().YMax;
  request.Threads = 1;
  Analysis::TField direct;
  ASSERT_TRUE(Analysis::ComputeField(request, direct));
  ASSERT_EQ(ind().Field.Values.size(), direct.Values.size());
  EXPECT_EQ(0, std::memcmp(ind().Field.Values.data(), direct.Values.data(),
                           direct.Values.size() * sizeof(float)));
  // The picture is the field's colours, but for the axes and the colour bar drawn over it.
  const QImage shown = Shown();
  int same = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      same += (shown.pixel(x, y) & 0xFFFFFF) ==
              ind().FieldScale.Rgb(direct.Values[std::size_t(y) * direct.Width + x]);
  EXPECT_GT(same, shown.width() * shown.height() * 9 / 10);

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("megno.npy"));
  AnswerFileDialog(file);
  probe().aExportField->trigger();
  QFile npy(file);
  ASSERT_TRUE(npy.open(QIODevice::ReadOnly));
  const QByteArray bytes = npy.readAll();
  ASSERT_TRUE(bytes.startsWith(QByteArray("\x93NUMPY\x01\x00", 8)));
  const int header = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
  EXPECT_TRUE(
      bytes.mid(10, header)
          .contains(
              QStringLiteral("'shape': (%1, %2)").arg(direct.Height).arg(direct.Width).toLatin1()));
  ASSERT_EQ(bytes.size() - 10 - header, qsizetype(direct.Values.size() * sizeof(float)));
  EXPECT_EQ(0, std::memcmp(bytes.constData() + 10 + header, direct.Values.data(),
                           direct.Values.size() * sizeof(float)));
  // As .npz: the same values, with their view, angle, steps and indicator beside them.
  const QString archive = dir.filePath(QStringLiteral("megno.npz"));
  AnswerFileDialog(archive, QStringLiteral("NumPy archive with the view, angle, steps and "
                                           "indicator (*.npz)"));
  probe().aExportField->trigger();
  TNpzReader reader(QFile::encodeName(archive).toStdString());
  for (const char* name : {"field.npy", "view.npy", "angle.npy", "steps.npy", "indicator.npy"})
    EXPECT_TRUE(reader.Has(name)) << name;
  std::vector<float> values(direct.Values.size());
  reader.ReadArray("field.npy", "<f4", 4, std::size_t(direct.Height), std::size_t(direct.Width),
                   values.data());
  EXPECT_EQ(0, std::memcmp(values.data(), direct.Values.data(), values.size() * sizeof(float)));
  const std::string steps = reader.ReadBytes("steps.npy", 1024);
  std::int64_t stepsValue = 0;
  std::memcpy(&stepsValue, steps.data() + steps.size() - 8, 8);
  EXPECT_EQ(stepsValue, 200);
  const std::string indicator = reader.ReadBytes("indicator.npy", 1024);
  EXPECT_NE(indicator.find("'<U5'"), std::string::npos);
  EXPECT_EQ(indicator.substr(indicator.size() - 20),
            std::string("m\0\0\0e\0\0\0g\0\0\0n\0\0\0o\0\0\0", 20));

  // Unchecking the item turns the map off: the orbits are back.
  probe().aIndicatorMap->trigger();
  EXPECT_FALSE(ind().FieldOn);
  EXPECT_FALSE(probe().aIndicatorMap->isChecked());
  EXPECT_FALSE(probe().aExportField->isEnabled());
}

// The dialog refuses steps out of range and starts the map with the chosen ones; Export field
// is disabled without a map.
TEST_F(WindowOverlays, TheDialogsRefuseValuesOutOfRange) {
  Start();
  EXPECT_FALSE(probe().aExportField->isEnabled());

  QStringList refusals;
  AnswerModalIf([](QWidget* d) { return d->objectName() == QStringLiteral("IndicatorMapDialog"); },
                [&](QWidget* d) {
                  auto* steps = d->findChild<QLineEdit*>(QStringLiteral("Steps"));
                  auto* ok = d->findChild<QPushButton*>(QStringLiteral("OK"));
                  for (const char* text : {"0", "1000001", "12x", ""}) {
                    QString message;
                    AnswerMessageBox(&message);
                    steps->setText(QString::fromLatin1(text));
                    ok->click();
                    refusals << message;
                  }
                  steps->setText(QStringLiteral("30"));
                  ok->click();
                });
  probe().aIndicatorMap->trigger();
  ASSERT_EQ(refusals.size(), 4);
  for (const QString& r : refusals) EXPECT_TRUE(r.contains(QStringLiteral("from 1 to 1000000")));
  EXPECT_TRUE(ind().FieldOn);
  EXPECT_EQ(ind().FieldRequested.Steps, 30);
  EXPECT_TRUE(probe().aIndicatorMap->isChecked());
  ASSERT_TRUE(FieldDone());
}

// A move while the map is computed restarts it for the new view: only the latest request's
// passes are shown. Abort stops it like any computation.
TEST_F(WindowOverlays, AMoveRestartsTheMapAndAbortStopsIt) {
  Start();
  w().Indicators().StartIndicatorMap(Analysis::EIndicator::Fli, 300);
  ASSERT_TRUE(WaitUntil([&] { return !ind().FieldPasses.empty(); }));
  w().VisualizationControl2D1StartMove();
  plot().SetView(-0.5L, 0.5L, -0.3L, 0.3L);
  w().VisualizationControl2D1EndMove();
  EXPECT_TRUE(ind().FieldPasses.empty());
  ASSERT_TRUE(FieldDone());
  EXPECT_EQ(ind().FieldShown.View[0], -0.5L);
  EXPECT_EQ(ind().FieldShown.View[3], plot().YMax);
  EXPECT_EQ(ind().FieldPasses, (std::vector<int>{16, 4, 1}));

  // A view command is a move too.
  w().EndMoveTimer();
  w().aZoomInExecute();
  QCoreApplication::processEvents();
  ASSERT_TRUE(FieldDone());
  EXPECT_EQ(ind().FieldShown.View[0], plot().XMin);
  EXPECT_EQ(ind().FieldShown.View[3], plot().YMax);

  // The angle too: the map follows it.
  w().CommitAngle(kAngle + 0.01);
  ASSERT_TRUE(FieldDone());
  EXPECT_EQ(ind().FieldShown.Angle, kAngle + 0.01);

  w().Indicators().StartIndicatorMap(Analysis::EIndicator::Fli, 1000000);
  ASSERT_TRUE(WaitUntil([&] { return probe().ProgressBar1->value() > 0; }));
  w().aAbortExecute();
  EXPECT_EQ(Panel(2), QStringLiteral("Aborted"));
  EXPECT_FALSE(ind().FieldWorker.Running());
  // The end of the move before may still be pending: it does not ask the aborted map again.
  w().EndMoveTimer();
  EXPECT_FALSE(ind().FieldWorker.Running());
  ASSERT_TRUE(WaitUntil([&] { return ind().FieldWorker.Threads() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(ind().FieldComplete);
  // A new view asks it again.
  plot().SetView(-0.6L, 0.5L, -0.3L, 0.3L);
  w().VisualizationControl2D1EndMove();
  EXPECT_TRUE(ind().FieldWorker.Running());
  w().aAbortExecute();

  // The memory watchdog stops it too, when it is the only computation running.
  w().Indicators().StartIndicatorMap(Analysis::EIndicator::Fli, 1000000);
  ASSERT_TRUE(WorkersGone());
  ASSERT_TRUE(ind().FieldWorker.Running());
  AnswerMessageBox(nullptr);
  w().MemUsageCheck(std::uint64_t{1501} << 20);
  EXPECT_FALSE(ind().FieldWorker.Running());
  EXPECT_EQ(Panel(2), QStringLiteral("Stopped: not enough memory"));
}

// The manifolds of H are drawn around it, grown again for a new angle and finer for a deep
// zoom, in the colours chosen with the colour dialog; Clear removes them.
TEST_F(WindowOverlays, ManifoldsOfHFollowTheAngleAndTheZoomAndClearRemovesThem) {
  Start();
  w().Manifolds().ShowManifoldsOfH(3, true, true);
  EXPECT_FALSE(a().HaveManifolds);  // on the worker
  ASSERT_TRUE(ManifoldsDone());
  ASSERT_TRUE(a().Manifolds->Ok);
  const QPointF h = H(kAngle);
  QImage shown = Shown();
  EXPECT_GT(PixelsNear(shown, h.x(), h.y(), Rgb(UnstableCurveColour)), 5);
  EXPECT_GT(PixelsNear(shown, h.x(), h.y(), Rgb(StableCurveColour)), 5);

  // Another angle: the curves of the new H.
  const double angle = kAngle - 0.1;
  w().CommitAngle(angle);
  ASSERT_TRUE(WaitUntil([&] { return a().ManifoldsShown.Angle == angle; }));
  ASSERT_TRUE(ManifoldsDone());
  shown = Shown();
  const QPointF h2 = H(angle);
  EXPECT_GT(PixelsNear(shown, h2.x(), h2.y(), Rgb(UnstableCurveColour)), 5);

  // A zoom onto H: grown again with its points at most 2 pixels apart.
  w().VisualizationControl2D1StartMove();
  plot().SetView(h2.x() - 0.025, h2.x() + 0.025, h2.y() - 0.0125, h2.y() + 0.0125);
  w().VisualizationControl2D1EndMove();
  ASSERT_TRUE(WaitUntil([&] { return a().ManifoldsShown.MaxGap < 1e-4; }));
  ASSERT_TRUE(ManifoldsDone());
  EXPECT_LE(a().ManifoldsShown.MaxGap * plot().FrameWidth() / double(plot().ViewWidth), 2.0);
  // Far deeper, the curves would need too many points: a hint instead.
  w().VisualizationControl2D1StartMove();
  plot().SetView(h2.x() - 1e-7, h2.x() + 1e-7, h2.y() - 5e-8, h2.y() + 5e-8);
  w().VisualizationControl2D1EndMove();
  EXPECT_TRUE(probe().StatusBar1->SimpleText().contains(QStringLiteral("coarse at this zoom")));
  w().aDefViewExecute();

  // The unstable colour from the colour dialog.
  AnswerModalIf([](QWidget* d) { return qobject_cast<TclrDlg*>(d) != nullptr; },
                [](QWidget* d) {
                  auto* dialog = static_cast<TclrDlg*>(d);
                  dialog->UpdateFromColor(0x00FF00FF);  // magenta (0x00BBGGRR)
                  dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
                });
  probe().aUnstableColour->trigger();
  EXPECT_EQ(a().UnstableColour, QColor(255, 0, 255));
  ASSERT_TRUE(ManifoldsDone());
  shown = Shown();
  EXPECT_GT(PixelsNear(shown, h2.x(), h2.y(), qRgb(255, 0, 255)), 5);
  EXPECT_EQ(PixelsNear(shown, h2.x(), h2.y(), Rgb(UnstableCurveColour)), 0);

  probe().aClear->trigger();
  EXPECT_FALSE(a().ManifoldsOn);
  shown = Shown();
  EXPECT_EQ(PixelsNear(shown, h2.x(), h2.y(), qRgb(255, 0, 255)), 0);
  EXPECT_EQ(PixelsNear(shown, h2.x(), h2.y(), Rgb(StableCurveColour)), 0);
}

// A zoom with the manifolds shown draws no curve on the GUI thread: the frame lays their latest
// picture over itself, stretched to the new view, until the worker has drawn the picture of
// that view.
TEST_F(WindowOverlays, AWheelNotchLaysTheManifoldsPictureOverTheFrame) {
  Start();
  w().Manifolds().ShowManifoldsOfH(3, true, true);
  ASSERT_TRUE(ManifoldsDone());
  const std::array<TKvR, 4> before = a().ManifoldImageShown.View;
  const QPointF h = H(kAngle);
  QWheelEvent notch(QPointF(10, 10), plot().mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&plot(), &notch);
  const std::array<TKvR, 4> after{plot().XMin, plot().XMax, plot().YMin, plot().YMax};
  ASSERT_NE(after, before);
  // The frame drawn by the notch: the curves there, from the picture of the view before.
  EXPECT_EQ(a().ManifoldImageShown.View, before);
  EXPECT_EQ(a().ManifoldImageRequested.View, after);
  EXPECT_GT(PixelsNear(plot().Frame(), h.x(), h.y(), Rgb(UnstableCurveColour)), 5);
  ASSERT_TRUE(ManifoldsDone());
  EXPECT_EQ(a().ManifoldImageShown.View, after);
  EXPECT_GT(PixelsNear(Shown(), h.x(), h.y(), Rgb(UnstableCurveColour)), 5);
}

}  // namespace

namespace {

// The manifolds of a hyperbolic periodic orbit (period 5 at cos α = 0.24) are grown on every
// point of it, and found again at the next angle.
// Branches stopped at the window's limit of points are shorter than asked: a hint says so.
TEST_F(WindowOverlays, ManifoldsCutShortByThePointLimitSaySo) {
  Start();
  a().MaxManifoldPoints = 0;  // 1000 points a branch
  w().Manifolds().ShowManifoldsOfH(60, true, false);
  ASSERT_TRUE(ManifoldsDone());
  ASSERT_TRUE(a().Manifolds->Ok);
  bool truncated = false;
  for (const Analysis::TManifoldBranch& b : a().Manifolds->Branches) truncated |= b.Truncated;
  ASSERT_TRUE(truncated);
  EXPECT_TRUE(probe().StatusBar1->SimpleText().contains(QStringLiteral("of 60: too many points")))
      << probe().StatusBar1->SimpleText().toStdString();
}

TEST_F(WindowOverlays, ManifoldsOfAPeriodicOrbitFollowTheAngle) {
  const double alpha = std::acos(0.24);
  SetAngle(alpha);
  Start();
  Analysis::TOrbitSearch search;
  search.PeriodMin = search.PeriodMax = 5;
  const Analysis::TOrbitSearchResult found =
      Analysis::FindSymmetricOrbits(Analysis::TMap(alpha), search);
  const Analysis::TPeriodicOrbit* hyperbolic = nullptr;
  for (const Analysis::TPeriodicOrbit& orbit : found.Orbits)
    if (orbit.Kind == Analysis::EOrbitKind::Hyperbolic) hyperbolic = &orbit;
  ASSERT_NE(hyperbolic, nullptr);
  const double x = double(hyperbolic->Points[0].X), y = double(hyperbolic->Points[0].Y);
  w().Manifolds().ShowManifoldsOfOrbit(x, y, 5, 1, true, false);
  ASSERT_TRUE(ManifoldsDone());
  ASSERT_TRUE(a().Manifolds->Ok) << a().Manifolds->Reason;
  // Both sides of the unstable branch at each of the five points.
  EXPECT_EQ(a().Manifolds->Branches.size(), 10u);
  for (const Analysis::TManifoldBranch& b : a().Manifolds->Branches)
    EXPECT_EQ(b.Kind, Analysis::EManifoldKind::Unstable);

  w().CommitAngle(alpha + 0.001);
  ASSERT_TRUE(WaitUntil([&] { return a().ManifoldsShown.Angle == alpha + 0.001; }));
  ASSERT_TRUE(ManifoldsDone());
  EXPECT_TRUE(a().Manifolds->Ok) << a().Manifolds->Reason;
  // Found again near where it was.
  EXPECT_NEAR(a().ManifoldsShown.StartX, x, 0.05);
  EXPECT_NE(a().ManifoldsShown.StartX, x);
}

}  // namespace

// The map covers the cloud, so no paint asks for the detailed set: "Low-res", shown while the
// window starts (as when it opens a session with a map), still goes once the large set has
// arrived and the view rests.
TEST_F(WindowOverlays, LowResGoesWhenTheLargeSetArrivesUnderTheMap) {
  Create();
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));
  w().Indicators().StartIndicatorMap(Analysis::EIndicator::Fli, 30);
  ASSERT_TRUE(WaitUntil([&] { return probe().FHaveHighRes && OrbitGenCount.load() == 0; }));
  ASSERT_TRUE(FieldDone());
  w().EndMoveTimer();
  QCoreApplication::processEvents();
  EXPECT_EQ(Panel(3), QString());
}
