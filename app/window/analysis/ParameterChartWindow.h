// TParameterChartWindow: Analysis → Parameter chart, a window of its own. It charts an indicator
// over the angle α (across) and the signed distance s from O along the line of symmetry (up)
// in the house plot control (wheel zoom, drag to pan, axes), the chart of the plot's view at
// the plot's pixels: charts eight and four times coarser first, then the full one, on a job
// runner (the latest request wins; a new view or indicator stops the running one). The main
// window's angle is drawn as a vertical line that follows it. A click hands the angle under the
// pointer to OnAngle; a Shift+click hands the angle and the start at that s on the line to
// OnPickOrbit.
//
// "Follow periodic orbits..." follows the symmetric periodic orbits of a range of periods over
// the view's angles and line range on a second runner (the latest request wins) and draws
// their branches over the chart in its own coordinates. Under the chart, "Residue against α"
// plots the residues of the selected branches (Ctrl+click near a branch selects it, Ctrl+click
// away from every branch clears the selection), or of all of them when none is selected.
//
// "Bounded area" (Alt+A) shows, between the chart and the residues, the area of the starts of a
// fixed window that stay bounded (BoundedArea, the numbers of `quadrelle area`) against α over
// the chart's α range, on the chart's α axis: one angle per few pixels of width, every fourth
// first, on a third runner (the latest request wins), again whenever the α range or the width
// changes.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QTimer>

#include "ColourMaps.h"
#include "Continuation.h"
#include "JobRunner.h"
#include "ParameterChart.h"

class QCheckBox;
class QComboBox;
class TAreaPlot;
class QLabel;
class QPushButton;
class QSpinBox;
class QSplitter;
class TResiduePlot;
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
  // The board that sees the window's runners (none: null).
  void SetBoard(TJobBoard* Board);
  // Stops the chart and the following under way (what is shown stays).
  void Abort();

  // Asks for the periods (MIN:MAX) and follows the orbits (FollowOrbits).
  void AskFollowOrbits();
  // Follows the symmetric orbits of periods PeriodMin..PeriodMax over the plot's view: its
  // angles, and its s range as the line range. False (with the reason in the state line) when
  // the view cannot be followed over.
  bool FollowOrbits(int PeriodMin, int PeriodMax);
  // "N" or "MIN:MAX", periods from 1 to the search's longest; the error, or empty.
  static QString ParsePeriods(const QString& Text, int& PeriodMin, int& PeriodMax);
  // The branches shown (of the request followed last), the request, and whether one is running.
  const std::vector<Analysis::TBranch>& Branches() const { return FBranches; }
  const Analysis::TContinuationRequest& BranchRequest() const { return FBranchRequest; }
  bool Following() const { return FBranchRunner.Running(); }
  // The selected branches (indices into Branches()). SelectBranchAt adds the branch drawn
  // nearest the frame pixel (X, Y), within a few pixels, to the selection (a selected one leaves
  // it again); with none there, the selection is cleared.
  const std::vector<int>& SelectedBranches() const { return FSelected; }
  void SelectBranchAt(int X, int Y);
  TResiduePlot* ResiduePlot() const { return FResidues; }

  // The bounded area under the chart: shown or not (the toggle's state), its plot, and the field
  // each angle's area is counted on (its Alpha and Indicator are not read). A new field computes
  // the curve again when it is shown.
  void ShowArea(bool Show);
  bool AreaShown() const;
  QCheckBox* AreaToggle() const { return FAreaBox; }
  TAreaPlot* AreaPlot() const { return FArea; }
  void SetAreaField(const Analysis::TFieldRequest& Field);
  const Analysis::TFieldRequest& AreaField() const { return FAreaField; }
  bool ComputingArea() const { return FAreaRunner.Running(); }
  // Every angle of the curve shown is known, for the chart's α range and width.
  bool AreaComplete() const { return FAreaComplete; }
  QLabel* BranchState() const { return FBranchState; }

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
  // The plot's own new size (the splitter's): the same.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // A chart computed, with its colour scale and picture.
  void Arrived(const Analysis::TChartRequest& Request, Analysis::TField Chart,
               const ColourMaps::TColourScale& Scale, QImage Image, bool Complete);
  void RefreshAngleLine();
  void Clicked(Qt::KeyboardModifiers Modifiers, int X, int Y);
  void BranchesArrived(const Analysis::TContinuationRequest& Request,
                       std::vector<Analysis::TBranch> Branches);
  void RefreshResidues();
  // Computes the area's curve for the plot's α range and width (unless it is shown or under way).
  void RecomputeArea();
  QString AreaNote() const;

  TVisualizationControl2D* FPlot = nullptr;
  QComboBox* FIndicatorBox = nullptr;
  QSpinBox* FStepsBox = nullptr;
  QLabel* FState = nullptr;
  QPushButton* FFollowButton = nullptr;
  QLabel* FBranchState = nullptr;
  QSplitter* FSplitter = nullptr;
  TResiduePlot* FResidues = nullptr;
  QTimer FRecomputeLater;
  TJobRunner FRunner;
  TJobRunner FBranchRunner;
  Analysis::TContinuationRequest FBranchRequest;
  std::vector<Analysis::TBranch> FBranches;
  std::vector<int> FSelected;
  QString FPeriodsText = QStringLiteral("1:12");
  double FAlpha = 0;
  Analysis::TChartRequest FShownRequest;
  Analysis::TChartRequest FStartedRequest;  // the request computed last (or under way)
  std::optional<Analysis::TField> FChart;
  QImage FImage;
  ColourMaps::TColourScale FScale;
  std::array<TKvR, 4> FImageView{};
  bool FComplete = false;
  QPoint FPressed{-1000000, -1000000};
  QCheckBox* FAreaBox = nullptr;
  TAreaPlot* FArea = nullptr;
  TJobRunner FAreaRunner;
  Analysis::TFieldRequest FAreaField;
  struct TAreaKey {
    double From = 0, To = 0;
    int Count = 0;
    Analysis::TFieldRequest Field;
  };
  std::optional<TAreaKey> FAreaStarted;  // the curve computed last (or under way)
  bool FAreaComplete = false;
};
