/*
 * Grows the manifolds' curves on one worker and paints their picture on a second, with FState as
 * the state both report to. A request goes through StartManifolds to RequestManifolds, which
 * stamps the current angle on the key and drops it when it equals ManifoldsRequested; view moves
 * and new angles join at RequestManifolds. A posted result replaces Manifolds and raises
 * ManifoldsGeneration, by which ImageFor tells a picture of these curves from one of earlier
 * curves. The worker bodies use captured copies, and only the closures they post write to FState.
 */
#include "ManifoldOverlay.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <cmath>
#include <stdexcept>

#include "AnalysisDialogs.h"
#include "HenonMap.h"
#include "PlotMap.h"
#include "SceneLayers.h"
#include "SceneRender.h"
#include "TessvoldColorDialog.h"
#include "VisualizationControl2D.h"
#include "WindowServices.h"

namespace {

// The scene's manifolds a key grows.
TSceneManifolds SceneManifoldsOf(const TManifoldKey& Key) {
  return TSceneManifolds{Key.OfH, Key.StartX,   Key.StartY, Key.Period,
                         Key.Arc, Key.Unstable, Key.Stable};
}

// TColor keeps red in the low byte and blue in the third: 0xFF8000 becomes red 0, green 128, blue
// 255.
QColor ColourOf(TColor Colour) {
  return QColor(int(Colour & 0xFF), int((Colour >> 8) & 0xFF), int((Colour >> 16) & 0xFF));
}

// The inverse of ColourOf; alpha is dropped.
TColor ColorOf(const QColor& Colour) {
  return TColor(Colour.red()) | (TColor(Colour.green()) << 8) | (TColor(Colour.blue()) << 16);
}

// Red is the high byte here, as in QRgb and unlike TColor, so the two forms must not be mixed. The
// mask removes the alpha byte.
std::uint32_t RgbOf(const QColor& Colour) { return Colour.rgb() & 0xFFFFFFu; }

// The largest gap between the curves' points that stays within about a pixel of the plot's view.
double PlotGap(const TManifoldKey& Key, const TVisualizationControl2D& Plot, double MaxPoints) {
  return ManifoldGap(SceneManifoldsOf(Key), {Plot.XMin, Plot.XMax, Plot.YMin, Plot.YMax},
                     Plot.FrameWidth(), MaxPoints);
}

}  // namespace

TManifoldOverlay::TManifoldOverlay(IWindowServices& Window, TManifoldOverlaySource Source)
    : FWindow(Window), FSource(std::move(Source)) {
  FWindow.Enlist(FState.ManifoldWorker);
  FWindow.Enlist(FState.ManifoldImageWorker);
}

TManifoldOverlay::~TManifoldOverlay() = default;

void TManifoldOverlay::CreateActions(QMenu* Analysis) {
  const QString analysis = QStringLiteral("Analysis");
  aManifolds = FWindow.MakeAction("aManifolds", analysis, QStringLiteral("&Manifolds..."));
  aUnstableColour = FWindow.MakeAction("aUnstableColour", analysis,
                                       QStringLiteral("&Unstable manifold colour..."));
  aStableColour =
      FWindow.MakeAction("aStableColour", analysis, QStringLiteral("S&table manifold colour..."));
  connect(aManifolds, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { aManifoldsExecute(); }); });
  connect(aUnstableColour, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { ChooseManifoldColour(true); }); });
  connect(aStableColour, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { ChooseManifoldColour(false); }); });
  Analysis->addActions({aManifolds, aUnstableColour, aStableColour});
}

void TManifoldOverlay::aManifoldsExecute() {
  TManifoldState& a = FState;
  TManifoldChoice choice;
  // The dialog opens with the arc and kinds of the latest request, which ClearManifolds leaves in
  // place.
  choice.Arc = a.ManifoldsRequested.Arc;
  choice.Unstable = a.ManifoldsRequested.Unstable;
  choice.Stable = a.ManifoldsRequested.Stable;
  QStringList points{QStringLiteral("H, the hyperbolic fixed point")};
  // The orbit selected in the periodic orbits' table, when it is hyperbolic.
  std::optional<Analysis::TPeriodicOrbit> selected = FSource.SelectedOrbit();
  // An orbit without points is dropped too, because Points[0] is read below.
  if (selected && (selected->Kind != Analysis::EOrbitKind::Hyperbolic || selected->Points.empty()))
    selected.reset();
  if (selected) {
    points << QStringLiteral("The selected orbit: period %1 through (%2, %3)")
                  .arg(selected->Period)
                  .arg(double(selected->Points[0].X), 0, 'g', 6)
                  .arg(double(selected->Points[0].Y), 0, 'g', 6);
    // Choices are indexes into points: 0 is H, 1 the selected orbit, so the order of the two
    // entries matters.
    choice.Point = 1;
  }
  if (!InputManifolds(&FWindow.Window(), points, choice)) return;
  if (choice.Point == 1 && selected)
    ShowManifoldsOfOrbit(double(selected->Points[0].X), double(selected->Points[0].Y),
                         selected->Period, choice.Arc, choice.Unstable, choice.Stable);
  else
    ShowManifoldsOfH(choice.Arc, choice.Unstable, choice.Stable);
}

void TManifoldOverlay::ShowManifoldsOfOrbit(double X, double Y, int Period, double Arc,
                                            bool Unstable, bool Stable) {
  // MaxGap and Angle keep their defaults here; StartManifolds and RequestManifolds fill them in.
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

void TManifoldOverlay::ShowManifoldsOfH(double Arc, bool Unstable, bool Stable) {
  // Tested before any state changes, so a throw leaves the manifolds on show as they were. Later
  // angles do not pass here: a failure there arrives as a result whose Ok is false.
  if (!Analysis::HIsHyperbolic(Analysis::TMap(GetAngle())))
    throw std::runtime_error("H is not a hyperbolic point at this angle.");
  TManifoldKey key;
  key.OfH = true;
  key.Arc = Arc;
  key.Unstable = Unstable;
  key.Stable = Stable;
  StartManifolds(key);
}

void TManifoldOverlay::StartManifolds(const TManifoldKey& Key) {
  TManifoldState& a = FState;
  TManifoldKey key = Key;
  key.MaxGap = PlotGap(key, FWindow.Plot(), a.MaxManifoldPoints);
  a.ManifoldsOn = true;
  // AddToFrame hands out no curves from here until the new result is posted.
  a.HaveManifolds = false;
  a.ManifoldsRequested = TManifoldKey{};  // a request whatever came before
  FWindow.Invalidate();
  RequestManifolds(key);
}

void TManifoldOverlay::ClearManifolds() {
  TManifoldState& a = FState;
  // Read before Stop, so that the progress is hidden only when a growth was under way.
  const bool running = a.ManifoldWorker.Running();
  a.ManifoldWorker.Stop();
  a.ManifoldsOn = false;
  a.HaveManifolds = false;
  // An empty result, not null: AddToFrame and ImageFor dereference Manifolds. A picture still
  // being drawn keeps the old curves alive through its own pointer.
  a.Manifolds = std::make_shared<const Analysis::TManifoldResult>();
  ++a.ManifoldsGeneration;
  a.ManifoldImageWorker.Stop();
  a.ManifoldImage = QImage();
  a.ManifoldImageShown = a.ManifoldImageRequested = {};
  if (running) FWindow.HideProgress();
  FWindow.Invalidate();
}

void TManifoldOverlay::RequestManifolds(TManifoldKey Key) {
  TManifoldState& a = FState;
  if (!a.ManifoldsOn) return;
  // The caller's angle is overwritten, which lets AngleChanged pass the previous request as it is.
  Key.Angle = GetAngle();
  // A move that leaves the gap and the angle unchanged ends here and grows nothing.
  if (Key == a.ManifoldsRequested) return;
  a.ManifoldsRequested = Key;
  FWindow.ShowProgress();
  const double maxPoints = a.MaxManifoldPoints;
  a.ManifoldWorker.Start([this, Key, maxPoints](const std::atomic<bool>& stop,
                                                const TAnalysisWorker::TPost& post) {
    const Analysis::TMap map(Key.Angle);
    TManifoldKey grown = Key;
    // The orbit is located at this angle from the start in Key. Only grown takes the new start;
    // when no orbit is found it keeps the old one.
    if (!Key.OfH)
      if (const std::optional<Analysis::TPeriodicOrbit> orbit =
              ManifoldOrbit(map, SceneManifoldsOf(Key))) {
        grown.StartX = double(orbit->Points[0].X);
        grown.StartY = double(orbit->Points[0].Y);
      }
    std::optional<Analysis::TManifoldResult> grownResult =
        GrowSceneManifolds(map, SceneManifoldsOf(Key), Key.MaxGap, maxPoints, 0, &stop);
    // Nothing is posted without a result, so the curves held so far stay.
    if (!grownResult) return;
    Analysis::TManifoldResult result = std::move(*grownResult);
    // The closure is mutable so that the result can be moved out of it. Its comparison with Key
    // keeps a late result from overwriting the start of a newer request.
    post([this, Key, grown, result = std::move(result)]() mutable {
      TManifoldState& a = FState;
      // A new object replaces the old one instead of changing it, since the picture's worker may
      // still be reading the old.
      a.Manifolds = std::make_shared<const Analysis::TManifoldResult>(std::move(result));
      ++a.ManifoldsGeneration;
      // The orbit is followed from where it is now at the next angle.
      if (a.ManifoldsRequested == Key) a.ManifoldsRequested = grown;
      a.ManifoldsShown = grown;
      a.HaveManifolds = true;
      FWindow.HideProgress();
      if (!a.Manifolds->Ok) {
        FWindow.ShowTimedMessage(
            QStringLiteral("No manifolds: %1").arg(QString::fromStdString(a.Manifolds->Reason)));
      } else {
        // A branch stopped at its points' limit is shorter than asked: the shortest arc grown.
        TKvR shortest = -1;
        // −1 means no branch was truncated. With an arc of 20 asked and branches truncated at 12.5
        // and 8, the message says 8 of 20.
        for (const Analysis::TManifoldBranch& b : a.Manifolds->Branches)
          if (b.Truncated && (shortest < 0 || b.Arc < shortest)) shortest = b.Arc;
        if (shortest >= 0)
          FWindow.ShowTimedMessage(QStringLiteral("The manifolds stop at an arc length of %1 of "
                                                  "%2: too many points; ask for a shorter arc")
                                       .arg(double(shortest), 0, 'g', 4)
                                       .arg(Key.Arc, 0, 'g', 6));
      }
      FWindow.Invalidate();
    });
  });
}

void TManifoldOverlay::ViewSettled() {
  TManifoldState& a = FState;
  if (!a.ManifoldsOn) return;
  const TVisualizationControl2D& v = FWindow.Plot();
  TManifoldKey key = a.ManifoldsRequested;
  key.MaxGap = PlotGap(key, v, a.MaxManifoldPoints);
  // For a frame 800 pixels wide over a view 4 wide this is 200 pixels per unit; a gap of 0.015 is
  // then 3 pixels and brings the message. The message does not depend on whether RequestManifolds
  // then drops the key as unchanged.
  const double pixelsPerUnit = std::fabs(double(v.FrameWidth()) / double(v.ViewWidth));
  if (key.MaxGap * pixelsPerUnit > 2)
    FWindow.ShowTimedMessage(QStringLiteral(
        "The manifolds are coarse at this zoom: grow them shorter to have them finer"));
  RequestManifolds(key);
}

void TManifoldOverlay::AngleChanged() {
  // The gap of the latest request is kept; only the angle differs.
  if (FState.ManifoldsOn) RequestManifolds(FState.ManifoldsRequested);
}

void TManifoldOverlay::Abort() {
  FState.ManifoldWorker.Stop();
  // NaN equals nothing, itself included, so the next request passes the equality test even at the
  // same angle. The rest of the key stays, so that request still knows its orbit and arc.
  FState.ManifoldsRequested.Angle = std::nan("");
}

void TManifoldOverlay::AddToFrame(TSceneFrame& Frame) const {
  const TManifoldState& a = FState;
  // The frame borrows the pointer: it holds only while FState keeps this result, so the frame must
  // not be kept past the next one.
  if (a.ManifoldsOn && a.HaveManifolds && a.Manifolds->Ok) Frame.Manifolds = a.Manifolds.get();
  Frame.Unstable = a.UnstableColour;
  Frame.Stable = a.StableColour;
}

void TManifoldOverlay::AddToScene(TScene& Scene) const {
  const TManifoldState& a = FState;
  // The scene takes the request, not the result, so manifolds still growing or aborted are
  // included.
  if (a.ManifoldsOn) Scene.Manifolds = SceneManifoldsOf(a.ManifoldsRequested);
  Scene.UnstableRgb = RgbOf(a.UnstableColour);
  Scene.StableRgb = RgbOf(a.StableColour);
}

void TManifoldOverlay::SetColours(const TScene& Scene) {
  // QColor ignores the alpha of a QRgb and makes the colour opaque, so the missing top byte does
  // no harm.
  FState.UnstableColour = QColor(QRgb(Scene.UnstableRgb));
  FState.StableColour = QColor(QRgb(Scene.StableRgb));
}

const QImage* TManifoldOverlay::ImageFor(const TPlotMap& Map, std::array<TKvR, 4>& View) {
  TManifoldState& a = FState;
  TManifoldState::TManifoldImageKey key;
  key.Of = a.ManifoldsGeneration;
  key.View = {Map.XMin, Map.XMax, Map.YMin, Map.YMax};
  key.Width = Map.Width();
  key.Height = Map.Height();
  key.PixelRatio = Map.PixelRatio();
  key.Unstable = a.UnstableColour.rgb();
  key.Stable = a.StableColour.rgb();
  // The second test keeps repeated frames from restarting a drawing already asked for. If the view
  // returns to the one shown while another is being drawn, nothing is asked; once that other
  // picture arrives, the next call finds both keys different and asks again.
  if (!(key == a.ManifoldImageShown) && !(key == a.ManifoldImageRequested)) {
    // Drawn on the worker; the frame shows the latest picture meanwhile.
    a.ManifoldImageRequested = key;
    // The captured shared pointer keeps these curves alive even if a new result replaces them
    // during the drawing.
    a.ManifoldImageWorker.Start(
        [this, key, map = Map, manifolds = a.Manifolds](const std::atomic<bool>& stop,
                                                        const TAnalysisWorker::TPost& post) {
          // The colours come from the key, so the picture matches the key it is filed under.
          QImage image =
              ManifoldLayerImage(map, *manifolds, QColor(key.Unstable), QColor(key.Stable), &stop);
          if (image.isNull()) return;
          post([this, key, image = std::move(image)]() mutable {
            // The picture and its key change together; the tests in ImageFor rely on the pair.
            FState.ManifoldImage = std::move(image);
            FState.ManifoldImageShown = key;
            FWindow.Invalidate();
          });
        });
  }
  // A picture of other manifolds (grown for another angle or gap) is not shown.
  if (a.ManifoldImage.isNull() || a.ManifoldImageShown.Of != key.Of) return nullptr;
  // View is written only when a picture is returned, and may differ from Map's view.
  View = a.ManifoldImageShown.View;
  return &a.ManifoldImage;
}

void TManifoldOverlay::ChooseManifoldColour(bool Unstable) {
  // A reference to the field itself: the assignment below changes the state, and a cancelled
  // dialog leaves it alone.
  QColor& colour = Unstable ? FState.UnstableColour : FState.StableColour;
  TTessvoldColorDialog& dialog = FSource.ColourDialog();
  dialog.Color = ColorOf(colour);
  if (!dialog.Execute()) return;
  colour = ColourOf(dialog.Color);
  // The curves are not grown again: the colours are part of the picture's key, so the next
  // ImageFor asks for a new picture only.
  FWindow.Invalidate();
}
