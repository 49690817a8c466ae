// The picture of a parameter chart: its values on the indicator's colour scale, drawn through
// the plot painter over the rectangle of angles × line parameters, with the axes framed along
// its edges, labelled α (across) and s (up), and the colour bar in its top right corner, as
// the indicator map of a view is drawn.
#pragma once

#include <QImage>

#include "Indicators.h"
#include "ParameterChart.h"

// Chart (Request's values) as a picture of its size (Format_RGB32, opaque); a null image when
// the memory for it cannot be had. Needs a GUI application object (fonts).
QImage DrawChart(const Analysis::TChartRequest& Request, const Analysis::TField& Chart,
                 bool Axes = true);
