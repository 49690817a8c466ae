// Deep pictures (the detailed set streamed into index buffers) against the stored set's
// picture, side by side in one run, at alpha = pi/2:
//  (a) the 1920 x 1080 picture of the whole plane at orbit length 2000 with the default axes:
//      RenderDeep on all cores, then DeepPicture (axes and colours); the stored path computes
//      the grid's set (TOrbitGrid, all cores) and paints it with the plot painter, as the
//      render command's figure renderer does; both pictures must be identical;
//  (b) the same deep picture with density shading (hit counts, shaded colours);
//  (c) orbit length 10^6 for the 8 orbits of shard 1176 of 1212 (bounded ones, none
//      escapes): map steps per second on all cores;
//  (d) where the time of a picture file goes beside the orbits: the PNG encoding (zlib's fastest
//      level a band of rows at a time, one thread, as `render` writes it) of the picture of (a), and one frame of a sweep (1280 x
//      720, length 500, on one thread, as the sweep computes its frames): the buffers, the
//      colours over the background, the PNG encoding; in CPU time of the thread, which a
//      machine shared with other work stretches less than the wall time;
//  (e) the streamed pixels: the buffers of the picture of (a) (RenderDeep, no picture) on 1 and
//      on 2 threads, as kept points per second of wall time and per second of CPU time of all
//      threads, beside the same orbits streamed into a sink that drops them (the steps alone).
// Beside the wall time the summary gives the CPU time of the whole process (all threads), a
// fairer figure on a machine shared with other work, and the peak resident memory after the
// deep runs and after the stored one. A summary follows Google Benchmark's table.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "DeepPicture.h"
#include "DeepRenderer.h"
#include "DrawJobs.h"
#include "HenonMap.h"
#include "OrbitGrid.h"
#include "OrbitStream.h"
#include "PictureFile.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"

namespace {

constexpr double kAngle = 1.5707963267948966;
constexpr int kLength = 2000, kWidth = 1920, kHeight = 1080;
constexpr int kLongLength = 1000000;

struct {
  double DeepSeconds = 0, ShadedSeconds = 0, StoredSeconds = 0;
  double DeepCpu = 0, ShadedCpu = 0, StoredCpu = 0, LongCpu = 0;  // process CPU seconds
  double DeepBuffersSeconds = 0;  // of DeepSeconds, the buffers alone
  std::uint64_t Steps = 0;        // of the whole-plane picture
  double LongStepsPerSecond = 0;
  std::uint64_t LongSteps = 0;
  long DeepPeakKiB = 0, StoredPeakKiB = 0;
  double PngSeconds = 0;                                    // of the picture of (a)
  double FrameBuffers = 0, FrameColours = 0, FramePng = 0;  // of one sweep frame
  std::size_t PngBytes = 0, FramePngBytes = 0;
  std::uint64_t StreamedPoints = 0;              // kept points of the picture of (a)
  double PixelsWall[3] = {}, PixelsCpu[3] = {};  // (e), by threads: best seconds
  double StepsWall[3] = {}, StepsCpu[3] = {};
  QImage DeepPicture, StoredPicture;
} figures;

void KeepBest(double& Best, double Seconds) {
  if (Best == 0 || Seconds < Best) Best = Seconds;
}

long PeakRssKiB() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double ProcessCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Since(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

TDeepParams Params(int Length) {
  TDeepParams p;
  p.Angle = GetAngle();
  p.Length = Length;
  p.Seed = 1;
  const long double height = 3.0L * kHeight / kWidth;  // the default view fitted to the size
  p.View = {-1.5L, 1.5L, -height / 2, height / 2};
  p.Width = kWidth;
  p.Height = kHeight;
  return p;
}

// One render's figures: wall and CPU seconds, the buffers' seconds, the steps it took.
struct TTimedRender {
  TDeepPart Part;
  double Seconds = 0, BufferSeconds = 0, Cpu = 0;
  std::uint64_t Steps = 0;
};

// Renders Params; with Picture, also the picture with axes into *Picture.
TTimedRender RenderTimed(const TDeepParams& Params, QImage* Picture) {
  TTimedRender r;
  TDeepRunOptions options;
  options.Progress = [&](const TDeepProgress& p) { r.Steps = p.Steps; };
  const double cpu = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  RenderDeep(Params, options, r.Part);
  r.BufferSeconds = Since(start);
  if (Picture != nullptr) *Picture = DeepPicture(r.Part, true);
  r.Seconds = Since(start);
  r.Cpu = ProcessCpuSeconds() - cpu;
  figures.DeepPeakKiB = std::max(figures.DeepPeakKiB, PeakRssKiB());
  return r;
}

void BM_DeepPicture(benchmark::State& State) {
  const bool shaded = State.range(0) != 0;
  TDeepParams params = Params(kLength);
  params.Shading = shaded;
  std::uint64_t steps = 0;
  for (auto _ : State) {
    QImage picture;
    const TTimedRender r = RenderTimed(params, &picture);
    State.SetIterationTime(r.Seconds);
    steps = r.Steps;
    if (shaded) {
      KeepBest(figures.ShadedSeconds, r.Seconds);
      KeepBest(figures.ShadedCpu, r.Cpu);
      continue;
    }
    if (figures.DeepSeconds == 0 || r.Seconds < figures.DeepSeconds) {
      figures.DeepSeconds = r.Seconds;
      figures.DeepBuffersSeconds = r.BufferSeconds;
    }
    KeepBest(figures.DeepCpu, r.Cpu);
    figures.DeepPicture = picture;
    figures.Steps = r.Steps;
  }
  State.counters["steps/s"] =
      benchmark::Counter(double(steps) * State.iterations(), benchmark::Counter::kIsRate);
}

void BM_DeepLongOrbits(benchmark::State& State) {
  TDeepParams params = Params(kLongLength);
  params.Shard = 1176;  // eight starts near the centre
  params.Shards = 1212;
  for (auto _ : State) {
    const TTimedRender r = RenderTimed(params, nullptr);
    State.SetIterationTime(r.Seconds);
    KeepBest(figures.LongCpu, r.Cpu);
    figures.LongStepsPerSecond = std::max(figures.LongStepsPerSecond, double(r.Steps) / r.Seconds);
    figures.LongSteps = r.Steps;
  }
  State.counters["steps/s"] = benchmark::Counter(double(figures.LongSteps) * State.iterations(),
                                                 benchmark::Counter::kIsRate);
}

TDrawJob2D Job(const char* Name, TDrawItemKind Kind) {
  TDrawJob2D job{};
  job.Name = QString::fromLatin1(Name);
  job.Kind = Kind;
  return job;
}

void BM_StoredPicture(benchmark::State& State) {
  const TDeepParams params = Params(kLength);
  for (auto _ : State) {
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    TKvSet set, none;
    TOrbitGrid grid(kLength, nullptr);
    grid.SetColourSeed(params.Seed);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    grid.Run(
        cores, [] { return false; }, [](int) {}, set.RealVectors);
    TPlotItems items;
    items.XAxis = DefaultAxisStyle2D();
    items.YAxis = DefaultAxisStyle2D();
    items.DrawJobs = {Job("", diNone), Job("Coordinate axes", diAxes),
                      Job("henon", diColoredPointSet), Job("orbit", diColoredPointSet)};
    items.OnPointSetRequest = [&](const QString& name, PKvSet& pointSet) {
      pointSet = name == QLatin1String("henon") ? &set : &none;
    };
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(0xFF000000u);
    const TPlotMap map(
        MakeViewState2D(params.View[0], params.View[1], params.View[2], params.View[3]), kWidth,
        kHeight);
    TPlotPainter painter;
    for (const TDrawJob2D& job : items.DrawJobs) painter.PaintJob(picture, map, items, job);
    painter.Release();
    const double seconds = Since(start);
    State.SetIterationTime(seconds);
    KeepBest(figures.StoredSeconds, seconds);
    KeepBest(figures.StoredCpu, ProcessCpuSeconds() - cpu);
    figures.StoredPicture = picture;
  }
  figures.StoredPeakKiB = PeakRssKiB();
}

// The PNG file's bytes of Picture, as render writes them.
QByteArray PngBytes(const QImage& Picture) { return PictureFileBytes(Picture, "PNG"); }

void BM_PngOfThePicture(benchmark::State& State) {
  if (figures.DeepPicture.isNull())
    figures.DeepPicture = DeepPicture(RenderTimed(Params(kLength), nullptr).Part, true);
  for (auto _ : State) {
    const double start = ThreadCpuSeconds();
    figures.PngBytes = std::size_t(PngBytes(figures.DeepPicture).size());
    const double seconds = ThreadCpuSeconds() - start;
    State.SetIterationTime(seconds);
    KeepBest(figures.PngSeconds, seconds);
  }
}

void BM_SweepFrame(benchmark::State& State) {
  TDeepParams params = Params(500);
  params.Width = 1280;
  params.Height = 720;
  const long double height = 3.0L * 720 / 1280;
  params.View = {-1.5L, 1.5L, -height / 2, height / 2};
  const QImage background = DeepBackground(params, true);
  TDeepRunOptions options;
  options.Threads = 1;
  TDeepPart part;
  for (auto _ : State) {
    const double start = ThreadCpuSeconds();
    RenderDeep(params, options, part);
    const double buffers = ThreadCpuSeconds() - start;
    QImage frame = background.copy();
    ComposeDeepPart(part, frame);
    const double colours = ThreadCpuSeconds() - start - buffers;
    figures.FramePngBytes = std::size_t(PngBytes(frame).size());
    const double png = ThreadCpuSeconds() - start - buffers - colours;
    State.SetIterationTime(buffers + colours + png);
    if (figures.FramePng == 0 ||
        buffers + colours + png < figures.FrameBuffers + figures.FrameColours + figures.FramePng) {
      figures.FrameBuffers = buffers;
      figures.FrameColours = colours;
      figures.FramePng = png;
    }
  }
}

// A sink that counts the points it is given and drops them.
class TDroppingSink : public TOrbitStreamSink {
 public:
  void Points(int, const TMapPoint*, std::size_t Count) override { FPoints += Count; }
  void OrbitDone(int) override {}
  bool KeepGoing(std::uint64_t) override { return true; }
  std::uint64_t FPoints = 0;
};

// The orbits of the picture of (a) streamed on Threads threads into dropping sinks; the kept
// points.
std::uint64_t StreamDropped(int Threads) {
  const TDeepParams params = Params(kLength);
  std::vector<int> cells(TOrbitGrid::Cells);
  for (int k = 0; k < TOrbitGrid::Cells; ++k) cells[std::size_t(k)] = k;
  TOrbitStream stream(cells, params.Length, nullptr, params.Angle);
  std::vector<TDroppingSink> sinks(static_cast<std::size_t>(Threads));
  std::vector<std::thread> helpers;
  for (int t = 1; t < Threads; ++t)
    helpers.emplace_back([&, t] { stream.Run(sinks[std::size_t(t)], Threads); });
  stream.Run(sinks[0], Threads);
  for (std::thread& helper : helpers) helper.join();
  std::uint64_t points = 0;
  for (const TDroppingSink& sink : sinks) points += sink.FPoints;
  return points;
}

// Arg 0: the buffers (RenderDeep); 1: the steps alone. Arg 1: threads.
void BM_StreamedPixels(benchmark::State& State) {
  const bool stepsAlone = State.range(0) != 0;
  const int threads = int(State.range(1));
  if (figures.StreamedPoints == 0) figures.StreamedPoints = StreamDropped(1);
  TDeepRunOptions options;
  options.Threads = threads;
  TDeepPart part;
  for (auto _ : State) {
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (stepsAlone)
      StreamDropped(threads);
    else
      RenderDeep(Params(kLength), options, part);
    const double seconds = Since(start);
    State.SetIterationTime(seconds);
    KeepBest((stepsAlone ? figures.StepsWall : figures.PixelsWall)[threads], seconds);
    KeepBest((stepsAlone ? figures.StepsCpu : figures.PixelsCpu)[threads],
             ProcessCpuSeconds() - cpu);
  }
  State.SetLabel(stepsAlone ? "steps alone" : "buffers");
  State.counters["points/s"] = benchmark::Counter(
      double(figures.StreamedPoints) * State.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

// The deep runs first, so that the peak memory after them is theirs alone.
BENCHMARK(BM_DeepPicture)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_DeepLongOrbits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StoredPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PngOfThePicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SweepFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StreamedPixels)
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  SetAngle(kAngle);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (figures.PngSeconds > 0)
    std::printf("(d) PNG encoding of the picture of (a): %.0f ms CPU (%zu KiB, one thread)\n",
                figures.PngSeconds * 1e3, figures.PngBytes / 1024);
  if (figures.FramePng > 0) {
    const double frame = figures.FrameBuffers + figures.FrameColours + figures.FramePng;
    std::printf(
        "    one sweep frame 1280x720, length 500, one thread: %.0f ms CPU = buffers %.0f + "
        "colours "
        "%.0f + PNG %.0f (%zu KiB): at most %.1f frames/s per core\n",
        frame * 1e3, figures.FrameBuffers * 1e3, figures.FrameColours * 1e3, figures.FramePng * 1e3,
        figures.FramePngBytes / 1024, 1 / frame);
  }
  if (figures.StreamedPoints > 0) {
    std::printf("(e) streamed pixels of (a), %.2f million points, best of the runs:\n",
                figures.StreamedPoints / 1e6);
    for (int threads : {1, 2}) {
      auto rate = [](double Seconds) {
        return Seconds > 0 ? figures.StreamedPoints / Seconds / 1e6 : 0.0;
      };
      std::printf(
          "    %d thread%s: buffers %.0f M points/s (%.0f per CPU second), steps alone %.0f M "
          "points/s (%.0f per CPU second)\n",
          threads, threads == 1 ? "" : "s", rate(figures.PixelsWall[threads]),
          rate(figures.PixelsCpu[threads]), rate(figures.StepsWall[threads]),
          rate(figures.StepsCpu[threads]));
    }
  }
  if (figures.DeepSeconds == 0 || figures.StoredSeconds == 0 || figures.LongSteps == 0)
    return 0;  // a filter left something out: no summary

  const bool identical = figures.DeepPicture == figures.StoredPicture;
  std::printf("\n");
  std::printf("alpha = pi/2, %u cores; deep picture identical to the stored set's: %s\n",
              std::max(1u, std::thread::hardware_concurrency()), identical ? "yes" : "NO");
  std::printf(
      "(a) %dx%d, length %d, axes: deep %.0f ms (buffers %.0f ms, %.0f million steps/s), stored "
      "%.0f ms: %.2fx\n",
      kWidth, kHeight, kLength, figures.DeepSeconds * 1e3, figures.DeepBuffersSeconds * 1e3,
      figures.Steps / figures.DeepBuffersSeconds / 1e6, figures.StoredSeconds * 1e3,
      figures.StoredSeconds / figures.DeepSeconds);
  std::printf("    CPU time of all threads: deep %.0f ms, stored %.0f ms\n", figures.DeepCpu * 1e3,
              figures.StoredCpu * 1e3);
  std::printf("(b) the same, shaded by density: %.0f ms, CPU %.0f ms\n",
              figures.ShadedSeconds * 1e3, figures.ShadedCpu * 1e3);
  std::printf(
      "(c) length %d, 8 orbits (%.0f million steps): %.0f million steps/s; %.0f million steps "
      "per CPU second\n",
      kLongLength, figures.LongSteps / 1e6, figures.LongStepsPerSecond / 1e6,
      figures.LongSteps / figures.LongCpu / 1e6);
  std::printf("peak resident memory: %ld MiB after the deep runs, %ld MiB after the stored one\n",
              figures.DeepPeakKiB / 1024, figures.StoredPeakKiB / 1024);
  return identical ? 0 : 1;
}
