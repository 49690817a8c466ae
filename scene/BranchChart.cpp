#include "BranchChart.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "PeriodicOverlay.h"

namespace {

// A stretch between two steps is drawn as the kind of its first step (of its second where the
// first is parabolic: a fold or a birth).
bool Elliptic(const Analysis::TBranchStep& From, const Analysis::TBranchStep& To) {
  const Analysis::EOrbitKind kind =
      From.Kind == Analysis::EOrbitKind::Parabolic ? To.Kind : From.Kind;
  return kind == Analysis::EOrbitKind::Elliptic;
}

// The steps of a branch as a polyline in pixels, split where the kind changes; Value picks the
// world y of a step.
template <typename TValue>
void DrawSteps(QPainter& Painter, const Analysis::TBranch& Branch, const TChartMap& Map,
               double Width, const TValue& Value) {
  const QColor colour = PeriodicOverlay::PeriodColour(Branch.Period);
  const std::vector<Analysis::TBranchStep>& steps = Branch.Steps;
  std::size_t start = 0;
  while (start + 1 < steps.size()) {
    const bool elliptic = Elliptic(steps[start], steps[start + 1]);
    std::size_t end = start + 1;
    while (end + 1 < steps.size() && Elliptic(steps[end], steps[end + 1]) == elliptic) ++end;
    QPainterPath path(Map.ToPixel(steps[start].Angle, Value(steps[start])));
    for (std::size_t k = start + 1; k <= end; ++k)
      path.lineTo(Map.ToPixel(steps[k].Angle, Value(steps[k])));
    QPen pen(colour, Width, elliptic ? Qt::SolidLine : Qt::DashLine);
    pen.setCapStyle(Qt::FlatCap);
    Painter.strokePath(path, pen);
    start = end;
  }
}

void DrawEvent(QPainter& Painter, Analysis::EBranchEvent Event, QPointF At, const QColor& Colour,
               double Size) {
  Painter.setPen(QPen(Colour, 1.2));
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
  const double raw = (To - From) / std::max(1, Count);
  if (!(raw > 0)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

}  // namespace

void DrawBranches(QPainter& Painter, const std::vector<Analysis::TBranch>& Branches,
                  const TChartMap& Map, double LineWidth) {
  Painter.save();
  Painter.setClipRect(Map.Pixels);
  Painter.setRenderHint(QPainter::Antialiasing, true);
  for (const Analysis::TBranch& branch : Branches) {
    if (branch.Curve != Analysis::ESymmetryCurve::Line) continue;
    DrawSteps(Painter, branch, Map, LineWidth,
              [](const Analysis::TBranchStep& step) { return double(step.S); });
    for (const Analysis::TBranchEventAt& event : branch.Events)
      DrawEvent(Painter, event.Event, Map.ToPixel(event.Angle, double(event.S)),
                PeriodicOverlay::PeriodColour(branch.Period), 2 + LineWidth);
  }
  Painter.restore();
}

QRectF ResiduePlotRect(const QRectF& Area) { return Area.adjusted(44, 8, -8, -28); }

void DrawResidues(QPainter& Painter, const std::vector<Analysis::TBranch>& Branches,
                  const QRectF& Area, double AngleFrom, double AngleTo, double ResidueFrom,
                  double ResidueTo) {
  const TChartMap map{AngleFrom, AngleTo, ResidueFrom, ResidueTo, ResiduePlotRect(Area)};
  const QRectF plot = map.Pixels;
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, true);
  Painter.fillRect(Area, Qt::white);
  // Axes with ticks and labels.
  Painter.setPen(QPen(Qt::black, 1));
  Painter.drawRect(plot);
  const QFontMetricsF metrics(Painter.font());
  const double angleStep = TickStep(AngleFrom, AngleTo, 6);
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
                           plot.bottom() + 6 + 2 * metrics.height()),
                   title);
  Painter.setClipRect(plot);
  // R = 0 and R = 1: where orbits change stability.
  Painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
  for (const double level : {0.0, 1.0})
    if (level >= ResidueFrom && level <= ResidueTo) {
      const double y = map.ToPixel(AngleFrom, level).y();
      Painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
  for (const Analysis::TBranch& branch : Branches)
    DrawSteps(Painter, branch, map, 1.5, [&](const Analysis::TBranchStep& step) {
      // Residues far outside the plot (they grow like λⁿ) are held at its edges' neighbourhood.
      return std::clamp(double(step.Residue), ResidueFrom - (ResidueTo - ResidueFrom),
                        ResidueTo + (ResidueTo - ResidueFrom));
    });
  Painter.restore();
}
