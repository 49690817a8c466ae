// The colour dialog following the mouse:
//  (a) the SV map's gradient (RebuildGradient) against a literal baseline that converts
//      every pixel with HSVToRGB and RGBToPixel and writes it with QImage::setPixel, at the
//      map's size in the dialog's default size and at 1920 x 1080; a summary after the table
//      gives the ratios and whether both pictures are pixel-identical;
//  (b) one drag event in the SV map (cross-hair and read-out follow) and one in the hue
//      strip above it (the map is re-hued), each including the repaint, with the dialog at
//      its default size and with the map at 1920 x 1080.
// Sizes are logical; on a screen of device pixel ratio r (QT_SCALE_FACTOR) the maps have the
// device's pixels, and the baseline fills as many.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <cstdio>
#include <map>
#include <memory>

#include "ColorModels.h"
#include "Gradients.h"
#include "HueSelector.h"
#include "SVColorMap.h"
#include "clrDlgFrm.h"

namespace {

constexpr double kHue = 27.3;

QImage BaselineSVGradient(int W, int H, double Hue) {
  QImage image(W, H, QImage::Format_RGB32);
  const double sx = 1.0 / W, sy = 1.0 / H;
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < W; ++j)
      image.setPixel(j, i, RGBToPixel(HSVToRGB(THSV{Hue, j * sx, i * sy})) | 0xFF000000u);
  return image;
}

// The dialog at its default size, or grown so that its SV map is W x H.
std::unique_ptr<TclrDlg> DialogWithMap(int W, int H) {
  auto dialog = std::make_unique<TclrDlg>();
  dialog->UpdateFromColor(0x003080E0);
  dialog->show();
  dialog->ResizeTimerTimer();
  QApplication::processEvents();
  if (W > 0) {
    const QSize map = dialog->SVColorMap->size();
    dialog->resize(dialog->size() + QSize(W - map.width(), H - map.height()));
    dialog->ResizeTimerTimer();
    QApplication::processEvents();
  }
  return dialog;
}

QSize DefaultMapSize() {
  static const QSize size = DialogWithMap(0, 0)->SVColorMap->size();
  return size;
}

QSize SizeOf(const benchmark::State& State) {
  return State.range(0) == 0 ? DefaultMapSize() : QSize(int(State.range(0)), int(State.range(1)));
}

// The device pixels of a map of logical Size in a window of its own.
QSize DeviceSizeOf(QSize Size) {
  const double r = qApp->devicePixelRatio();
  return QSize(qRound(Size.width() * r), qRound(Size.height() * r));
}

std::map<int, double> BaselineSeconds, FastSeconds;
std::map<int, bool> Identical;

void BM_SVGradientBaseline(benchmark::State& State) {
  const QSize size = DeviceSizeOf(SizeOf(State));
  for (auto _ : State)
    benchmark::DoNotOptimize(BaselineSVGradient(size.width(), size.height(), kHue));
  State.counters["pixels"] = size.width() * size.height();
}

void BM_SVGradientRebuild(benchmark::State& State) {
  const QSize size = SizeOf(State);
  TSVColorMap map;
  map.resize(size);
  map.SetHue(kHue);
  for (auto _ : State) {
    map.RebuildGradient();
    benchmark::DoNotOptimize(map.GradientImage().constBits());
  }
  const QImage& gradient = map.GradientImage();
  QImage plain = gradient.copy();
  plain.setDevicePixelRatio(1);
  Identical[int(State.range(0))] =
      plain == BaselineSVGradient(gradient.width(), gradient.height(), kHue);
  State.counters["pixels"] = gradient.width() * gradient.height();
}

void SendDrag(QWidget& Widget, QPoint Pos) {
  const QPointF local(Pos);
  QMouseEvent event(QEvent::MouseMove, local, local, QPointF(Widget.mapToGlobal(Pos)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Widget, &event);
}

void DragBenchmark(benchmark::State& State, bool InHueStrip) {
  auto dialog = DialogWithMap(int(State.range(0)), int(State.range(1)));
  QWidget& target = InHueStrip ? static_cast<QWidget&>(*dialog->svMapHueSelector)
                               : static_cast<QWidget&>(*dialog->SVColorMap);
  const int w = target.width(), h = target.height();
  int step = 0;
  for (auto _ : State) {
    ++step;
    SendDrag(target, QPoint((step * 37) % w, (step * 23) % h));
    QApplication::processEvents();  // the repaint that the event asked for
  }
  State.counters["map_w"] = dialog->SVColorMap->width();
  State.counters["map_h"] = dialog->SVColorMap->height();
}

void BM_DragInSVMap(benchmark::State& State) { DragBenchmark(State, false); }
void BM_DragInHueStrip(benchmark::State& State) { DragBenchmark(State, true); }

// Argument 0: the map's size in the dialog's default size.
BENCHMARK(BM_SVGradientBaseline)->Args({0, 0})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SVGradientRebuild)->Args({0, 0})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragInSVMap)->Args({0, 0})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragInHueStrip)->Args({0, 0})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Collects the gradient timings for the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& run : Runs) {
      const std::string name = run.benchmark_name();
      const int key = name.find("/1920/") != std::string::npos ? 1920 : 0;
      const double seconds = run.GetAdjustedRealTime();
      if (name.rfind("BM_SVGradientBaseline", 0) == 0) BaselineSeconds[key] = seconds;
      if (name.rfind("BM_SVGradientRebuild", 0) == 0) FastSeconds[key] = seconds;
    }
    ConsoleReporter::ReportRuns(Runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  TSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const QSize map = DefaultMapSize();
  for (int key : {0, 1920}) {
    if (!BaselineSeconds.count(key) || !FastSeconds.count(key)) continue;
    std::printf(
        "RebuildGradient %s at ratio %g: %.2fx faster than the per-pixel baseline, pixels %s\n",
        key ? "1920 x 1080"
            : qPrintable(
                  QStringLiteral("%1 x %2 (default dialog)").arg(map.width()).arg(map.height())),
        qApp->devicePixelRatio(), BaselineSeconds[key] / FastSeconds[key],
        Identical[key] ? "identical" : "DIFFERENT");
  }
  return 0;
}
