// How the map changes with its angle: an indicator charted over the angle and the line of
// symmetry, and the area of the starts that stay bounded.
//
// The chart is a field over (α, s): column j (of Width) at the angle of its pixel centre,
// α_j = AngleMin + (j + ½)·(AngleMax − AngleMin)/Width, row i (of Height, row 0 the top) at
// s_i = LineMax − (i + ½)·(LineMax − LineMin)/Height, and the pixel holds the indicator of the
// orbit at angle α_j starting at s_i·(cos α_j/2, sin α_j/2), the point at signed distance s_i
// from O along the line of symmetry (PointOnLine, rounded to double). Each column is computed
// by ComputeIndicators at its own angle, so a pixel holds exactly the value the field of that
// angle gives the same start; columns are spread over the threads, and the values do not
// depend on their number.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "Indicators.h"
#include "KvStruct.h"

namespace Analysis {

struct TChartRequest {
  EIndicator Indicator = EIndicator::Rotation;
  int Steps = 1000;
  double AngleMin = 0, AngleMax = 0;  // α across, left to right
  double LineMin = 0, LineMax = 0;    // s up, bottom to top
  int Width = 0, Height = 0;
  int Threads = 0;  // 0: CoreCount()
};

// The angle of column Column (its pixel centre, computed in extended precision).
double ChartAngle(const TChartRequest& Request, int Column);
// The line parameter s of row Row (row 0 the top; its pixel centre in extended precision).
TKvR ChartLine(const TChartRequest& Request, int Row);

struct TChartStart {
  double X = 0, Y = 0;
};
// The start at signed distance S from O along the line of symmetry at angle Alpha.
TChartStart ChartStart(double Alpha, TKvR S);

// Computes Request's chart into Chart (Width × Height values, row by row from the top, NaN
// where the indicator is undefined). Stop (may be null) is asked every 64 steps of every
// orbit; Progress(done, all) counts columns, called from the computing threads. False when Stop
// turned true (the chart then holds what was done, NaN elsewhere).
bool ComputeChart(const TChartRequest& Request, TField& Chart,
                  const std::atomic<bool>* Stop = nullptr,
                  const std::function<void(long Done, long All)>& Progress = {});

// The same chart at a size reduced Factor times (⌈Width/Factor⌉ × ⌈Height/Factor⌉, the same
// ranges), to be shown while the full one is computed: its pixels are those of a chart of that
// size, not samples of the full one.
TChartRequest ReducedChart(const TChartRequest& Request, int Factor);

struct TBoundedArea {
  double Angle = 0;
  long long Count = 0;  // the pixels whose start stays bounded
  double Area = 0;      // Count × the pixel's area
  double Share = 0;     // Count / (Width · Height)
};

// The starts of Request's view (its pixel centres, as the field's) whose orbits at
// Request.Alpha stay within the escape radius for Request.Steps steps: the pixels of the
// escape field (Request.Indicator is not read) that never escape. None when Stop turned true.
std::optional<TBoundedArea> BoundedArea(const TFieldRequest& Request,
                                        const std::atomic<bool>* Stop = nullptr,
                                        const std::function<void(long Done, long All)>& Progress = {});

}  // namespace Analysis
