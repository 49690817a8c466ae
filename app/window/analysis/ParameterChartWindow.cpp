#include "ParameterChartWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "DrawJobs.h"
#include "MainPicture.h"
#include "SceneLayers.h"
#include "SceneLimits.h"
#include "VisualizationControl2D.h"

namespace {

const QString kAngleLineJob = QStringLiteral("Current angle");
const QString kLegendJob = QStringLiteral("Colour bar");
// The coarse chart shown first: this many times fewer pixels each way.
constexpr int kCoarseFactor = 4;
// A press and release within this many pixels is a click, not a drag.
constexpr int kClickSlack = 3;

TDrawJob2D BareJob(const QString& Name, TDrawItemKind Kind) {
  TDrawJob2D job{};
  job.Name = Name;
  job.Kind = Kind;
  return job;
}

}  // namespace

TParameterChartWindow::TParameterChartWindow(QWidget* Parent)
    : QWidget(Parent, Qt::Window), FRunner(nullptr, this) {
  setWindowTitle(QStringLiteral("Parameter chart"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  FIndicatorBox = new QComboBox(this);
  for (Analysis::EIndicator i : {Analysis::EIndicator::Rotation, Analysis::EIndicator::Fli,
                                 Analysis::EIndicator::Megno, Analysis::EIndicator::Digits,
                                 Analysis::EIndicator::Escape})
    FIndicatorBox->addItem(QString::fromLatin1(Analysis::IndicatorTitle(i)), int(i));
  FStepsBox = new QSpinBox(this);
  FStepsBox->setRange(1, SceneLimits::MaxIndicatorSteps);
  FStepsBox->setValue(1000);
  FStepsBox->setSuffix(QStringLiteral(" steps"));
  FState = new QLabel(this);
  bar->addWidget(FIndicatorBox);
  bar->addWidget(FStepsBox);
  bar->addWidget(FState, 1);
  layout->addLayout(bar);
  FPlot = new TVisualizationControl2D(this);
  FPlot->setMinimumSize(200, 120);
  layout->addWidget(FPlot, 1);
  resize(800, 480);

  TVisualizationControl2D& plot = *FPlot;
  plot.SetView(0.05L, std::numbers::pi_v<TKvR>, -1.2L, 1.2L);
  plot.XAxis = DefaultAxisStyle2D();
  plot.YAxis = DefaultAxisStyle2D();
  plot.FramedAxes = true;
  plot.DrawJobs = {BareJob(MainPicture::AxesJob, diAxes), BareJob(kLegendJob, diNone)};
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
  TDrawJob2D alphaLabel = s;
  alphaLabel.Name = QStringLiteral("α");
  alphaLabel.Style.Anchor = {1, 2};  // bottom centre, placed for the plot's size in Recompute
  plot.DrawJobs.push_back(alphaLabel);
  plot.OnPaintJob = [this](const QString& name, QImage& frame, const TPlotMap& map) {
    if (name == MainPicture::AxesJob) {
      if (!FImage.isNull()) PaintFieldLayer(frame, map, FImage, FImageView);
      return false;  // the axes over the chart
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
    FPressed = button == Qt::LeftButton ? QPoint(x, y) : QPoint(-1000000, -1000000);
  };
  plot.OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                          int x, int y) {
    if (button != Qt::LeftButton) return;
    if ((QPoint(x, y) - FPressed).manhattanLength() <= kClickSlack) Clicked(modifiers, x, y);
  };

  FRunner.ErrorSubject = QStringLiteral("the parameter chart");
  FRunner.OnProgress = [this](long done, long all) {
    FState->setText(QStringLiteral("computing… %1 of %2 columns").arg(done).arg(all));
  };
  auto changed = [this] {
    SetIndicator(Analysis::EIndicator(FIndicatorBox->currentData().toInt()), FStepsBox->value());
  };
  connect(FIndicatorBox, &QComboBox::currentIndexChanged, this, changed);
  connect(FStepsBox, &QSpinBox::editingFinished, this, changed);
  RefreshAngleLine();
}

TParameterChartWindow::~TParameterChartWindow() {
  FRunner.Stop();
  FPlot->OnPaintJob = nullptr;
}

void TParameterChartWindow::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // Once the plot has taken its new size.
  QTimer::singleShot(0, this, [this] { Recompute(); });
}

void TParameterChartWindow::SetCurrentAngle(double Alpha) {
  FAlpha = Alpha;
  RefreshAngleLine();
  FPlot->Redraw();
  FPlot->Present();
}

void TParameterChartWindow::SetIndicator(Analysis::EIndicator Indicator, int Steps) {
  const int index = FIndicatorBox->findData(int(Indicator));
  if (index >= 0 && index != FIndicatorBox->currentIndex()) {
    const QSignalBlocker blocker(FIndicatorBox);
    FIndicatorBox->setCurrentIndex(index);
  }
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
  FComplete = false;
  FState->setText(QStringLiteral("computing…"));
  FRunner.Start([this, request](const TJobRunner::TContext& context) {
    for (int factor : {kCoarseFactor, 1}) {
      const Analysis::TChartRequest part =
          factor == 1 ? request : Analysis::ReducedChart(request, factor);
      Analysis::TField chart;
      if (!Analysis::ComputeChart(part, chart, &context.Stop, [&](long done, long all) {
            if (factor == 1) context.Progress(done, all);
          }))
        return;
      context.Post([this, part, chart = std::move(chart), complete = factor == 1]() mutable {
        Arrived(part, std::move(chart), complete);
      });
    }
  });
}

void TParameterChartWindow::Arrived(const Analysis::TChartRequest& Request, Analysis::TField Chart,
                                    bool Complete) {
  FScale = FieldScale(Request.Indicator, Request.Steps, Chart);
  FImage = FieldImage(Chart, FScale);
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
  if (Modifiers & Qt::ShiftModifier) {
    const Analysis::TChartStart start = Analysis::ChartStart(alpha, s);
    if (OnPickOrbit) OnPickOrbit(alpha, start.X, start.Y);
  } else if (OnAngle) {
    OnAngle(alpha);
  }
}
