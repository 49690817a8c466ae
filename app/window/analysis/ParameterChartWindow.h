// TParameterChartWindow: Analysis → Parameter chart, a window of its own. It charts an indicator
// over the angle α (across) and the signed distance s from O along the line of symmetry (up)
// in the house plot control (wheel zoom, drag to pan, axes), the chart of the plot's view at
// the plot's pixels: a chart four times coarser first, then the full one, on a job runner (the
// latest request wins; a new view or indicator stops the running one). The main window's angle
// is drawn as a vertical line that follows it. A click hands the angle under the pointer to
// OnAngle; a Shift+click hands the angle and the start at that s on the line to OnPickOrbit.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "ColourMaps.h"
#include "JobRunner.h"
#include "ParameterChart.h"

class QComboBox;
class QLabel;
class QSpinBox;
class TVisualizationControl2D;

class TParameterChartWindow : public QWidget {
 public:
  explicit TParameterChartWindow(QWidget* Parent = nullptr);
  ~TParameterChartWindow() override;

  // The main window's angle: the vertical line.
  void SetCurrentAngle(double Alpha);
  double CurrentAngle() const { return FAlpha; }
  // The indicator and its steps (the chart is computed again).
  void SetIndicator(Analysis::EIndicator Indicator, int Steps);
  // Computes the chart of the plot's view again.
  void Recompute();

  // A click at angle Alpha; a Shift+click at Alpha on the start (X, Y) of the line.
  std::function<void(double Alpha)> OnAngle;
  std::function<void(double Alpha, double X, double Y)> OnPickOrbit;

  TVisualizationControl2D* Plot() const { return FPlot; }
  // The request of the chart shown last, and its values (none before the first arrives).
  const Analysis::TChartRequest& Request() const { return FShownRequest; }
  const std::optional<Analysis::TField>& Chart() const { return FChart; }
  // The full chart of the current request is shown (not the coarse one, not computing).
  bool Complete() const { return FComplete; }
  bool Computing() const { return FRunner.Running(); }

 protected:
  // A new size: the chart is computed again at the plot's pixels.
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void Arrived(const Analysis::TChartRequest& Request, Analysis::TField Chart, bool Complete);
  void RefreshAngleLine();
  void Clicked(Qt::KeyboardModifiers Modifiers, int X, int Y);

  TVisualizationControl2D* FPlot = nullptr;
  QComboBox* FIndicatorBox = nullptr;
  QSpinBox* FStepsBox = nullptr;
  QLabel* FState = nullptr;
  TJobRunner FRunner;
  double FAlpha = 0;
  Analysis::TChartRequest FShownRequest;
  std::optional<Analysis::TField> FChart;
  QImage FImage;
  ColourMaps::TColourScale FScale;
  std::array<TKvR, 4> FImageView{};
  bool FComplete = false;
  QPoint FPressed{-1000000, -1000000};
};
