// The chart and area sub-commands: an indicator charted over the angle and the line of
// symmetry (written as its picture or its values), and the area of the starts of a view that
// stay bounded, at a list of angles (printed as CSV).
#pragma once

#include "ParameterChart.h"
#include "ProgramOptions.h"

// The chart's request of the options: the indicator (default rotation), --angle FROM:TO,
// --line S0:S1, --size (default 1000x500), --steps (default 1000), --threads.
Analysis::TChartRequest ChartRequestOf(const TProgramOptions& Options);

// Computes and writes the chart (needs a GUI application object for a picture). The exit
// status: 0 when written, 1 when the file cannot be written, StoppedStatus (nothing written)
// when stopped by SIGINT or SIGTERM.
int RunChart(const TProgramOptions& Options);

// Prints `angle,area,share` and a row per angle as each is computed (17 significant digits).
// The exit status: 0, or StoppedStatus when stopped by SIGINT or SIGTERM (the rows printed
// stay). Needs no application object.
int RunArea(const TProgramOptions& Options);
