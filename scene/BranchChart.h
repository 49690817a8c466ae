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

// The chart's s of a point of Branch at Angle whose position on the branch's curve is S: S itself
// on the line of symmetry. An orbit followed on the parabola has no point on the line; it is
// placed at the foot on the line of its point nearest the line (the orbit is its own mirror
// image in the line, so the two nearest points share that foot): where its islands or its
// gaps between them meet the chart's s.
double ChartS(const Analysis::TBranch& Branch, double Angle, TKvR S);
// ChartS of each step, and whether it is joined to the step before: not where the nearest point
// of a parabola branch's orbit changes to another one (its foot jumps).
struct TBranchChartS {
  std::vector<double> S;
  std::vector<char> Joined;
};
TBranchChartS BranchChartS(const Analysis::TBranch& Branch);

// The branches over Map (x = α, y = the chart's s, ChartS), coloured by period: elliptic
// stretches solid, hyperbolic ones dashed, those of the parabola thinner; the events marked
// (birth a filled disc, fold a diamond, residue 1 a square, residue 0 a triangle, exit a
// cross). Clipped to Map.Pixels.
void DrawBranches(QPainter& Painter, const std::vector<Analysis::TBranch>& Branches,
                  const TChartMap& Map, double LineWidth = 1.5);

// "Residue against α": axes with ticks over Map (x = α, y = R), the lines R = 0 and R = 1, and
// each branch's R(α) coloured by period (elliptic solid, hyperbolic dashed), clipped to the plot.
// Area is the whole drawing; the plot is Area less room for the tick labels.
void DrawResidues(QPainter& Painter, const std::vector<Analysis::TBranch>& Branches,
                  const QRectF& Area, double AngleFrom, double AngleTo, double ResidueFrom = -1,
                  double ResidueTo = 2);

// The plot rectangle DrawResidues draws R(α) in, within Area, with room under it for the tick
// labels and the axis title in Font.
QRectF ResiduePlotRect(const QRectF& Area, const QFont& Font = QFont());

// "Bounded area against α", under the chart and on its α axis: Area's full width is the α range
// [AngleFrom, AngleTo] (as the chart's frame above it), each of Angles[k] at the area Areas[k]
// (NaN: not known yet; the known ones joined in order), the area axis from 0 to a round value
// above the largest with ticks and labels inside the plot, the titles "area" (top left) and
// "α" (top right), Note after the area's title, and the line α = CurrentAngle.
void DrawAreaCurve(QPainter& Painter, const std::vector<double>& Angles,
                   const std::vector<double>& Areas, const QRectF& Area, double AngleFrom,
                   double AngleTo, double CurrentAngle, const QString& Note = QString());

// The plot rectangle DrawAreaCurve draws the curve in: Area's full width, less a row for the
// titles above and the α tick labels below, in Font.
QRectF AreaPlotRect(const QRectF& Area, const QFont& Font = QFont());
// The top of DrawAreaCurve's area axis for these areas.
double AreaAxisTop(const std::vector<double>& Areas);
