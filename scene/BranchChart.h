// Orbits followed in the angle drawn over the (α, s) plane of the parameter chart, and their
// residues against α: plain QPainter functions from world→pixel maps, so a window, a picture
// file or a test draw them alike. No widgets.
#pragma once

#include <QPainter>
#include <QRectF>
#include <vector>

#include "Continuation.h"

// The world→pixel map of a chart: the world rectangle [XFrom, XTo] × [YFrom, YTo] onto Pixels,
// y growing upwards (YTo at the top).
struct TChartMap {
  double XFrom = 0, XTo = 1, YFrom = 0, YTo = 1;
  QRectF Pixels;
  QPointF ToPixel(double X, double Y) const {
    return {Pixels.left() + (X - XFrom) / (XTo - XFrom) * Pixels.width(),
            Pixels.bottom() - (Y - YFrom) / (YTo - YFrom) * Pixels.height()};
  }
  QPointF ToWorld(QPointF Pixel) const {
    return {XFrom + (Pixel.x() - Pixels.left()) / Pixels.width() * (XTo - XFrom),
            YFrom + (Pixels.bottom() - Pixel.y()) / Pixels.height() * (YTo - YFrom)};
  }
};

// The branches on the line of symmetry (those on the parabola have no place in the (α, s) plane)
// over Map (x = α, y = s), coloured by period: elliptic stretches solid, hyperbolic ones dashed;
// the events marked (birth a filled disc, fold a diamond, residue 1 a square, residue 0 a
// triangle, exit a cross). Clipped to Map.Pixels.
void DrawBranches(QPainter& Painter, const std::vector<Analysis::TBranch>& Branches,
                  const TChartMap& Map, double LineWidth = 1.5);

// "Residue against α": axes with ticks over Map (x = α, y = R), the lines R = 0 and R = 1, and
// each branch's R(α) coloured by period (elliptic solid, hyperbolic dashed), clipped to the plot.
// Area is the whole drawing; the plot is Area less room for the tick labels.
void DrawResidues(QPainter& Painter, const std::vector<Analysis::TBranch>& Branches,
                  const QRectF& Area, double AngleFrom, double AngleTo, double ResidueFrom = -1,
                  double ResidueTo = 2);

// The plot rectangle DrawResidues draws R(α) in, within Area.
QRectF ResiduePlotRect(const QRectF& Area);
