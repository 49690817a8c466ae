// The main window's manifolds: the stable and unstable curves of H (or of a hyperbolic periodic
// orbit) grown on a worker, kept in world coordinates and drawn over the picture at every zoom,
// grown again finer when a zoom spreads their points, and again for each angle (latest request
// wins).
#include <QAction>
#include <QPainter>
#include <cmath>
#include <stdexcept>

#include "AnalysisDialogs.h"
#include "HenonMap.h"
#include "PeriodicOrbitTable.h"
#include "PeriodicOrbits.h"
#include "PlotMap.h"
#include "SceneLayers.h"
#include "TessvoldColorDialog.h"
#include "VisualizationControl2D.h"
#include "WindowAnalysis.h"
#include "mainWin.h"

namespace {

// The scene's manifolds a key grows.
TSceneManifolds SceneManifoldsOf(const TWindowAnalysis::TManifoldKey& Key) {
  return TSceneManifolds{Key.OfH, Key.StartX, Key.StartY, Key.Period,
                         Key.Arc, Key.Unstable, Key.Stable};
}

// TColor keeps red in its lowest byte and blue in the third, the reverse of Qt's usual order, so
// the channels are taken apart by hand: 0xFF8000 gives red 0, green 128, blue 255.
QColor ColourOf(TColor Colour) {
  return QColor(int(Colour & 0xFF), int((Colour >> 8) & 0xFF), int((Colour >> 16) & 0xFF));
}

// The inverse of ColourOf for the three channels; the alpha of the QColor is dropped.
TColor ColorOf(const QColor& Colour) {
  return TColor(Colour.red()) | (TColor(Colour.green()) << 8) | (TColor(Colour.blue()) << 16);
}

}  // namespace

// Offers the last requested arc and branches as defaults, then passes the answer to
// ShowManifoldsOfOrbit or ShowManifoldsOfH. A cancelled dialog changes nothing.
void TfrmMain::aManifoldsExecute() {
  TWindowAnalysis& a = *FAnalysis;
  TManifoldChoice choice;
  choice.Arc = a.ManifoldsRequested.Arc;
  choice.Unstable = a.ManifoldsRequested.Unstable;
  choice.Stable = a.ManifoldsRequested.Stable;
  QStringList points{QStringLiteral("H, the hyperbolic fixed point")};
  // The orbit selected in the periodic orbits' table, when it is hyperbolic.
  std::optional<Analysis::TPeriodicOrbit> selected;
  if (FSelectedOrbit >= 0 && FSelectedOrbit < int(FOrbitTable->Orbits().size())) {
    const Analysis::TPeriodicOrbit& orbit = FOrbitTable->Orbits()[std::size_t(FSelectedOrbit)];
    if (orbit.Kind == Analysis::EOrbitKind::Hyperbolic && !orbit.Points.empty()) {
      // A copy, so the starting point and period used after the dialog do not depend on the table
      // still holding this orbit.
      selected = orbit;
      points << QStringLiteral("The selected orbit: period %1 through (%2, %3)")
                    .arg(orbit.Period)
                    .arg(double(orbit.Points[0].X), 0, 'g', 6)
                    .arg(double(orbit.Points[0].Y), 0, 'g', 6);
      // Point is an index into the list of points: 0 is H, 1 the orbit just appended, which is
      // thereby preselected.
      choice.Point = 1;
    }
  }
  if (!InputManifolds(this, points, choice)) return;
  if (choice.Point == 1 && selected)
    ShowManifoldsOfOrbit(double(selected->Points[0].X), double(selected->Points[0].Y),
                         selected->Period, choice.Arc, choice.Unstable, choice.Stable);
  else
    ShowManifoldsOfH(choice.Arc, choice.Unstable, choice.Stable);
}

void TfrmMain::ShowManifoldsOfOrbit(double X, double Y, int Period, double Arc, bool Unstable,
                                    bool Stable) {
  // Angle and MaxGap are left out here: StartManifolds works out the gap from the view, and
  // RequestManifolds stamps the current angle.
  TManifoldKey key;
  key.OfH = false;
  key.StartX = X;
  key.StartY = Y;
  key.Period = Period;
  key.Arc = Arc;
  key.Unstable = Unstable;
  key.Stable = Stable;
  StartManifolds(key);
}

void TfrmMain::ShowManifoldsOfH(double Arc, bool Unstable, bool Stable) {
  // Checked before any state is touched, so a refusal leaves the manifolds already on screen as
  // they were.
  if (!Analysis::HIsHyperbolic(Analysis::TMap(GetAngle()))) throw std::runtime_error("H is not a hyperbolic point at this angle.");
  TManifoldKey key;
  key.OfH = true;
  key.Arc = Arc;
  key.Unstable = Unstable;
  key.Stable = Stable;
  StartManifolds(key);
}

void TfrmMain::StartManifolds(const TManifoldKey& Key) {
  TWindowAnalysis& a = *FAnalysis;
  TManifoldKey key = Key;
  const TVisualizationControl2D& v = *VisualizationControl2D1;
  // The largest gap between points follows from the view and the frame's width, within the limit
  // on points, so the same manifolds get another gap at another zoom.
  key.MaxGap = ManifoldGap(SceneManifoldsOf(key), {v.XMin, v.XMax, v.YMin, v.YMax}, v.FrameWidth(),
                           a.MaxManifoldPoints);
  // Must be set before RequestManifolds, which ignores requests while the manifolds are off.
  a.ManifoldsOn = true;
  a.HaveManifolds = false;
  a.ManifoldsRequested = TWindowAnalysis::TManifoldKey{};  // a request whatever came before
  UpdateAnalysisJobs();
  RequestManifolds(key);
}

void TfrmMain::ClearManifolds() {
  TWindowAnalysis& a = *FAnalysis;
  // Read before Stop, which ends the run: the progress display is hidden only if this worker was
  // busy.
  const bool running = a.ManifoldWorker.Running();
  a.ManifoldWorker.Stop();
  a.ManifoldsOn = false;
  a.HaveManifolds = false;
  // An empty result rather than a null pointer, since ManifoldImageFor dereferences it without a
  // test.
  a.Manifolds = std::make_shared<const Analysis::TManifoldResult>();
  ++a.ManifoldsGeneration;
  a.ManifoldImageWorker.Stop();
  a.ManifoldImage = QImage();
  a.ManifoldImageShown = a.ManifoldImageRequested = {};
  if (running) HideProgress();
  UpdateAnalysisJobs();
}

// Starts the worker unless the key, with the current angle filled in, equals the last one
// requested. Callers can therefore repeat a request freely; StartManifolds resets the stored key
// when it wants a fresh run.
void TfrmMain::RequestManifolds(TWindowAnalysis::TManifoldKey Key) {
  TWindowAnalysis& a = *FAnalysis;
  if (!a.ManifoldsOn) return;
  Key.Angle = GetAngle();
  if (Key == a.ManifoldsRequested) return;
  a.ManifoldsRequested = Key;
  ShowProgress();
  const double maxPoints = a.MaxManifoldPoints;
  // The worker gets copies of the key and the limit, and window state is touched only in the
  // posted part.
  a.ManifoldWorker.Start([this, Key, maxPoints](const std::atomic<bool>& stop,
                                     const TAnalysisWorker::TPost& post) {
    const Analysis::TMap map(Key.Angle);
    TManifoldKey grown = Key;
    if (!Key.OfH)
      if (const std::optional<Analysis::TPeriodicOrbit> orbit =
              ManifoldOrbit(map, SceneManifoldsOf(Key))) {
        // The orbit's point as found at this angle replaces the start in the key kept for later.
        // If no orbit is found, the old start stays.
        grown.StartX = double(orbit->Points[0].X);
        grown.StartY = double(orbit->Points[0].Y);
      }
    std::optional<Analysis::TManifoldResult> grownResult =
        GrowSceneManifolds(map, SceneManifoldsOf(Key), Key.MaxGap, maxPoints, 0, &stop);
    // Without a result nothing is posted, and the curves held so far remain.
    if (!grownResult) return;
    Analysis::TManifoldResult result = std::move(*grownResult);
    post([this, Key, grown, result = std::move(result)]() mutable {
      TWindowAnalysis& a = *FAnalysis;
      // A new object instead of overwriting the old one: an image worker still drawing from the
      // previous curves shares ownership of them and can finish undisturbed.
      a.Manifolds = std::make_shared<const Analysis::TManifoldResult>(std::move(result));
      ++a.ManifoldsGeneration;
      // The orbit is followed from where it is now at the next angle.
      if (a.ManifoldsRequested == Key) a.ManifoldsRequested = grown;
      a.ManifoldsShown = grown;
      a.HaveManifolds = true;
      HideProgress();
      if (!a.Manifolds->Ok) {
        ShowTimedMessage(
            QStringLiteral("No manifolds: %1").arg(QString::fromStdString(a.Manifolds->Reason)));
      } else {
        // A branch stopped at its points' limit is shorter than asked: the shortest arc grown.
        TKvR shortest = -1;
        // -1 means no branch was cut short. With branches cut at 12 and 8 and a complete one of 5,
        // the message names 8.
        for (const Analysis::TManifoldBranch& b : a.Manifolds->Branches)
          if (b.Truncated && (shortest < 0 || b.Arc < shortest)) shortest = b.Arc;
        if (shortest >= 0)
          ShowTimedMessage(QStringLiteral("The manifolds stop at an arc length of %1 of %2: "
                                          "too many points; ask for a shorter arc")
                               .arg(double(shortest), 0, 'g', 4)
                               .arg(Key.Arc, 0, 'g', 6));
      }
      Invalidate();
    });
  });
}

// Works out the gap again for the settled view. If it comes out the same, RequestManifolds finds
// an equal key and nothing is grown.
void TfrmMain::ManifoldsViewSettled() {
  TWindowAnalysis& a = *FAnalysis;
  if (!a.ManifoldsOn) return;
  const TVisualizationControl2D& v = *VisualizationControl2D1;
  TWindowAnalysis::TManifoldKey key = a.ManifoldsRequested;
  key.MaxGap = ManifoldGap(SceneManifoldsOf(key), {v.XMin, v.XMax, v.YMin, v.YMax}, v.FrameWidth(),
                           a.MaxManifoldPoints);
  const double pixelsPerUnit = std::fabs(double(v.FrameWidth()) / double(v.ViewWidth));
  // The gap in pixels: a frame 1000 pixels wide over a view 4 units wide has 250 pixels per unit,
  // so a gap of 0.01 spans 2.5 pixels and brings the message.
  if (key.MaxGap * pixelsPerUnit > 2)
    ShowTimedMessage(QStringLiteral(
        "The manifolds are coarse at this zoom: grow them shorter to have them finer"));
  RequestManifolds(key);
}

// Returns the latest picture of the current curves, or null. View is written only when a picture
// is returned.
const QImage* TfrmMain::ManifoldImageFor(const TPlotMap& Map, std::array<TKvR, 4>& View) {
  TWindowAnalysis& a = *FAnalysis;
  TWindowAnalysis::TManifoldImageKey key;
  key.Of = a.ManifoldsGeneration;
  key.View = {Map.XMin, Map.XMax, Map.YMin, Map.YMax};
  key.Width = Map.Width();
  key.Height = Map.Height();
  key.PixelRatio = Map.PixelRatio();
  key.Unstable = a.UnstableColour.rgb();
  key.Stable = a.StableColour.rgb();
  // Testing the requested key too keeps repeated paints from restarting a drawing already under
  // way.
  if (!(key == a.ManifoldImageShown) && !(key == a.ManifoldImageRequested)) {
    // Drawn on the worker; the frame shows the latest picture meanwhile.
    a.ManifoldImageRequested = key;
    a.ManifoldImageWorker.Start([this, key, map = Map, manifolds = a.Manifolds](
                                    const std::atomic<bool>& stop,
                                    const TAnalysisWorker::TPost& post) {
      QImage image = ManifoldLayerImage(map, *manifolds, QColor(key.Unstable),
                                        QColor(key.Stable), &stop);
      if (image.isNull()) return;
      post([this, key, image = std::move(image)]() mutable {
        TWindowAnalysis& a = *FAnalysis;
        a.ManifoldImage = std::move(image);
        a.ManifoldImageShown = key;
        Invalidate();
      });
    });
  }
  // A picture of other manifolds (grown for another angle or gap) is not shown.
  if (a.ManifoldImage.isNull() || a.ManifoldImageShown.Of != key.Of) return nullptr;
  // The view the picture was drawn for, which may lag behind Map's, so the caller can place it
  // correctly.
  View = a.ManifoldImageShown.View;
  return &a.ManifoldImage;
}

void TfrmMain::ChooseManifoldColour(bool Unstable) {
  TWindowAnalysis& a = *FAnalysis;
  // A reference, so the assignment below changes the stored colour itself.
  QColor& colour = Unstable ? a.UnstableColour : a.StableColour;
  TessvoldColorDialog1->Color = ColorOf(colour);
  if (!TessvoldColorDialog1->Execute()) return;
  colour = ColourOf(TessvoldColorDialog1->Color);
  // The colours are part of the image key, so the next ManifoldImageFor redraws the picture
  // without growing the curves again.
  Invalidate();
}
