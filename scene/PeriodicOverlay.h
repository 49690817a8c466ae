// The periodic orbits drawn over a picture: one marker on each point of each orbit, coloured by
// the orbit's period from a fixed palette (elliptic orbits filled, hyperbolic ones hollow,
// parabolic ones a hollow square), each on a light halo inside a dark outline, the selected
// orbit ringed in white, and a legend of the periods in a corner (the top right one unless it
// would cover markers). The window's overlay
// job and `quadrelle render --periodic` draw through these functions, with the picture's own
// world -> pixel map, so that the markers sit on the orbits' points at any zoom.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <vector>

#include "PeriodicOrbits.h"
#include "PlotMap.h"

namespace PeriodicOverlay {

// The marker colour of a period (≥ 1); the palette repeats after its 24 colours.
QColor PeriodColour(int Period);

// Draws Orbits over Frame (Map: the frame's view and size). Selected is an index into Orbits,
// or -1. The legend keeps off Taken (another legend's box) wherever a corner allows. Nothing
// is drawn for an empty list.
void PaintOrbits(QImage& Frame, const TPlotMap& Map,
                 const std::vector<Analysis::TPeriodicOrbit>& Orbits, int Selected = -1,
                 const QRect& Taken = QRect());

// Draws the parabola y = x²/2, the curve the reversor I₀ fixes, in the style of the line of
// symmetry.
void PaintParabola(QImage& Frame, const TPlotMap& Map);

}  // namespace PeriodicOverlay
