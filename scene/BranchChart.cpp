/*
 * Draws orbits followed in the angle as s against α and as residue against α, and a separate curve
 * of area against α. Both branch charts go through DrawSteps, which is handed the height of a step
 * and whether it is joined as callables, so the split into solid and dashed runs is made in one
 * place. For the s chart these come from BranchChartS, which places parabola orbits on the line of
 * symmetry through NearestToLine; event marks get there through ChartS. The plots with axes derive
 * their rectangle from the font, label outside it and clip the curves to it.
 */
#include "BranchChart.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "PeriodicOverlay.h"

namespace {

// A stretch between two steps is drawn as the kind of its first step (of its second where the
// first is parabolic: a fold or a birth).
bool Elliptic(const Analysis::TBranchStep& From, const Analysis::TBranchStep& To) {
  // Elliptic to parabolic counts as elliptic, parabolic to hyperbolic as not. Two parabolic steps
  // in a row also count as not elliptic and come out dashed.
  const Analysis::EOrbitKind kind =
      From.Kind == Analysis::EOrbitKind::Parabolic ? To.Kind : From.Kind;
  return kind == Analysis::EOrbitKind::Elliptic;
}

// The steps of a branch as a polyline in pixels, split where the kind changes; Value(k) is the
// world y of step k, and Joined(k) whether step k is joined to the step before.
template <typename TValue, typename TJoined>
void DrawSteps(QPainter& Painter, const Analysis::TBranch& Branch, const TChartMap& Map,
               double Width, const TValue& Value, const TJoined& Joined) {
  const QColor colour = PeriodicOverlay::PeriodColour(Branch.Period);
  const std::vector<Analysis::TBranchStep>& steps = Branch.Steps;
  // Steps start to end form a run whose stretches share one kind. A branch of fewer than two steps
  // has no stretch, so nothing is drawn for it.
  std::size_t start = 0;
  while (start + 1 < steps.size()) {
    const bool elliptic = Elliptic(steps[start], steps[start + 1]);
    // For kinds elliptic, elliptic, hyperbolic, hyperbolic the stretch from step 1 to 2 still
    // counts as elliptic, so the first run is steps 0 to 2 and the second is 2 to 3.
    std::size_t end = start + 1;
    while (end + 1 < steps.size() && Elliptic(steps[end], steps[end + 1]) == elliptic) ++end;
    QPainterPath path;
    bool open = false;
    for (std::size_t k = start; k <= end; ++k) {
      const double y = Value(k);
      // A value that is not finite breaks the line: the next finite step starts a new subpath
      // instead of being joined across the gap.
      if (!std::isfinite(y)) {
        open = false;
        continue;
      }
      const QPointF at = Map.ToPixel(steps[k].Angle, y);
      if (open && Joined(k))
        path.lineTo(at);
      else
        path.moveTo(at);
      open = true;
    }
    QPen pen(colour, Width, elliptic ? Qt::SolidLine : Qt::DashLine);
    // Flat caps end a run exactly at its last step, so a solid run does not reach into the dashed
    // one after it.
    pen.setCapStyle(Qt::FlatCap);
    Painter.strokePath(path, pen);
    // The runs share their boundary step, which leaves no gap where the style changes. As end is
    // at least start + 1, the loop always advances.
    start = end;
  }
}

void DrawEvent(QPainter& Painter, Analysis::EBranchEvent Event, QPointF At, const QColor& Colour,
               double Size) {
  // Pen and brush stay changed on return; DrawBranches restores them after the last mark.
  Painter.setPen(QPen(Colour, 1.2));
  // Cleared for each mark, or the fill of a birth would carry over to the marks drawn after it.
  Painter.setBrush(Qt::NoBrush);
  const double r = Size;
  switch (Event) {
    case Analysis::EBranchEvent::Birth:
      Painter.setBrush(Colour);
      Painter.drawEllipse(At, r, r);
      break;
    case Analysis::EBranchEvent::Fold: {
      const QPointF diamond[] = {At + QPointF(0, -r), At + QPointF(r, 0), At + QPointF(0, r),
                                 At + QPointF(-r, 0)};
      Painter.drawPolygon(diamond, 4);
      break;
    }
    case Analysis::EBranchEvent::ResidueOne:
      Painter.drawRect(QRectF(At - QPointF(r, r), At + QPointF(r, r)));
      break;
    case Analysis::EBranchEvent::ResidueZero: {
      // Pixel y grows downwards, so the corner at -r is the top one and the triangle points up.
      const QPointF triangle[] = {At + QPointF(0, -r), At + QPointF(r, r), At + QPointF(-r, r)};
      Painter.drawPolygon(triangle, 3);
      break;
    }
    case Analysis::EBranchEvent::Exit:
      Painter.drawLine(At + QPointF(-r, -r), At + QPointF(r, r));
      Painter.drawLine(At + QPointF(-r, r), At + QPointF(r, -r));
      break;
  }
}

// Round tick steps (1, 2 or 5 times a power of ten) giving about Count ticks over [From, To].
double TickStep(double From, double To, int Count) {
  // The even spacing is rounded up to a round one, so the ticks come no denser than asked. Over
  // [-1, 2] with Count 5, raw is 0.6 and power 0.1; 0.1, 0.2 and 0.5 are too small, so the step is
  // 1.
  const double raw = (To - From) / std::max(1, Count);
  // Written as a negation so that NaN is caught too, along with an empty or reversed range, before
  // the logarithm is taken.
  if (!(raw > 0)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

}  // namespace

namespace {

// The orbit's point nearest the line of symmetry at Alpha, from P: (its distance to the line,
// the foot's s).
std::pair<TKvR, TKvR> NearestToLine(double Alpha, int Period,
                                                        Analysis::TPoint P) {
  // The line runs through the origin at the angle Alpha / 2, with unit direction (c, s). For each
  // orbit point, off is its component across the line and along its component on it, which is the
  // foot's s.
  const Analysis::TMap map(Alpha);
  const TKvR c = std::cos(TKvR(Alpha) / 2),
                       s = std::sin(TKvR(Alpha) / 2);
  TKvR best = std::numeric_limits<TKvR>::infinity(), foot = 0;
  // P is tested before it is stepped, so the orbit may be entered at whichever of its points. A
  // period below 1 is treated as a single point.
  for (int k = 0; k < std::max(Period, 1); ++k) {
    const TKvR off = std::fabs(-P.X * s + P.Y * c);
    const TKvR along = P.X * c + P.Y * s;
    // Of a mirror pair (equally near), the one whose foot is taken does not matter.
    if (off < best) {
      best = off;
      foot = along;
    }
    P = map.Step(P);
  }
  return {best, foot};
}

}  // namespace

// On the parabola y = x²/2, S is the x coordinate: S = 0.4 stands for the point (0.4, 0.08), from
// which the orbit is run to find its nearest foot.
double ChartS(const Analysis::TBranch& Branch, double Angle, TKvR S) {
  if (Branch.Curve == Analysis::ESymmetryCurve::Line) return double(S);
  return double(NearestToLine(Angle, Branch.Period, {S, S * S / 2}).second);
}

// Both vectors get one entry for each step, so they are indexed by the same k as Branch.Steps.
TBranchChartS BranchChartS(const Analysis::TBranch& Branch) {
  TBranchChartS out;
  out.S.reserve(Branch.Steps.size());
  out.Joined.reserve(Branch.Steps.size());
  for (std::size_t k = 0; k < Branch.Steps.size(); ++k) {
    const Analysis::TBranchStep& step = Branch.Steps[k];
    if (Branch.Curve == Analysis::ESymmetryCurve::Line) {
      out.S.push_back(double(step.S));
      // On the line the position is the step's own S, with no switch between orbit points, so only
      // the first step is left unjoined.
      out.Joined.push_back(k > 0);
      continue;
    }
    out.S.push_back(double(NearestToLine(step.Angle, Branch.Period, step.Point).second));
    if (k == 0) {
      out.Joined.push_back(false);
      continue;
    }
    // A jump of the foot (another orbit point came nearest) is not joined: the orbit's points
    // move about as far as the branch's own point from step to step.
    const Analysis::TBranchStep& last = Branch.Steps[k - 1];
    const double moved =
        double(std::hypot(step.Point.X - last.Point.X, step.Point.Y - last.Point.Y)) +
        std::fabs(step.Angle - last.Angle);
    // If the branch's point moved by 0.01 with the angle change included, the foot may move by up
    // to 0.08 and still be joined. The small constant keeps steps that hardly move from being
    // split by rounding.
    out.Joined.push_back(std::fabs(out.S[k] - out.S[k - 1]) <= 8 * moved + 1e-9);
  }
  return out;
}

void DrawBranches(QPainter& Painter, const std::vector<Analysis::TBranch>& Branches,
                  const TChartMap& Map, double LineWidth) {
  Painter.save();
  Painter.setClipRect(Map.Pixels);
  Painter.setRenderHint(QPainter::Antialiasing, true);
  for (const Analysis::TBranch& branch : Branches) {
    const bool line = branch.Curve == Analysis::ESymmetryCurve::Line;
    // Worked out once for the whole branch, since a parabola step costs a run through its orbit;
    // the callables below only look the results up.
    const TBranchChartS s = BranchChartS(branch);
    DrawSteps(
        Painter, branch, Map, line ? LineWidth : LineWidth * 2 / 3,
        [&](std::size_t k) { return s.S[k]; }, [&](std::size_t k) { return bool(s.Joined[k]); });
    // Marks follow their branch's curve so that they lie over it. An event has its own angle and
    // position, so its s is computed afresh. At the default width of 1.5 a mark reaches 3.5 pixels
    // from its centre.
    for (const Analysis::TBranchEventAt& event : branch.Events)
      DrawEvent(Painter, event.Event,
                Map.ToPixel(event.Angle, ChartS(branch, event.Angle, event.S)),
                PeriodicOverlay::PeriodColour(branch.Period), 2 + LineWidth);
  }
  Painter.restore();
}

QRectF ResiduePlotRect(const QRectF& Area, const QFont& Font) {
  // Below the plot: the ticks, a row of tick labels, and a row for the axis title.
  const QFontMetricsF metrics(Font);
  // With a line spacing of 14 and a descent of 3, the bottom margin is 8 + 28 + 3 = 39 pixels. The
  // title's baseline in DrawResidues counts on this room.
  return Area.adjusted(44, 8, -8, -std::ceil(8 + 2 * metrics.lineSpacing() + metrics.descent()));
}

void DrawResidues(QPainter& Painter, const std::vector<Analysis::TBranch>& Branches,
                  const QRectF& Area, double AngleFrom, double AngleTo, double ResidueFrom,
                  double ResidueTo) {
  const TChartMap map{AngleFrom, AngleTo, ResidueFrom, ResidueTo,
                      ResiduePlotRect(Area, Painter.font())};
  const QRectF plot = map.Pixels;
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, true);
  Painter.fillRect(Area, Qt::white);
  // Axes with ticks and labels.
  Painter.setPen(QPen(Qt::black, 1));
  Painter.drawRect(plot);
  const QFontMetricsF metrics(Painter.font());
  const double angleStep = TickStep(AngleFrom, AngleTo, 6);
  // Starts at the first multiple of the step inside the range: from 0.3 with step 0.5, at 0.5. The
  // small slack keeps a last tick that rounding has pushed just past AngleTo.
  for (double a = std::ceil(AngleFrom / angleStep) * angleStep; a <= AngleTo + 1e-12;
       a += angleStep) {
    const double x = map.ToPixel(a, ResidueFrom).x();
    Painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
    const QString label = QString::number(a, 'g', 4);
    Painter.drawText(
        QPointF(x - metrics.horizontalAdvance(label) / 2, plot.bottom() + 6 + metrics.ascent()),
        label);
  }
  const double residueStep = TickStep(ResidueFrom, ResidueTo, 5);
  for (double r = std::ceil(ResidueFrom / residueStep) * residueStep; r <= ResidueTo + 1e-12;
       r += residueStep) {
    const double y = map.ToPixel(AngleFrom, r).y();
    Painter.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
    const QString label = QString::number(r, 'g', 4);
    Painter.drawText(
        QPointF(plot.left() - 6 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2 - 1),
        label);
  }
  const QString title = QStringLiteral("α");
  Painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(title),
                           plot.bottom() + 6 + metrics.lineSpacing() + metrics.ascent()),
                   title);
  // Clipping starts only here, because the ticks and labels above lie outside the plot.
  Painter.setClipRect(plot);
  // R = 0 and R = 1: where orbits change stability.
  Painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
  for (const double level : {0.0, 1.0})
    if (level >= ResidueFrom && level <= ResidueTo) {
      const double y = map.ToPixel(AngleFrom, level).y();
      Painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
  // With the default range of -1 to 2, residues are held within -4 to 5. A held stretch stays
  // outside the plot, so the clip hides it while the line still leaves the plot steeply. Steps are
  // all joined, as the residue does not depend on which orbit point is nearest the line.
  for (const Analysis::TBranch& branch : Branches)
    DrawSteps(Painter, branch, map, 1.5, [&](std::size_t k) {
      // Residues far outside the plot (they grow like λⁿ) are held at its edges' neighbourhood.
      return std::clamp(double(branch.Steps[k].Residue), ResidueFrom - (ResidueTo - ResidueFrom),
                        ResidueTo + (ResidueTo - ResidueFrom));
    }, [](std::size_t) { return true; });
  Painter.restore();
}

QRectF AreaPlotRect(const QRectF& Area, const QFont& Font) {
  const QFontMetricsF metrics(Font);
  const double row = std::ceil(metrics.lineSpacing());
  // The sides are left alone so that an α here falls at the same x as in a chart of the same width
  // above.
  return Area.adjusted(0, row + 4, 0, -(row + 6));
}

double AreaAxisTop(const std::vector<double>& Areas) {
  double largest = 0;
  for (const double a : Areas)
    if (std::isfinite(a)) largest = std::max(largest, a);
  // With no finite positive area the axis still gets a height, since ToPixel divides by it.
  if (!(largest > 0)) return 1;
  const double step = TickStep(0, largest, 4);
  // Leaves at least 5 % of headroom before rounding up. For a largest area of 3 the step is 1, and
  // 3.15 is rounded up to 4.
  return std::ceil(largest * 1.05 / step) * step;
}

void DrawAreaCurve(QPainter& Painter, const std::vector<double>& Angles,
                   const std::vector<double>& Areas, const QRectF& Area, double AngleFrom,
                   double AngleTo, double CurrentAngle, const QString& Note) {
  const double top = AreaAxisTop(Areas);
  const TChartMap map{AngleFrom, AngleTo, 0, top, AreaPlotRect(Area, Painter.font())};
  const QRectF plot = map.Pixels;
  const QFontMetricsF metrics(Painter.font());
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, true);
  Painter.fillRect(Area, Qt::white);
  Painter.setPen(QPen(Qt::black, 1));
  // Moved in by half the pen's width, as the plot spans all of Area and the frame would otherwise
  // straddle its edge.
  Painter.drawRect(plot.adjusted(0.5, 0.5, -0.5, -0.5));
  // α ticks under the plot (labels kept inside Area), area ticks inside it on the left.
  const double angleStep = TickStep(AngleFrom, AngleTo, std::max(2, int(plot.width() / 90)));
  for (double a = std::ceil(AngleFrom / angleStep) * angleStep; a <= AngleTo + 1e-12;
       a += angleStep) {
    const double x = map.ToPixel(a, 0).x();
    Painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
    const QString label = QString::number(a, 'g', 4);
    const double width = metrics.horizontalAdvance(label);
    Painter.drawText(QPointF(std::clamp(x - width / 2, Area.left() + 2, Area.right() - width - 2),
                             plot.bottom() + 5 + metrics.ascent()),
                     label);
  }
  const double areaStep = TickStep(0, top, std::max(1, int(plot.height() / 30)));
  // Zero is left out, as it coincides with the bottom edge. The slack is relative to top, so it
  // also suits very small areas.
  for (double r = areaStep; r <= top + 1e-12 * top; r += areaStep) {
    const double y = map.ToPixel(AngleFrom, r).y();
    Painter.drawLine(QPointF(plot.left(), y), QPointF(plot.left() + 4, y));
    // The label of a tick at the top is pushed down until it fits inside the plot.
    Painter.drawText(QPointF(plot.left() + 6, std::max(y + metrics.ascent() / 2 - 1,
                                                       plot.top() + metrics.ascent() + 1)),
                     QString::number(r, 'g', 4));
  }
  const QString title = QStringLiteral("area");
  Painter.drawText(QPointF(Area.left() + 4, Area.top() + 2 + metrics.ascent()),
                   Note.isEmpty() ? title : title + QStringLiteral("  ") + Note);
  const QString angle = QStringLiteral("α");
  Painter.drawText(QPointF(Area.right() - 4 - metrics.horizontalAdvance(angle),
                           Area.top() + 2 + metrics.ascent()),
                   angle);
  Painter.setClipRect(plot);
  QPainterPath path;
  bool open = false;
  for (std::size_t k = 0; k < Angles.size() && k < Areas.size(); ++k) {
    // Unlike in DrawSteps, open is kept, so an angle not yet computed is bridged by a straight
    // line between its known neighbours.
    if (!std::isfinite(Areas[k])) continue;
    const QPointF at = map.ToPixel(Angles[k], Areas[k]);
    if (open)
      path.lineTo(at);
    else
      path.moveTo(at);
    open = true;
  }
  Painter.strokePath(path, QPen(QColor(0, 90, 200), 1.5));
  // A CurrentAngle that is not finite draws no line.
  if (std::isfinite(CurrentAngle)) {
    const double x = map.ToPixel(CurrentAngle, 0).x();
    Painter.setPen(QPen(QColor(200, 0, 0), 1));
    Painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  Painter.restore();
}
