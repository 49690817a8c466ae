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
#include "TessvoldColorDialog.h"
#include "VisualizationControl2D.h"
#include "WindowAnalysis.h"
#include "mainWin.h"

namespace {

// Neighbours of a drawn curve lie at most this many pixels apart; a zoom that spreads them
// further grows the curves again, finer, when the points stay under the window's limit.
constexpr double kMaxPixelGap = 2;
// Half the limit above, so after growing again the view must zoom in by more than a factor of two
// before the next growth.
constexpr double kRegrowPixelGap = 1;
// In world units: at 1000 pixels per unit neighbours lie 1 pixel apart, and the limit of 2 pixels
// is passed beyond 2000 pixels per unit.
constexpr double kDefaultMaxGap = 1e-3;

// The branches a key grows: two per point of the orbit and kind.
double BranchCount(const TWindowAnalysis::TManifoldKey& Key) {
  // An orbit of period 3 with both kinds gives 2 · 3 · 2 = 12; with neither kind the count is 0.
  return 2.0 * Key.Period * ((Key.Unstable ? 1 : 0) + (Key.Stable ? 1 : 0));
}

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 0x80 and blue 0xFF.
QColor ColourOf(TColor Colour) {
  return QColor(int(Colour & 0xFF), int((Colour >> 8) & 0xFF), int((Colour >> 16) & 0xFF));
}

// The inverse of ColourOf; the alpha of Colour is dropped.
TColor ColorOf(const QColor& Colour) {
  return TColor(Colour.red()) | (TColor(Colour.green()) << 8) | (TColor(Colour.blue()) << 16);
}

}  // namespace

// The dialog opens with the arc and kinds last requested. Cancelling it returns before anything is
// changed, so curves already drawn stay.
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
      // A copy, so it does not depend on the table's list once the dialog has been open.
      selected = orbit;
      points << QStringLiteral("The selected orbit: period %1 through (%2, %3)")
                    .arg(orbit.Period)
                    .arg(double(orbit.Points[0].X), 0, 'g', 6)
                    .arg(double(orbit.Points[0].Y), 0, 'g', 6);
      // The index in points of the entry just added, which makes the selected orbit the one
      // proposed.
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

// The point only has to lie near the orbit: the worker refines it with FindOrbitNear, so doubles
// are enough here.
void TfrmMain::ShowManifoldsOfOrbit(double X, double Y, int Period, double Arc, bool Unstable,
                                    bool Stable) {
  TManifoldKey key;
  key.OfH = false;
  key.StartX = X;
  key.StartY = Y;
  key.Period = Period;
  key.Arc = Arc;
  key.Unstable = Unstable;
  key.Stable = Stable;
  key.MaxGap = kDefaultMaxGap;
  StartManifolds(key);
}

// The check comes before any state is touched: when it throws, the manifolds shown until now stay
// as they are. H is the fixed point that is not the origin.
void TfrmMain::ShowManifoldsOfH(double Arc, bool Unstable, bool Stable) {
  const Analysis::TMap map(GetAngle());
  bool hyperbolic = false;
  for (const Analysis::TPeriodicOrbit& orbit : Analysis::FixedPoints(map))
    if ((orbit.Points[0].X != 0 || orbit.Points[0].Y != 0) &&
        orbit.Kind == Analysis::EOrbitKind::Hyperbolic)
      hyperbolic = true;
  if (!hyperbolic) throw std::runtime_error("H is not a hyperbolic point at this angle.");
  TManifoldKey key;
  key.OfH = true;
  key.Arc = Arc;
  key.Unstable = Unstable;
  key.Stable = Stable;
  key.MaxGap = kDefaultMaxGap;
  StartManifolds(key);
}

void TfrmMain::StartManifolds(const TManifoldKey& Key) {
  TWindowAnalysis& a = *FAnalysis;
  // Copied before the reset below, which would otherwise wipe a Key that refers to
  // ManifoldsRequested itself.
  const TManifoldKey key = Key;
  a.ManifoldsOn = true;
  a.HaveManifolds = false;
  a.ManifoldsRequested = TWindowAnalysis::TManifoldKey{};  // a request whatever came before
  UpdateAnalysisJobs();
  RequestManifolds(key);
  // The zoom may already ask for finer curves.
  ManifoldsViewSettled();
}

void TfrmMain::ClearManifolds() {
  TWindowAnalysis& a = *FAnalysis;
  // Read before Stop, which ends the run: the progress display is taken down only when a growth
  // was under way.
  const bool running = a.ManifoldWorker.Running();
  a.ManifoldWorker.Stop();
  a.ManifoldsOn = false;
  a.HaveManifolds = false;
  a.Manifolds = {};
  if (running) HideProgress();
  UpdateAnalysisJobs();
}

// Key comes by value because its angle is overwritten with the window's current one. A key equal
// to the last request starts nothing, so this can be called again freely without restarting a
// growth.
void TfrmMain::RequestManifolds(TWindowAnalysis::TManifoldKey Key) {
  TWindowAnalysis& a = *FAnalysis;
  if (!a.ManifoldsOn) return;
  Key.Angle = GetAngle();
  if (Key == a.ManifoldsRequested) return;
  a.ManifoldsRequested = Key;
  ShowProgress();
  const double maxPoints = a.MaxManifoldPoints;
  // The computation works on the copies Key and maxPoints; changes to the window's state are left
  // to the posted function.
  a.ManifoldWorker.Start([this, Key, maxPoints](const std::atomic<bool>& stop,
                                     const TAnalysisWorker::TPost& post) {
    const Analysis::TMap map(Key.Angle);
    std::optional<Analysis::TPeriodicOrbit> orbit;
    if (Key.OfH) {
      // The kind is not tested here: a point that is not hyperbolic is turned away below, with a
      // reason for the user.
      for (const Analysis::TPeriodicOrbit& o : Analysis::FixedPoints(map))
        if (o.Points[0].X != 0 || o.Points[0].Y != 0) orbit = o;
    } else {
      // Searches from the start point at the current angle; without success orbit stays empty and
      // the request ends with a reason.
      const Analysis::TNewtonResult found =
          Analysis::FindOrbitNear(map, {Key.StartX, Key.StartY}, Key.Period);
      if (found.Ok) orbit = found.Orbit;
    }
    Analysis::TManifoldResult result;
    // The request with its start moved onto the orbit actually found, from which the next search
    // can begin.
    TManifoldKey grown = Key;
    if (orbit && !Key.OfH) {
      grown.StartX = double(orbit->Points[0].X);
      grown.StartY = double(orbit->Points[0].Y);
    }
    if (!orbit || orbit->Kind != Analysis::EOrbitKind::Hyperbolic) {
      result.Reason = "the point is not hyperbolic at this angle";
    } else {
      Analysis::TManifoldRequest request;
      request.Params.ArcLength = Key.Arc;
      request.Params.MaxGap = Key.MaxGap;
      // The window's limit is shared among the branches, with 1000 points of slack each: 1,200,000
      // points over 12 branches allow 101,000 per branch. The max keeps the division valid when
      // neither kind is asked for.
      request.Params.MaxPoints = long(maxPoints / std::max(1.0, BranchCount(Key))) + 1000;
      request.Unstable = Key.Unstable;
      request.Stable = Key.Stable;
      result = Analysis::GrowManifolds(map, *orbit, request, &stop);
      // A cancelled growth posts nothing, so half-grown curves do not replace those on show.
      if (result.Cancelled) return;
    }
    post([this, Key, grown, result = std::move(result)]() mutable {
      TWindowAnalysis& a = *FAnalysis;
      a.Manifolds = std::move(result);
      // The orbit is followed from where it is now at the next angle.
      if (a.ManifoldsRequested == Key) a.ManifoldsRequested = grown;
      a.ManifoldsShown = grown;
      // Set for a failed result too, which is why PaintManifoldCurves also tests Ok.
      a.HaveManifolds = true;
      HideProgress();
      if (!a.Manifolds.Ok) {
        ShowTimedMessage(
            QStringLiteral("No manifolds: %1").arg(QString::fromStdString(a.Manifolds.Reason)));
      } else {
        // A branch stopped at its points' limit is shorter than asked: the shortest arc grown.
        TKvR shortest = -1;
        // With truncated branches of arc 40 and 25 and a complete one of 20, the message names 25;
        // −1 stands for no truncated branch.
        for (const Analysis::TManifoldBranch& b : a.Manifolds.Branches)
          if (b.Truncated && (shortest < 0 || b.Arc < shortest)) shortest = b.Arc;
        if (shortest >= 0)
          ShowTimedMessage(QStringLiteral("The manifolds stop at an arc length of %1 of %2: "
                                          "too many points; ask for a shorter arc")
                               .arg(double(shortest), 0, 'g', 4)
                               .arg(Key.Arc, 0, 'g', 6));
      }
      // Needed after a failure as well: the repaint takes the old curves off the picture.
      Invalidate();
    });
  });
}

// Compares the spacing of the requested points, in pixels, with the limit and asks for finer
// curves when they are too coarse. It only ever refines: zooming out keeps the finer curves.
void TfrmMain::ManifoldsViewSettled() {
  TWindowAnalysis& a = *FAnalysis;
  if (!a.ManifoldsOn) return;
  const TVisualizationControl2D& v = *VisualizationControl2D1;
  const double pixelsPerUnit = std::fabs(double(v.FrameWidth()) / double(v.ViewWidth));
  // Written as a negation so that NaN is refused too; a view of width zero ends here.
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return;
  // The requested key, not the shown one: a finer growth already under way is not asked for a
  // second time.
  TWindowAnalysis::TManifoldKey key = a.ManifoldsRequested;
  const double gap = key.MaxGap * pixelsPerUnit;
  if (gap <= kMaxPixelGap) return;
  // At 8000 pixels per unit a MaxGap of 1e-3 is 8 pixels, over the limit, so the new gap is 1/8000
  // = 1.25e-4.
  const double finer = kRegrowPixelGap / pixelsPerUnit;
  // The estimate is total arc over spacing: 4 branches of arc 10 at 1.25e-4 need about 320,000
  // points. Above the limit the present curves stay, with a message.
  if (BranchCount(key) * key.Arc / finer > a.MaxManifoldPoints) {
    ShowTimedMessage(QStringLiteral(
        "The manifolds are coarse at this zoom: grow them shorter to have them finer"));
    return;
  }
  key.MaxGap = finer;
  RequestManifolds(key);
}

// A request for finer curves or another angle leaves HaveManifolds set, so the previous curves
// stay drawn until the new ones arrive.
void TfrmMain::PaintManifoldCurves(QImage& Frame, const TPlotMap& Map) {
  const TWindowAnalysis& a = *FAnalysis;
  if (!a.ManifoldsOn || !a.HaveManifolds || !a.Manifolds.Ok) return;
  QPainter painter(&Frame);
  PaintManifolds(
      painter, a.Manifolds,
      [&Map](double x, double y) {
        // The mapping happens at each painting, which is why a zoom alone needs no new growth.
        return QPointF(double(Map.PixelPositionX(x)), double(Map.PixelPositionY(y)));
      },
      QRectF(Frame.rect()), a.UnstableColour, a.StableColour, 1.5 * Map.PixelRatio());
}

void TfrmMain::ChooseManifoldColour(bool Unstable) {
  TWindowAnalysis& a = *FAnalysis;
  // A reference, so the assignment below changes the stored colour. The curves themselves do not
  // depend on it, and a repaint is enough.
  QColor& colour = Unstable ? a.UnstableColour : a.StableColour;
  TessvoldColorDialog1->Color = ColorOf(colour);
  if (!TessvoldColorDialog1->Execute()) return;
  colour = ColourOf(TessvoldColorDialog1->Color);
  Invalidate();
}
