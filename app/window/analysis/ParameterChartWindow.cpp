/*
 * Draws an indicator over angle and line position, and optionally follows periodic orbits and
 * measures a bounded area over the same view. Each of the three computations has its own job
 * runner: its job works on a request captured by value and posts results back, and the posted code
 * stores them and repaints. Moves, resizes and control changes all lead to Recompute, which starts
 * a new chart only when the request differs from the one shown or under way, and lets the area
 * curve decide the same for itself. Painting reads only the stored results, so an old picture
 * stays visible until its replacement arrives.
 */
#include "ParameterChartWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "AreaPlot.h"
#include "BranchChart.h"
#include "DrawJobs.h"
#include "ErrorBox.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "PlotMap.h"
#include "ResiduePlot.h"
#include "SceneLayers.h"
#include "SceneLimits.h"
#include "VisualizationControl2D.h"

namespace {

// These names are keys as well as labels: the paint callback and RefreshAngleLine find their jobs
// by comparing them, so a job must be added under the same constant.
const QString kAngleLineJob = QStringLiteral("Current angle");
const QString kLegendJob = QStringLiteral("Colour bar");
const QString kBranchesJob = QStringLiteral("Periodic orbits");
// The coarse charts shown first, this many times fewer pixels each way: the first within a
// tenth of a second, the second a fair picture (together some 8% of the full chart's work).
constexpr int kCoarseFactors[] = {8, 4};
// A press and release within this many pixels is a click, not a drag.
constexpr int kClickSlack = 3;
// A Ctrl+click selects a branch drawn within this many logical pixels.
constexpr double kSelectSlack = 6;
// Branch steps at most this fraction of the view's smaller side (in α or s), so that the
// polyline between them stays within a pixel or so of the curve at the plot's sizes.
constexpr double kStepsPerView = 100;
// The bounded area: one angle per this many logical pixels of width, every this many-th first.
constexpr int kAreaPixelsPerAngle = 4;
constexpr int kAreaCoarse = 4;

// The world→pixel map of Map's frame, for the branches (the view's edges at their pixel
// positions, as the chart's own pixels lie).
TChartMap BranchMap(const TPlotMap& Map) {
  const double left = double(Map.PixelPositionX(Map.XMin));
  const double right = double(Map.PixelPositionX(Map.XMax));
  // Pixel rows grow downwards, so the largest world Y gives the top edge and the rectangle's
  // height comes out positive.
  const double top = double(Map.PixelPositionY(Map.YMax));
  const double bottom = double(Map.PixelPositionY(Map.YMin));
  return {double(Map.XMin), double(Map.XMax), double(Map.YMin), double(Map.YMax),
          QRectF(left, top, right - left, bottom - top)};
}

// Distance from P to the segment AB.
double SegmentDistance(QPointF P, QPointF A, QPointF B) {
  const QPointF d = B - A;
  const double length2 = QPointF::dotProduct(d, d);
  // The projection is clamped to the segment, so a point beyond an end is measured to that end.
  // When A and B coincide the division is skipped and the distance is the one to A.
  const double t =
      length2 > 0 ? std::clamp(QPointF::dotProduct(P - A, d) / length2, 0.0, 1.0) : 0.0;
  const QPointF q = A + t * d - P;
  return std::sqrt(QPointF::dotProduct(q, q));
}

// Everything but the name and kind stays value-initialised. That is enough for the axes and for
// the two layers the paint callback draws itself; jobs that need a usable style start from
// DefaultDrawJob2D instead.
TDrawJob2D BareJob(const QString& Name, TDrawItemKind Kind) {
  TDrawJob2D job{};
  job.Name = Name;
  job.Kind = Kind;
  return job;
}

}  // namespace

TParameterChartWindow::TParameterChartWindow(QWidget* Parent)
    : QWidget(Parent, Qt::Window),
      FRunner(nullptr, this),
      FBranchRunner(nullptr, this),
      FAreaRunner(nullptr, this) {
  // The area in the program's default window, [−1.5, 1.5]² (the chart's usual s range; from
  // α ≈ 2.9 on the whole window stays bounded): 200 × 200 starts, within about 0.2% of the
  // count at 400 × 400, for 500 steps, some 10 to 50 ms an angle on two cores.
  FAreaField.Width = FAreaField.Height = 200;
  FAreaField.Steps = 500;
  FAreaField.XMin = MainPicture::DefaultView[0];
  FAreaField.XMax = MainPicture::DefaultView[1];
  FAreaField.YMin = MainPicture::DefaultView[2];
  FAreaField.YMax = MainPicture::DefaultView[3];
  setWindowTitle(QStringLiteral("Parameter chart"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  FIndicatorBox = new QComboBox(this);
  // Each entry carries its enum value as item data, and the code reads and finds entries by that
  // data, never by position, so the order here can change freely.
  for (Analysis::EIndicator i : {Analysis::EIndicator::Rotation, Analysis::EIndicator::Fli,
                                 Analysis::EIndicator::Megno, Analysis::EIndicator::Digits,
                                 Analysis::EIndicator::Escape})
    FIndicatorBox->addItem(QString::fromLatin1(Analysis::IndicatorTitle(i)), int(i));
  FStepsBox = new QSpinBox(this);
  FStepsBox->setRange(1, SceneLimits::MaxIndicatorSteps);
  FStepsBox->setValue(1000);
  FStepsBox->setSuffix(QStringLiteral(" steps"));
  FState = new QLabel(this);
  FFollowButton = new QPushButton(QStringLiteral("Follow periodic orbits..."), this);
  FFollowButton->setObjectName(QStringLiteral("FollowOrbits"));
  FBranchState = new QLabel(this);
  FAreaBox = new QCheckBox(QStringLiteral("Bounded &area"), this);
  FAreaBox->setObjectName(QStringLiteral("BoundedArea"));
  FAreaBox->setToolTip(QStringLiteral("The area of the starts that stay bounded, against α "
                                      "under the chart"));
  // A long line is cut rather than widening the window, and a new text never changes the
  // plot's size (which would compute the chart again).
  for (QLabel* label : {FState, FBranchState})
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  bar->addWidget(FIndicatorBox);
  bar->addWidget(FStepsBox);
  bar->addWidget(FState, 1);
  bar->addWidget(FAreaBox);
  bar->addWidget(FFollowButton);
  layout->addLayout(bar);
  FSplitter = new QSplitter(Qt::Vertical, this);
  FPlot = new TVisualizationControl2D(FSplitter);
  FPlot->setMinimumSize(200, 120);
  FArea = new TAreaPlot(FSplitter);
  FArea->hide();  // until asked for
  FResidues = new TResiduePlot(FSplitter);
  FResidues->hide();  // until orbits are followed
  FSplitter->addWidget(FPlot);
  FSplitter->addWidget(FArea);
  FSplitter->addWidget(FResidues);
  // The indices follow the addWidget order above: of extra height the chart takes three parts, and
  // the area and residue plots one part each when shown.
  FSplitter->setStretchFactor(0, 3);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setStretchFactor(2, 1);
  FSplitter->setChildrenCollapsible(false);
  layout->addWidget(FSplitter, 1);
  layout->addWidget(FBranchState);
  resize(800, 480);
  // The chart follows the plot's size, which the splitter changes as well as the window.
  FRecomputeLater.setSingleShot(true);
  // With a zero interval the timer fires once the pending events are handled. Several resizes in a
  // row restart it and end in a single Recompute, at the final size.
  FRecomputeLater.setInterval(0);
  connect(&FRecomputeLater, &QTimer::timeout, this, [this] { Recompute(); });
  FPlot->installEventFilter(this);

  TVisualizationControl2D& plot = *FPlot;
  plot.SetView(0.05L, std::numbers::pi_v<TKvR>, -1.2L, 1.2L);
  plot.XAxis = DefaultAxisStyle2D();
  plot.YAxis = DefaultAxisStyle2D();
  plot.FramedAxes = true;
  plot.DrawJobs = {BareJob(MainPicture::AxesJob, diAxes), BareJob(kBranchesJob, diNone),
                   BareJob(kLegendJob, diNone)};
  TDrawJob2D alpha = DefaultDrawJob2D();
  alpha.Name = kAngleLineJob;
  alpha.Kind = diLine;
  alpha.Style.Color = 0xFFFFFF;
  plot.DrawJobs.push_back(alpha);
  TDrawJob2D s = DefaultDrawJob2D();
  s.Name = QStringLiteral("s");
  s.Kind = diText;
  s.Style.Filled = false;
  s.Style.FontSize = 14;
  s.Style.FontStyle = fsItalic;
  s.PixelPos = QPoint(6, 4);
  s.UsePixelPos = true;
  plot.DrawJobs.push_back(s);
  // The copy keeps the text kind, font and pixel placement of the "s" label. Recompute finds this
  // job by its kind and name, so a change of the name has to be made there too.
  TDrawJob2D alphaLabel = s;
  alphaLabel.Name = QStringLiteral("α");
  alphaLabel.Style.Anchor = {1, 2};  // bottom centre, placed for the plot's size in Recompute
  plot.DrawJobs.push_back(alphaLabel);
  // Returning true tells the control that the job is painted here; false leaves it to the
  // control's own drawing, as for the axes, the angle line and the labels.
  plot.OnPaintJob = [this](const QString& name, QImage& frame, const TPlotMap& map) {
    if (name == MainPicture::AxesJob) {
      // The picture is placed by the view it was computed for, not by the current one, so during a
      // pan or zoom the old chart stays at its own coordinates.
      if (!FImage.isNull()) PaintFieldLayer(frame, map, FImage, FImageView);
      return false;  // the axes over the chart
    }
    if (name == kBranchesJob) {
      if (FBranches.empty()) return true;
      QPainter painter(&frame);
      const TChartMap chart = BranchMap(map);
      DrawBranches(painter, FBranches, chart, 1.5 * map.PixelRatio());
      if (!FSelected.empty()) {
        // The selected branches are drawn a second time, wider, over the full set. Indexing
        // FBranches is valid because the selection is emptied whenever the branches are replaced.
        std::vector<Analysis::TBranch> selected;
        for (int index : FSelected) selected.push_back(FBranches[std::size_t(index)]);
        DrawBranches(painter, selected, chart, 3.5 * map.PixelRatio());
      }
      return true;
    }
    if (name == kLegendJob) {
      if (!FImage.isNull()) PaintLegend(frame, FScale);
      return true;
    }
    return false;
  };
  plot.OnEndMove = [this](QObject*) { Recompute(); };
  plot.OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                            int y) {
    // A press of another button stores a far-off point, so a left release that follows it cannot
    // pass for a click.
    FPressed = button == Qt::LeftButton ? QPoint(x, y) : QPoint(-1000000, -1000000);
  };
  plot.OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                          int x, int y) {
    if (button != Qt::LeftButton) return;
    // The slack is a Manhattan distance: a shift of (2, 1) sums to 3 and is still a click, while
    // (2, 2) sums to 4 and is a drag.
    if ((QPoint(x, y) - FPressed).manhattanLength() <= kClickSlack) Clicked(modifiers, x, y);
  };

  FRunner.ErrorSubject = QStringLiteral("the parameter chart");
  FRunner.OnProgress = [this](long done, long all) {
    FState->setText(QStringLiteral("computing… %1 of %2 columns").arg(done).arg(all));
  };
  // The spin box also reports editingFinished when it merely loses focus. That is harmless, as
  // Recompute ignores a request equal to the one shown or running.
  auto changed = [this] {
    SetIndicator(Analysis::EIndicator(FIndicatorBox->currentData().toInt()), FStepsBox->value());
  };
  connect(FIndicatorBox, &QComboBox::currentIndexChanged, this, changed);
  connect(FStepsBox, &QSpinBox::editingFinished, this, changed);
  // Stopped from outside (the main window's Abort): the chart is left as it is.
  FRunner.OnStopped = [this] {
    FState->setText(QStringLiteral("stopped; move the view to compute the chart again"));
  };

  FBranchRunner.ErrorSubject = QStringLiteral("following periodic orbits");
  FBranchRunner.OnProgress = [this](long done, long all) {
    FBranchState->setText(
        QStringLiteral("following periodic orbits… %1 of %2 seed angles").arg(done).arg(all));
  };
  FBranchRunner.OnError = [this](const QString& error) {
    FBranchState->setText(error);
  };
  FBranchRunner.OnStopped = [this] {
    FBranchState->setText(QStringLiteral("following periodic orbits stopped"));
  };
  connect(FFollowButton, &QPushButton::clicked, this, [this] { AskFollowOrbits(); });

  FAreaRunner.ErrorSubject = QStringLiteral("the bounded area");
  FAreaRunner.OnProgress = [this](long done, long all) {
    FArea->SetNote(AreaNote() + QStringLiteral(" — computing… %1 of %2 angles").arg(done).arg(all));
  };
  FAreaRunner.OnError = [this](const QString& error) { FArea->SetNote(error); };
  FAreaRunner.OnStopped = [this] {
    FArea->SetNote(AreaNote() + QStringLiteral(" — stopped"));
  };
  connect(FAreaBox, &QCheckBox::toggled, this, [this](bool on) { ShowArea(on); });
  RefreshAngleLine();
}

TParameterChartWindow::~TParameterChartWindow() {
  // The stop callbacks write to labels and the area plot, so they are detached before the runners
  // are stopped; a teardown is not to be reported as an abort.
  FRunner.OnStopped = nullptr;
  FBranchRunner.OnStopped = nullptr;
  FAreaRunner.OnStopped = nullptr;
  FRunner.Stop();
  FBranchRunner.Stop();
  FAreaRunner.Stop();
  FPlot->removeEventFilter(this);
  // The plot is a child widget, deleted by the QWidget base after this class's own members are
  // gone. Its paint callback reads FImage and FBranches, so it must not outlive them.
  FPlot->OnPaintJob = nullptr;
}

void TParameterChartWindow::SetBoard(TJobBoard* Board) {
  FRunner.SetBoard(Board);
  FBranchRunner.SetBoard(Board);
  FAreaRunner.SetBoard(Board);
}

// The stop callbacks stay attached here, unlike in the destructor, so the state texts can say that
// the work was stopped.
void TParameterChartWindow::Abort() {
  FRunner.Stop();
  FBranchRunner.Stop();
  FAreaRunner.Stop();
}

void TParameterChartWindow::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // Once the plot has taken its new size.
  FRecomputeLater.start();
}

bool TParameterChartWindow::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FPlot && Event->type() == QEvent::Resize) FRecomputeLater.start();
  // The resize is only observed: the base class's answer lets the event go on to the plot, which
  // still has to handle it.
  return QWidget::eventFilter(Watched, Event);
}

// Only the line moves, in the chart and in the area plot. The chart covers all angles of the view,
// so nothing is computed again.
void TParameterChartWindow::SetCurrentAngle(double Alpha) {
  FAlpha = Alpha;
  RefreshAngleLine();
  FArea->SetCurrentAngle(Alpha);
  FPlot->Redraw();
  FPlot->Present();
}

void TParameterChartWindow::SetIndicator(Analysis::EIndicator Indicator, int Steps) {
  const int index = FIndicatorBox->findData(int(Indicator));
  if (index >= 0 && index != FIndicatorBox->currentIndex()) {
    // Without the blocker the index change would run the combo box's handler at once and start a
    // chart of the new indicator with the old step count.
    const QSignalBlocker blocker(FIndicatorBox);
    FIndicatorBox->setCurrentIndex(index);
  }
  // The box clamps the value to its range, and Recompute reads the box, so an out-of-range Steps
  // is never requested. Setting the value in code does not emit editingFinished, so no blocker is
  // needed.
  FStepsBox->setValue(Steps);
  Recompute();
}

void TParameterChartWindow::RefreshAngleLine() {
  for (TDrawJob2D& job : FPlot->DrawJobs)
    if (job.Name == kAngleLineJob) {
      // Far beyond any view of interest up and down.
      job.P1 = RealVector2(FAlpha, -1e6L);
      job.P2 = RealVector2(FAlpha, 1e6L);
    }
}

void TParameterChartWindow::Recompute() {
  TVisualizationControl2D& plot = *FPlot;
  if (!plot.IsViewValid() || plot.FrameWidth() < 1 || plot.FrameHeight() < 1) return;
  // The label is anchored at its bottom centre, so its position depends on the frame's size and is
  // set anew here, 4 pixels above the lower edge.
  for (TDrawJob2D& job : plot.DrawJobs)
    if (job.Kind == diText && job.Name == QStringLiteral("α"))
      job.PixelPos = QPoint(plot.FrameWidth() / 2, plot.FrameHeight() - 4);
  Analysis::TChartRequest request;
  request.Indicator = Analysis::EIndicator(FIndicatorBox->currentData().toInt());
  request.Steps = FStepsBox->value();
  request.AngleMin = double(plot.XMin);
  request.AngleMax = double(plot.XMax);
  request.LineMin = double(plot.YMin);
  request.LineMax = double(plot.YMax);
  request.Width = plot.FrameWidth();
  request.Height = plot.FrameHeight();
  // This comes before the early return below because the curve has its own test for change: it may
  // need computing when the chart does not.
  RecomputeArea();
  // A click ends a "move" that did not move: the chart shown or under way stays.
  const auto same = [&](const Analysis::TChartRequest& other) {
    return other.Indicator == request.Indicator && other.Steps == request.Steps &&
           other.AngleMin == request.AngleMin && other.AngleMax == request.AngleMax &&
           other.LineMin == request.LineMin && other.LineMax == request.LineMax &&
           other.Width == request.Width && other.Height == request.Height;
  };
  // After a stop the runner is idle and FComplete is false, so the same request starts again.
  // Exact comparison of the doubles is right here, since an unmoved view yields identical values.
  if (same(FStartedRequest) && (FRunner.Running() || (FComplete && same(FShownRequest)))) return;
  FStartedRequest = request;
  FComplete = false;
  FState->setText(QStringLiteral("computing…"));
  FRunner.Start([this, request](const TJobRunner::TContext& context) {
    // The passes run from coarse to full in one job. The first two have 1/64 and 1/16 of the
    // pixels, about 7.8% together, and each posts a picture that the next one replaces.
    for (int factor : {kCoarseFactors[0], kCoarseFactors[1], 1}) {
      const Analysis::TChartRequest part =
          factor == 1 ? request : Analysis::ReducedChart(request, factor);
      // A stopped computation returns without posting, so a partly filled chart never reaches the
      // window. Progress is reported for the full pass alone; the coarse ones would make the
      // column count jump back.
      Analysis::TField chart;
      if (!Analysis::ComputeChart(part, chart, &context.Stop, [&](long done, long all) {
            if (factor == 1) context.Progress(done, all);
          }))
        return;
      // Coloured here, off the window's thread.
      ColourMaps::TColourScale scale = FieldScale(part.Indicator, part.Steps, chart);
      QImage image = FieldImage(chart, scale);
      // The lambda is mutable so that the chart and picture are really moved out of it; from const
      // captures std::move would copy them. It carries part, not request, so the request stored
      // describes the chart actually shown.
      context.Post([this, part, chart = std::move(chart), scale, image = std::move(image),
                    complete = factor == 1]() mutable {
        Arrived(part, std::move(chart), scale, std::move(image), complete);
      });
    }
  });
}

void TParameterChartWindow::Arrived(const Analysis::TChartRequest& Request, Analysis::TField Chart,
                                    const ColourMaps::TColourScale& Scale, QImage Image,
                                    bool Complete) {
  // Scale, picture and view are replaced together before the repaint, because the paint callback
  // combines them: a new picture with an old view would be drawn in the wrong place.
  FScale = Scale;
  FImage = std::move(Image);
  FImageView = {Request.AngleMin, Request.AngleMax, Request.LineMin, Request.LineMax};
  FShownRequest = Request;
  FChart = std::move(Chart);
  FComplete = Complete;
  FState->setText(Complete ? QString::fromLatin1(Analysis::IndicatorTitle(Request.Indicator)) +
                                 QStringLiteral(" over α (across) and s (up); click: the angle, "
                                                "Shift+click: the orbit from s")
                           : QStringLiteral("computing…"));
  FPlot->Redraw();
  FPlot->Present();
}

void TParameterChartWindow::Clicked(Qt::KeyboardModifiers Modifiers, int X, int Y) {
  const TKvRArray p = FPlot->PixelToWorld(QPoint(X, Y));
  const double alpha = double(p[0]);
  const TKvR s = -p[1];
  // Ctrl is tested first, so Ctrl+Shift+click selects a branch and does not pick an orbit.
  if (Modifiers & Qt::ControlModifier) {
    SelectBranchAt(X, Y);
  } else if (Modifiers & Qt::ShiftModifier) {
    const Analysis::TChartStart start = Analysis::ChartStart(alpha, s);
    if (OnPickOrbit) OnPickOrbit(alpha, start.X, start.Y);
  } else if (OnAngle) {
    OnAngle(alpha);
  }
}

QString TParameterChartWindow::ParsePeriods(const QString& Text, int& PeriodMin, int& PeriodMax) {
  const QStringList parts = Text.trimmed().split(QLatin1Char(':'));
  int low = 0, high = 0;
  // A single number sets both ends through the comma expression: "5" gives 5 to 5, "3:7" gives 3
  // to 7, and "1:2:3" has three parts and fails. The output parameters are written only after
  // every check has passed.
  const bool ok = (parts.size() == 1 && TMultiInputBox::TextToInt32(parts[0].trimmed(), low) &&
                   (high = low, true)) ||
                  (parts.size() == 2 && TMultiInputBox::TextToInt32(parts[0].trimmed(), low) &&
                   TMultiInputBox::TextToInt32(parts[1].trimmed(), high));
  if (!ok || low < 1 || high < 1 || low > SceneLimits::MaxSearchPeriod ||
      high > SceneLimits::MaxSearchPeriod)
    return QStringLiteral("The periods must be N or MIN:MAX, whole numbers from 1 to %1.")
        .arg(SceneLimits::MaxSearchPeriod);
  if (low > high) return QStringLiteral("The first period must not be greater than the last.");
  PeriodMin = low;
  PeriodMax = high;
  return QString();
}

void TParameterChartWindow::AskFollowOrbits() {
  // The dialog edits this copy, so after an error it opens again with the text just typed.
  // Cancelling leaves FPeriodsText as it was; only periods that parse are remembered for the next
  // time.
  QString text = FPeriodsText;
  for (;;) {
    if (!TMultiInputBox::InputText(this, QGuiApplication::applicationDisplayName(),
                                   QStringLiteral("Follow the symmetric periodic orbits of the "
                                                  "periods (N or MIN:MAX) over the chart:"),
                                   text))
      return;
    int low = 0, high = 0;
    const QString error = ParsePeriods(text, low, high);
    if (error.isEmpty()) {
      FPeriodsText = text.trimmed();
      // The result can be ignored, since a refused view leaves its reason in the state line.
      FollowOrbits(low, high);
      return;
    }
    ShowErrorBox(this, error);
  }
}

bool TParameterChartWindow::FollowOrbits(int PeriodMin, int PeriodMax) {
  const TVisualizationControl2D& plot = *FPlot;
  if (!plot.IsViewValid()) return false;
  const double angleFrom = double(plot.XMin), angleTo = double(plot.XMax);
  const double lineFrom = double(plot.YMin), lineTo = double(plot.YMax);
  // The negated comparison also refuses a NaN span, which a plain "greater than" would let
  // through.
  if (!(angleTo - angleFrom <= SceneLimits::MaxContinuationSpan) ||
      std::fabs(angleFrom) > SceneLimits::MaxAngle || std::fabs(angleTo) > SceneLimits::MaxAngle) {
    FBranchState->setText(QStringLiteral("Orbits are followed over at most one turn of α: "
                                         "zoom in to follow them."));
    return false;
  }
  if (std::max(std::fabs(lineFrom), std::fabs(lineTo)) > SceneLimits::MaxStart) {
    FBranchState->setText(QStringLiteral("The view's s range reaches beyond %1: zoom in to "
                                         "follow orbits.")
                              .arg(SceneLimits::MaxStart));
    return false;
  }
  Analysis::TContinuationRequest request;
  request.PeriodMin = PeriodMin;
  request.PeriodMax = PeriodMax;
  request.AngleFrom = angleFrom;
  request.AngleTo = angleTo;
  request.Line = std::make_pair(TKvR(lineFrom), TKvR(lineTo));
  // A window holding the line's range at every angle (its points lie within |s| of O).
  const TKvR reach = std::max(std::fabs(TKvR(lineFrom)), std::fabs(TKvR(lineTo))) * 1.001L;
  // The window is square and centred on zero, with a margin of 0.1% so that the ends of the line
  // range lie inside it. A view of s from −1.2 to 1.2 gives ±1.2012, and so does one from 0.5 to
  // 1.2.
  request.XMin = request.YMin = -reach;
  request.XMax = request.YMax = reach;
  // The request's own default remains an upper limit. In the initial view the angles span about
  // 3.09 and s spans 2.4, so the smaller side allows steps of at most 0.024.
  request.MaxStep =
      std::min(request.MaxStep, std::min(angleTo - angleFrom, lineTo - lineFrom) / kStepsPerView);
  FBranchState->setText(QStringLiteral("following periodic orbits…"));
  FBranchRunner.Start([this, request](const TJobRunner::TContext& context) {
    Analysis::TContinuationResult result = Analysis::ContinueOrbits(
        request, &context.Stop, [&](int done, int all) { context.Progress(done, all); });
    // A cancelled run drops what it found, and the branches shown before stay with the request
    // they belong to.
    if (result.Cancelled) return;
    context.Post([this, request, branches = std::move(result.Branches)]() mutable {
      BranchesArrived(request, std::move(branches));
    });
  });
  return true;
}

void TParameterChartWindow::BranchesArrived(const Analysis::TContinuationRequest& Request,
                                            std::vector<Analysis::TBranch> Branches) {
  FBranchRequest = Request;
  FBranches = std::move(Branches);
  // The selection holds indices into the old branches, which would point to unrelated ones, or
  // past the end, in the new list.
  FSelected.clear();
  FBranchState->setText(
      QStringLiteral("%1 branches of periods %2 to %3 over α %4 to %5; solid elliptic, dashed "
                     "hyperbolic, thin: on the parabola (at the s of the orbit's point nearest "
                     "the line); Ctrl+click selects a branch for the residues")
          .arg(FBranches.size())
          .arg(Request.PeriodMin)
          .arg(Request.PeriodMax)
          .arg(Request.AngleFrom, 0, 'g', 4)
          .arg(Request.AngleTo, 0, 'g', 4));
  // The first time, this takes height from the chart in the splitter; the plot's resize event then
  // starts a new chart for its smaller size.
  FResidues->show();
  RefreshResidues();
  FPlot->Redraw();
  FPlot->Present();
}

void TParameterChartWindow::RefreshResidues() {
  std::vector<Analysis::TBranch> shown;
  if (FSelected.empty()) {
    shown = FBranches;
  } else {
    for (int index : FSelected) shown.push_back(FBranches[std::size_t(index)]);
  }
  FResidues->SetBranches(std::move(shown), FBranchRequest.AngleFrom, FBranchRequest.AngleTo);
}

// The search runs over the drawn segments in frame pixels, so the tolerance is the same on screen
// at any zoom. A branch with a single step has no segment and cannot be hit.
void TParameterChartWindow::SelectBranchAt(int X, int Y) {
  const TVisualizationControl2D& plot = *FPlot;
  if (!plot.IsViewValid() || plot.FrameWidth() < 1 || plot.FrameHeight() < 1) return;
  const TChartMap map{double(plot.XMin), double(plot.XMax), double(plot.YMin), double(plot.YMax),
                      QRectF(0, 0, plot.FrameWidth(), plot.FrameHeight())};
  const QPointF at(X + 0.5, Y + 0.5);
  int nearest = -1;
  // The limit doubles as the best distance so far: 6 logical pixels are 12 frame pixels at a ratio
  // of 2, and each nearer segment lowers it.
  double best = kSelectSlack * plot.PixelRatio();
  for (std::size_t b = 0; b < FBranches.size(); ++b) {
    const Analysis::TBranch& branch = FBranches[b];
    const TBranchChartS s = BranchChartS(branch);
    for (std::size_t k = 0; k + 1 < branch.Steps.size(); ++k) {
      // Steps that are not joined have no line between them, so a click in such a gap does not
      // select the branch.
      if (!s.Joined[k + 1]) continue;
      const double d =
          SegmentDistance(at, map.ToPixel(branch.Steps[k].Angle, s.S[k]),
                          map.ToPixel(branch.Steps[k + 1].Angle, s.S[k + 1]));
      if (d < best) {
        best = d;
        nearest = int(b);
      }
    }
  }
  if (nearest < 0) {
    FSelected.clear();
  } else {
    const auto found = std::find(FSelected.begin(), FSelected.end(), nearest);
    // Ctrl+click on a selected branch takes it out of the selection again.
    if (found != FSelected.end())
      FSelected.erase(found);
    else
      FSelected.push_back(nearest);
  }
  RefreshResidues();
  FPlot->Redraw();
  FPlot->Present();
}

bool TParameterChartWindow::AreaShown() const { return FAreaBox->isChecked(); }

void TParameterChartWindow::ShowArea(bool Show) {
  // The check box is the only record of whether the area is shown. When it differs, setting it
  // emits toggled, and the nested call, finding it equal to Show, does the work.
  if (FAreaBox->isChecked() != Show) {
    FAreaBox->setChecked(Show);  // comes back here through toggled
    return;
  }
  FArea->setVisible(Show);
  if (Show) {
    RecomputeArea();
  } else {
    FAreaRunner.Stop();
    // Forgetting the started key makes the next show compute the curve again, even for an
    // unchanged view.
    FAreaStarted.reset();
    FAreaComplete = false;
  }
}

void TParameterChartWindow::SetAreaField(const Analysis::TFieldRequest& Field) {
  FAreaField = Field;
  // While the area is hidden this returns at once; the field is kept and used when the area is
  // next shown.
  RecomputeArea();
}

QString TParameterChartWindow::AreaNote() const {
  const Analysis::TFieldRequest& f = FAreaField;
  return QStringLiteral("of %1×%2 starts in [%3, %4]×[%5, %6] bounded for %7 steps")
      .arg(f.Width)
      .arg(f.Height)
      .arg(double(f.XMin), 0, 'g', 4)
      .arg(double(f.XMax), 0, 'g', 4)
      .arg(double(f.YMin), 0, 'g', 4)
      .arg(double(f.YMax), 0, 'g', 4)
      .arg(f.Steps);
}

void TParameterChartWindow::RecomputeArea() {
  const TVisualizationControl2D& plot = *FPlot;
  if (!AreaShown() || !plot.IsViewValid() || plot.width() < 1) return;
  TAreaKey key;
  key.From = double(plot.XMin);
  key.To = double(plot.XMax);
  // The division rounds up, and uses the widget's logical width rather than frame pixels: 800
  // pixels give 200 angles and 801 give 201. At least two angles are asked for, however narrow the
  // plot.
  key.Count = std::max(2, (plot.width() + kAreaPixelsPerAngle - 1) / kAreaPixelsPerAngle);
  key.Field = FAreaField;
  const auto same = [&](const TAreaKey& other) {
    // Alpha is left out of the comparison because the job overwrites it for each angle.
    const Analysis::TFieldRequest &a = key.Field, &b = other.Field;
    return other.From == key.From && other.To == key.To && other.Count == key.Count &&
           a.Steps == b.Steps && a.Width == b.Width && a.Height == b.Height && a.XMin == b.XMin &&
           a.XMax == b.XMax && a.YMin == b.YMin && a.YMax == b.YMax;
  };
  if (FAreaStarted && same(*FAreaStarted) && (FAreaRunner.Running() || FAreaComplete)) return;
  FAreaStarted = key;
  FAreaComplete = false;
  std::vector<double> angles(std::size_t(key.Count));
  // Each angle is the middle of its cell, not an edge: a range from 0 to 4 with four angles gives
  // 0.5, 1.5, 2.5 and 3.5.
  for (int k = 0; k < key.Count; ++k)
    angles[std::size_t(k)] = double(TKvR(key.From) + (TKvR(k) + 0.5L) *
                                                         (TKvR(key.To) - TKvR(key.From)) / key.Count);
  // The curve of another range is not shown on this one's axis.
  if (FArea->AngleFrom() != key.From || FArea->AngleTo() != key.To)
    FArea->SetCurve({}, {}, key.From, key.To);
  FArea->SetNote(AreaNote() + QStringLiteral(" — computing…"));
  FAreaRunner.Start([this, key, angles](const TJobRunner::TContext& context) {
    // NaN marks the angles not computed yet, so the coarse curve is posted with them unknown
    // rather than as zero areas.
    std::vector<double> areas(angles.size(), std::numeric_limits<double>::quiet_NaN());
    long done = 0;
    for (const bool coarse : {true, false}) {
      for (std::size_t k = 0; k < angles.size(); ++k) {
        // The coarse pass takes the indices 2, 6, 10 and so on, the middle of each group of four;
        // the second pass takes all the others, so no angle is computed twice.
        if ((k % kAreaCoarse == kAreaCoarse / 2) != coarse) continue;
        Analysis::TFieldRequest field = key.Field;
        field.Alpha = angles[k];
        const std::optional<Analysis::TBoundedArea> area =
            Analysis::BoundedArea(field, &context.Stop);
        if (!area) return;
        areas[k] = area->Area;
        context.Progress(++done, long(angles.size()));
      }
      // The areas are copied into the lambda, not moved, because the second pass goes on filling
      // the same vector. The note loses its progress text only with the complete curve.
      context.Post([this, key, angles, areas, complete = !coarse]() mutable {
        FArea->SetCurve(angles, std::move(areas), key.From, key.To);
        FAreaComplete = complete;
        if (complete) FArea->SetNote(AreaNote());
      });
    }
  });
}
