/*
 * Maps world-coordinate curves to pixels, cuts them into the polylines worth drawing and strokes
 * these with a painter. CurvePieces makes one pass over the points, gathering a run that ends at a
 * gap or out of view; PaintCurve draws the resulting pieces, and PaintManifolds calls it branch by
 * branch.
 */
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

std::vector<QPolygonF> CurvePieces(const std::vector<Analysis::TCurvePoint>& Curve,
                                   const TWorldToPixel& ToPixel, const QRectF& Picture,
                                   double Width) {
  constexpr double kResolution = 0.5;  // of a pixel
  const QRectF box = Picture.adjusted(-Width, -Width, Width, Width);
  std::vector<QPolygonF> pieces;
  QPolygonF run;
  QPointF skipped;  // the last point left out since the last one kept
  bool haveSkipped = false;
  // Measured from the last point kept, not the last one seen, so small moves add up: at x = 0,
  // 0.2, 0.4, 0.6 with y fixed, 0 and 0.6 are kept.
  auto keep = [&](const QPointF& p) {
    if (!run.isEmpty() && std::fabs(p.x() - run.last().x()) < kResolution &&
        std::fabs(p.y() - run.last().y()) < kResolution) {
      skipped = p;
      haveSkipped = true;
      return;
    }
    run << p;
    haveSkipped = false;
  };
  auto flush = [&]() {
    if (haveSkipped) run << skipped;  // a piece ends where the curve does
    haveSkipped = false;
    if (run.size() >= 2) pieces.push_back(std::move(run));
    run = QPolygonF();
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
    // Codes 5 (left and top) and 1 (left) share a bit, so the segment cannot enter the box. Codes
    // 1 and 4 share none: it might cut the corner and is kept.
    if (have && (code & lastCode) != 0) {
      // The segment lies wholly beyond one side: the piece ends at the point before.
      flush();
    } else if (have) {
      // The first point after a gap or a skipped stretch is held only in last, so the run starts
      // there, even outside the box; otherwise the segment entering the picture would be lost.
      if (run.isEmpty()) run << last;
      keep(p);
    }
    have = true;
    last = p;
    lastCode = code;
  }
  flush();
  return pieces;
}

void PaintCurve(QPainter& Painter, const std::vector<Analysis::TCurvePoint>& Curve,
                const TWorldToPixel& ToPixel, const QRectF& Picture, const QColor& Colour,
                double Width) {
  const std::vector<QPolygonF> pieces = CurvePieces(Curve, ToPixel, Picture, Width);
  if (pieces.empty()) return;
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(Colour, Width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  Painter.setPen(pen);
  Painter.setBrush(Qt::NoBrush);
  for (const QPolygonF& piece : pieces) Painter.drawPolyline(piece);
  Painter.restore();
}

void PaintManifolds(QPainter& Painter, const Analysis::TManifoldResult& Manifolds,
                    const TWorldToPixel& ToPixel, const QRectF& Picture, const QColor& Unstable,
                    const QColor& Stable, double Width) {
  // Two passes over Branches order the drawing by kind, whatever order they are stored in.
  for (const Analysis::EManifoldKind kind :
       {Analysis::EManifoldKind::Stable, Analysis::EManifoldKind::Unstable})
    for (const Analysis::TManifoldBranch& branch : Manifolds.Branches)
      if (branch.Kind == kind)
        PaintCurve(Painter, branch.Points, ToPixel, Picture,
                   kind == Analysis::EManifoldKind::Unstable ? Unstable : Stable, Width);
}
