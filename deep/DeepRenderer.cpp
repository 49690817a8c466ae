#include "DeepRenderer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "OrbitGrid.h"
#include "OrbitStream.h"
#include "PointPixelMap.h"
#include "Workers.h"

namespace {

using TClock = std::chrono::steady_clock;

// What the threads of one render share.
struct TShared {
  const TDeepRunOptions& Options;
  std::atomic<bool> Abort{false};  // the calling thread is leaving by an exception
  std::atomic<std::uint64_t> Steps{0};
  std::atomic<std::size_t> OrbitsDone{0};
  std::size_t Orbits = 0;
  TClock::time_point Begin = TClock::now();

  bool StopAsked() const {
    return Abort.load(std::memory_order_relaxed) ||
           (Options.Stop != nullptr && Options.Stop->load(std::memory_order_relaxed));
  }

  TDeepProgress Progress() const {
    TDeepProgress p;
    p.OrbitsDone = OrbitsDone.load(std::memory_order_relaxed);
    p.Orbits = Orbits;
    p.Steps = Steps.load(std::memory_order_relaxed);
    p.Seconds = std::chrono::duration<double>(TClock::now() - Begin).count();
    p.StepsPerSecond = p.Seconds > 0 ? double(p.Steps) / p.Seconds : 0;
    return p;
  }
};

// One thread's sink: its points into its buffers. The calling thread's sink also reports
// progress while it computes.
class TRasterSink : public TOrbitStreamSink {
 public:
  TRasterSink(TShared& Shared, const TPointPixelMap& Map, TIndexBuffers& Buffers, bool Reports)
      : FShared(Shared), FRaster(Map, Buffers), FReports(Reports) {
    FNextReport = FShared.Begin + Interval();
  }

  void Points(int Orbit, const TMapPoint* Points, std::size_t Count) override {
    FRaster.Put(Orbit, Points, Count);
  }

  void OrbitDone(int) override { FShared.OrbitsDone.fetch_add(1, std::memory_order_relaxed); }

  bool KeepGoing(std::uint64_t Steps) override {
    // The shared counts are written every 16th round only (a round is some hundreds of
    // steps): the threads would otherwise pass their cache line to and fro every round.
    FSteps += Steps;
    if ((++FRounds & 15) == 0) Publish();
    if (FShared.StopAsked()) {
      FStopped = true;
      return false;
    }
    if (FReports && FShared.Options.Progress && (FRounds & 15) == 0) {
      const TClock::time_point now = TClock::now();
      if (now >= FNextReport) {
        FNextReport = now + Interval();
        FShared.Options.Progress(FShared.Progress());
      }
    }
    return true;
  }

  // The steps not yet in the shared count go there.
  void Publish() {
    FShared.Steps.fetch_add(FSteps, std::memory_order_relaxed);
    FSteps = 0;
  }

  bool Stopped() const { return FStopped; }

 private:
  TClock::duration Interval() const {
    return std::chrono::duration_cast<TClock::duration>(
        std::chrono::duration<double>(std::max(FShared.Options.ProgressSeconds, 0.0)));
  }

  TShared& FShared;
  TIndexRaster FRaster;
  bool FReports;
  bool FStopped = false;
  unsigned FRounds = 0;
  std::uint64_t FSteps = 0;  // not yet in FShared.Steps
  TClock::time_point FNextReport;
};

void Check(const TDeepParams& Params, bool OwnAngle) {
  if (!OwnAngle &&
      std::bit_cast<std::uint64_t>(Params.Angle) != std::bit_cast<std::uint64_t>(GetAngle()))
    throw std::invalid_argument("the picture's angle is not the map's angle");
  if (Params.Length < 0) throw std::invalid_argument("negative orbit length");
  if (Params.Width < 0 || Params.Height < 0) throw std::invalid_argument("negative picture size");
  if (Params.Shards < 1 || Params.Shard < 0 || Params.Shard >= Params.Shards)
    throw std::invalid_argument("no such shard");
}

}  // namespace

int DeepThreads(int Requested, int Width, int Height, bool Shading) {
  const int cores = CoreCount();
  int threads = std::clamp(Requested > 0 ? Requested : cores, 1, cores);
  const std::uint64_t buffer =
      std::uint64_t(std::max(Width, 0)) * std::uint64_t(std::max(Height, 0)) * (Shading ? 8u : 4u);
  if (buffer > 0)
    threads = int(std::clamp<std::uint64_t>(MaxDeepThreadBufferBytes / buffer, 1,
                                            std::uint64_t(threads)));
  return threads;
}

TDeepStatus RenderDeep(const TDeepParams& Params, const TDeepRunOptions& Options, TDeepPart& Part) {
  Check(Params, Options.OwnAngle);
  Part.Params = Params;
  Part.Complete = false;
  TIndexBuffers& buffers = Part.Buffers;
  const std::size_t pixels =
      std::size_t(std::max(Params.Width, 0)) * std::size_t(std::max(Params.Height, 0));
  if (buffers.Width == Params.Width && buffers.Height == Params.Height &&
      buffers.CountsHits == Params.Shading && buffers.Index.size() == pixels &&
      buffers.Hits.size() == (Params.Shading ? pixels : 0)) {
    std::fill(buffers.Index.begin(), buffers.Index.end(), -1);
    std::fill(buffers.Hits.begin(), buffers.Hits.end(), 0u);
  } else {
    buffers = {};
    buffers = MakeIndexBuffers(Params.Width, Params.Height, Params.Shading, Options.Stop);
  }

  std::vector<int> orbits;
  for (int k = Params.Shard; k < TOrbitGrid::Cells; k += Params.Shards) orbits.push_back(k);
  const TMapPoint clip[2] = {Params.Clip ? Params.Clip->TopLeft : TMapPoint{},
                             Params.Clip ? Params.Clip->BottomRight : TMapPoint{}};
  TOrbitStream stream(orbits, Params.Length, Params.Clip ? clip : nullptr, Params.Angle);
  const TPointPixelMap map(
      MakeViewState2D(Params.View[0], Params.View[1], Params.View[2], Params.View[3]), Params.Width,
      Params.Height);

  const int threads =
      std::clamp(DeepThreads(Options.Threads, Params.Width, Params.Height, Params.Shading), 1,
                 std::max(1, static_cast<int>(orbits.size())));
  TShared shared{Options};
  shared.Orbits = orbits.size();
  // Thread 0 (this one) draws into the result, every other thread into buffers of its own.
  std::vector<TIndexBuffers> own(static_cast<std::size_t>(threads - 1));
  for (TIndexBuffers& buffers : own)
    buffers = MakeIndexBuffers(Params.Width, Params.Height, Params.Shading, Options.Stop);
  // A stop while the buffers were filled (a huge picture takes a while) leaves them short.
  if (Options.Stop != nullptr && Options.Stop->load(std::memory_order_relaxed)) {
    Part.Buffers = {};
    return TDeepStatus::Stopped;
  }
  std::vector<std::unique_ptr<TRasterSink>> sinks;
  sinks.push_back(std::make_unique<TRasterSink>(shared, map, Part.Buffers, true));
  for (TIndexBuffers& buffers : own)
    sinks.push_back(std::make_unique<TRasterSink>(shared, map, buffers, false));

  // Thread 0 is this one: its sink reports the progress. An exception of the progress stops
  // the other threads and leaves here once they have stopped.
  std::exception_ptr failure;
  RunOnThreads(threads, [&](int index) {
    try {
      stream.Run(*sinks[static_cast<std::size_t>(index)], threads);
      sinks[static_cast<std::size_t>(index)]->Publish();
    } catch (...) {
      failure = std::current_exception();
      shared.Abort = true;
    }
  });
  if (failure) std::rethrow_exception(failure);
  for (TIndexBuffers& buffers : own) {
    MergeIndexBuffers(Part.Buffers, buffers);
    buffers = {};
  }
  Part.Complete = shared.OrbitsDone.load() == orbits.size();
  if (Part.Complete && Options.Progress) Options.Progress(shared.Progress());
  return Part.Complete ? TDeepStatus::Done : TDeepStatus::Stopped;
}
