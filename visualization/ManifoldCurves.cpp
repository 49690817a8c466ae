#include "ManifoldCurves.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace {

// Which side of Box P lies beyond: bits left, right, top, bottom (0 inside).
int Outcode(const QPointF& p, const QRectF& box) {
  return (p.x() < box.left() ? 1 : 0) | (p.x() > box.right() ? 2 : 0) |
         (p.y() < box.top() ? 4 : 0) | (p.y() > box.bottom() ? 8 : 0);
}

}  // namespace

void PaintCurve(QPainter& Painter, const std::vector<Analysis::TCurvePoint>& Curve,
                const TWorldToPixel& ToPixel, const QRectF& Picture, const QColor& Colour,
                double Width) {
  const QRectF box = Picture.adjusted(-Width, -Width, Width, Width);
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(Colour, Width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  Painter.setPen(pen);
  Painter.setBrush(Qt::NoBrush);

  QPolygonF run;
  auto flush = [&]() {
    if (run.size() >= 2) Painter.drawPolyline(run);
    run.clear();
  };
  bool have = false;
  QPointF last;
  int lastCode = 0;
  for (const Analysis::TCurvePoint& point : Curve) {
    if (std::isnan(point.X) || std::isnan(point.Y)) {
      flush();
      have = false;
      continue;
    }
    const QPointF p = ToPixel(point.X, point.Y);
    const int code = Outcode(p, box);
    if (have && (code & lastCode) != 0) {
      // The segment lies wholly beyond one side: the run ends at the point before.
      flush();
    } else if (have) {
      if (run.isEmpty()) run << last;
      run << p;
    }
    have = true;
    last = p;
    lastCode = code;
  }
  flush();
  Painter.restore();
}

void PaintManifolds(QPainter& Painter, const Analysis::TManifoldResult& Manifolds,
                    const TWorldToPixel& ToPixel, const QRectF& Picture, const QColor& Unstable,
                    const QColor& Stable, double Width) {
  for (const Analysis::EManifoldKind kind :
       {Analysis::EManifoldKind::Stable, Analysis::EManifoldKind::Unstable})
    for (const Analysis::TManifoldBranch& branch : Manifolds.Branches)
      if (branch.Kind == kind)
        PaintCurve(Painter, branch.Points, ToPixel, Picture,
                   kind == Analysis::EManifoldKind::Unstable ? Unstable : Stable, Width);
}
