#include "PeriodicOverlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace PeriodicOverlay {

namespace {

// One colour for each period up to the longest a search asks for (24).
constexpr std::array<QRgb, 24> kPalette{
    0xFF3B30, 0xFF9500, 0xFFD60A, 0x34C759, 0x00C7BE, 0x32ADE6, 0x007AFF, 0x8E8CFF,
    0xBF5AF2, 0xFF2D92, 0xC69C6D, 0xFFE4B5, 0xFF8A80, 0xA0522D, 0xC0CA33, 0x00E676,
    0x1DE9B6, 0x0091EA, 0x3D5AFE, 0xD500F9, 0xF48FB1, 0xE1BEE7, 0x9E9E9E, 0x76FF03,
};

constexpr int kMarkerRadius = 4;  // ordinary screen pixels

// The pixel position of a world point as QPainter reads it: the map's unrounded position is
// the centre of the pixel it rounds to, and QPainter puts the centre of pixel i at i + 0.5.
QPointF PainterPoint(const TPlotMap& Map, TKvR X, TKvR Y) {
  return QPointF(static_cast<double>(Map.PixelPositionX(X)) + 0.5,
                 static_cast<double>(Map.PixelPositionY(Y)) + 0.5);
}

bool NearFrame(const TPlotMap& Map, QPointF P, double Margin) {
  return P.x() > -Margin && P.y() > -Margin && P.x() < Map.Width() + Margin &&
         P.y() < Map.Height() + Margin;
}

// Each marker lies on a light halo inside a dark outline, so that it shows on any cloud of
// points, dark, bright or of its own colour.
const QColor kHalo(255, 255, 255, 210);

void PaintMarker(QPainter& Painter, QPointF P, double R, double Line, Analysis::EOrbitKind Kind,
                 const QColor& Colour) {
  const bool square = Kind == Analysis::EOrbitKind::Parabolic;
  auto shape = [&](double r) {
    if (square)
      Painter.drawRect(QRectF(P.x() - r, P.y() - r, 2 * r, 2 * r));
    else
      Painter.drawEllipse(P, r, r);
  };
  // The halo: a light ring just outside the dark outline.
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(QPen(kHalo, 3 * Line));
  shape(R + 3.5 * Line);
  if (Kind == Analysis::EOrbitKind::Elliptic) {
    Painter.setPen(QPen(Qt::black, 2 * Line));
    Painter.setBrush(Colour);
    shape(R);
    return;
  }
  Painter.setPen(QPen(Qt::black, 4.5 * Line));
  shape(R);
  Painter.setPen(QPen(Colour, 2 * Line));
  shape(R);
}

// The legend goes to the first corner (top right, top left, bottom right, bottom left) that
// covers the fewest markers, among those clear of Taken when there are such.
void PaintLegend(QPainter& Painter, const TPlotMap& Map, const std::set<int>& Periods,
                 const std::vector<QPointF>& Markers, const QRect& Taken) {
  const double scale = Map.PixelRatio();
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(Map.ScaledLength(11));
  Painter.setFont(font);
  const QFontMetrics metrics(font);
  const int rowHeight = std::max(metrics.height(), Map.ScaledLength(12));
  const int pad = Map.ScaledLength(6);
  const QString title = QStringLiteral("Period");
  int textWidth = metrics.horizontalAdvance(title);
  for (int period : Periods)
    textWidth = std::max(textWidth, metrics.horizontalAdvance(QString::number(period)));
  const int swatch = Map.ScaledLength(2 * kMarkerRadius + 2);
  const int width = pad + swatch + pad + textWidth + pad;
  // As many rows as fit the frame's height.
  const int fitting = std::max(0, (Map.Height() - 2 * pad) / rowHeight - 2);
  const int rows = std::min(static_cast<int>(Periods.size()), fitting);
  const int height = pad + rowHeight * (rows + 1) + pad;
  const int left = pad, right = Map.Width() - width - pad, top = pad,
            bottom = Map.Height() - height - pad;
  QRect box;
  std::size_t fewest = 2 * (Markers.size() + 1);
  for (const QPoint corner :
       {QPoint(right, top), QPoint(left, top), QPoint(right, bottom), QPoint(left, bottom)}) {
    const QRect candidate(corner, QSize(width, height));
    const QRectF reach = QRectF(candidate).adjusted(-2 * pad, -2 * pad, 2 * pad, 2 * pad);
    std::size_t covered = static_cast<std::size_t>(std::count_if(
        Markers.begin(), Markers.end(), [&](QPointF p) { return reach.contains(p); }));
    if (candidate.intersects(Taken)) covered += Markers.size() + 1;
    if (covered < fewest) {
      fewest = covered;
      box = candidate;
    }
    if (covered == 0) break;
  }
  Painter.setPen(QPen(QColor(128, 128, 128), scale));
  Painter.setBrush(QColor(0, 0, 0, 190));
  Painter.drawRect(box);
  Painter.setPen(Qt::white);
  int y = box.top() + pad;
  Painter.drawText(QRect(box.left() + pad, y, width - 2 * pad, rowHeight), Qt::AlignCenter, title);
  int row = 0;
  for (int period : Periods) {
    if (row++ >= rows) break;
    y += rowHeight;
    const QPointF centre(box.left() + pad + swatch / 2.0, y + rowHeight / 2.0);
    PaintMarker(Painter, centre, Map.ScaledLength(kMarkerRadius), scale,
                Analysis::EOrbitKind::Elliptic, PeriodColour(period));
    Painter.setPen(Qt::white);
    Painter.drawText(QRect(box.left() + 2 * pad + swatch, y, textWidth, rowHeight),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(period));
  }
}

}  // namespace

QColor PeriodColour(int Period) {
  const int index = (std::max(Period, 1) - 1) % static_cast<int>(kPalette.size());
  return QColor(kPalette[static_cast<std::size_t>(index)]);
}

void PaintOrbits(QImage& Frame, const TPlotMap& Map,
                 const std::vector<Analysis::TPeriodicOrbit>& Orbits, int Selected,
                 const QRect& Taken) {
  if (Orbits.empty() || Frame.isNull()) return;
  QPainter painter(&Frame);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = Map.ScaledLength(kMarkerRadius);
  const double line = Map.PixelRatio();
  std::set<int> periods;
  std::vector<QPointF> markers;
  for (const Analysis::TPeriodicOrbit& orbit : Orbits) {
    periods.insert(orbit.Period);
    const QColor colour = PeriodColour(orbit.Period);
    for (const Analysis::TPoint& point : orbit.Points) {
      const QPointF p = PainterPoint(Map, point.X, point.Y);
      if (!NearFrame(Map, p, 2 * radius)) continue;
      PaintMarker(painter, p, radius, line, orbit.Kind, colour);
      markers.push_back(p);
    }
  }
  // The selected orbit last, ringed, so that no other marker covers it.
  if (Selected >= 0 && Selected < static_cast<int>(Orbits.size())) {
    const Analysis::TPeriodicOrbit& orbit = Orbits[static_cast<std::size_t>(Selected)];
    const double ring = radius + 3 * line;
    for (const Analysis::TPoint& point : orbit.Points) {
      const QPointF p = PainterPoint(Map, point.X, point.Y);
      if (!NearFrame(Map, p, 2 * ring)) continue;
      PaintMarker(painter, p, radius, line, orbit.Kind, PeriodColour(orbit.Period));
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(Qt::black, 3.5 * line));
      painter.drawEllipse(p, ring, ring);
      painter.setPen(QPen(Qt::white, 2 * line));
      painter.drawEllipse(p, ring, ring);
    }
  }
  PaintLegend(painter, Map, periods, markers, Taken);
}

void PaintParabola(QImage& Frame, const TPlotMap& Map) {
  if (Frame.isNull()) return;
  QPainter painter(&Frame);
  painter.setPen(QPen(Qt::white, Map.ScaledLength(1)));
  // One vertex a pixel column (a few beyond both edges); the curve is cut where it leaves the
  // frame by far, so that no coordinate grows out of the painter's range.
  const double limit = 4.0 * std::max(Map.Width(), Map.Height());
  QPolygonF piece;
  auto flush = [&] {
    if (piece.size() > 1) painter.drawPolyline(piece);
    piece.clear();
  };
  for (int column = -2; column <= Map.Width() + 2; ++column) {
    const TKvR x = Map.PixelToWorldX(column);
    const QPointF p = PainterPoint(Map, x, x * x / 2);
    if (std::isfinite(p.y()) && std::fabs(p.y()) < limit)
      piece.append(p);
    else
      flush();
  }
  flush();
}

}  // namespace PeriodicOverlay
