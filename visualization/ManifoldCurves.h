// Drawing curves kept in world coordinates (the manifolds of hyperbolic points) over a picture:
// polylines from point to point, broken at NaN points, mapped to pixels by the caller's
// world-to-pixel function so that the window and `quadrelle render` draw them alike at any
// zoom.
#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <functional>
#include <vector>

#include "Manifolds.h"

class QPainter;

// World (x, y) to a pixel position of the picture.
using TWorldToPixel = std::function<QPointF(double X, double Y)>;

// The default colours: unstable branches red, stable ones blue.
inline const QColor UnstableCurveColour{230, 40, 40};
inline const QColor StableCurveColour{60, 120, 255};

// The pieces of Curve to draw over Picture, in pixels: polylines broken at NaN points, without
// the segments whose ends both lie beyond one side of Picture (a margin of Width), and at the
// pixel's resolution: a point less than half a pixel (either way) from the last point kept is
// left out unless a piece ends there, so no kept point lies more than half a pixel from the
// curve drawn and a piece holds about two points per pixel of its length, however many points
// the curve has.
std::vector<QPolygonF> CurvePieces(const std::vector<Analysis::TCurvePoint>& Curve,
                                   const TWorldToPixel& ToPixel, const QRectF& Picture,
                                   double Width = 1.5);

// Draws Curve's pieces (CurvePieces) with a Width-pixel antialiased pen of Colour.
void PaintCurve(QPainter& Painter, const std::vector<Analysis::TCurvePoint>& Curve,
                const TWorldToPixel& ToPixel, const QRectF& Picture, const QColor& Colour,
                double Width = 1.5);

// Every branch of Manifolds in its kind's colour (Unstable, Stable), stable ones first so that
// the unstable curves show on top.
void PaintManifolds(QPainter& Painter, const Analysis::TManifoldResult& Manifolds,
                    const TWorldToPixel& ToPixel, const QRectF& Picture,
                    const QColor& Unstable = UnstableCurveColour,
                    const QColor& Stable = StableCurveColour, double Width = 1.5);
