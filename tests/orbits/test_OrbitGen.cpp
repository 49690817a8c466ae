// The grid worker: its set, its messages, its threads and its abort.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "HeapMemory.h"
#include "HenonMap.h"
#include "OrbitGen.h"
#include "OrbitTestSupport.h"
#include "Random.h"

namespace {

// The set one worker computes, built the plain way: rows top to bottom, columns left to right,
// two draws per start (green, then blue), each orbit from the single-orbit generators.
TKvRealVectorList ReferenceSet(std::uint32_t Seed, int Length, const TMapPoint* Clip) {
  RandomSeed(Seed);
  TKvRealVectorList all;
  TKvSet orbit;
  for (int i = -50; i <= 50; ++i) {
    for (int j = -50; j <= 50; ++j) {
      const TMapPoint start{static_cast<double>(static_cast<TKvR>(j) / 50),
                            static_cast<double>(static_cast<TKvR>(i) / 50)};
      const int g = RandomInt(255);
      const int b = RandomInt(255);
      if (Clip == nullptr)
        ComputeOrbit(start, Length, g * 256 + b * 65536, orbit);
      else
        ComputeOrbitClipped(start, Length, g * 256 + b * 65536, Clip[0], Clip[1], orbit);
      for (std::size_t k = 0; k < orbit.RealVectors.size(); ++k)
        all.push_back(orbit.RealVectors.Get(k));
    }
  }
  return all;
}

// Runs one worker to completion and returns it (its set inside).
std::unique_ptr<TOrbitGen> RunToEnd(TMessageLog& Log, int Length, const std::u16string& Name,
                                    const TMapPoint* Clip = nullptr) {
  std::unique_ptr<TOrbitGen> gen(Clip == nullptr
                                     ? new TOrbitGen(Log.Sink(), Length, Name)
                                     : new TOrbitGen(Log.Sink(), Length, Name, Clip[0], Clip[1]));
  EXPECT_TRUE(Log.WaitFor(WM_ORBITSCOMPUTED));
  return gen;
}

// A worker and its owner, who learns from the OnFinished hook that its thread has run its
// course.
struct TOwnedWorker {
  TOwnedWorker(TOrbitSink Sink, int Length, std::u16string Name) {
    TOrbitGenHooks hooks;
    hooks.OnFinished = [finished = Finished] { finished->store(true); };
    Gen = std::make_unique<TOrbitGen>(std::move(Sink), Length, std::move(Name), std::move(hooks));
  }
  bool WaitFinished() {
    return WaitUntil([&] { return Finished->load(); });
  }

  std::shared_ptr<std::atomic<bool>> Finished = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<TOrbitGen> Gen;
};

const std::vector<TMessage> kProgressZero = {{WM_ORBITPROGRESS, 0, 100}};

class OrbitGenTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetOrbitGenThreads(0);
    EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  }
};

}  // namespace

TEST_F(OrbitGenTest, WholePlaneSetIsEveryOrbitInGridOrder) {
  RandomSeed(42);
  TMessageLog log;
  auto gen = RunToEnd(log, 12, u"large");
  EXPECT_EQ(OrbitGenCount.load(), 1);
  EXPECT_EQ(log.Messages(), LargeRunMessages(gen.get()));
  const TKvSet& set = gen->Points();
  EXPECT_EQ(set.Name, u"large");
  EXPECT_TRUE(SamePoints(set.RealVectors, ReferenceSet(42, 12, nullptr)));
  // No spare storage: the cells' lists were moved into one list sized once.
  EXPECT_EQ(set.RealVectors.HeapBytes(), set.RealVectors.size() * 24);

  // The first point is the image of (−1, −1); the last orbit is the one from (1, 1).
  const TMapPoint first = HenonStep({-1, -1});
  EXPECT_EQ(set.RealVectors.Element(0, 0), first.X);
  EXPECT_EQ(set.RealVectors.Element(0, 1), first.Y);
  TKvSet last;
  const std::size_t n = set.RealVectors.size();
  ComputeOrbit({1, 1}, 12, static_cast<int>(set.RealVectors.Element(n - 1, 2)), last);
  for (std::size_t k = 0; k < last.RealVectors.size(); ++k)
    EXPECT_EQ(set.RealVectors.Get(n - last.RealVectors.size() + k), last.RealVectors.Get(k));
}

TEST_F(OrbitGenTest, ClippedSetKeepsThePointsInsideFromTheSameGrid) {
  const TMapPoint clip[2] = {{-0.4, 0.6}, {0.7, -0.2}};
  RandomSeed(5);
  TMessageLog log;
  auto gen = RunToEnd(log, 15, u"large", clip);
  EXPECT_TRUE(SamePoints(gen->Points().RealVectors, ReferenceSet(5, 15, clip)));
  EXPECT_EQ(gen->Points().Name, u"large");
}

TEST_F(OrbitGenTest, TopLeftXOfMinusThousandMeansTheWholePlane) {
  const TMapPoint clip[2] = {{-1000, 0.5}, {0.5, -0.5}};
  RandomSeed(8);
  TMessageLog log;
  auto gen = RunToEnd(log, 6, u"small", clip);
  EXPECT_TRUE(SamePoints(gen->Points().RealVectors, ReferenceSet(8, 6, nullptr)));
}

TEST_F(OrbitGenTest, ResultDoesNotDependOnTheNumberOfThreads) {
  const TMapPoint clip[2] = {{-0.9, 0.9}, {0.3, -0.6}};
  for (const TMapPoint* c : {static_cast<const TMapPoint*>(nullptr), clip}) {
    std::vector<TKvRealVectorList> results;
    for (int threads : {1, 2, 3, 8}) {
      SetOrbitGenThreads(threads);
      RandomSeed(99);
      TMessageLog log;
      auto gen = RunToEnd(log, 25, u"large", c);
      EXPECT_EQ(log.Messages(), LargeRunMessages(gen.get())) << threads << " threads";
      results.push_back(std::move(gen->Points().RealVectors));
    }
    for (std::size_t k = 1; k < results.size(); ++k)
      EXPECT_TRUE(SamePoints(results[k], results[0]));
  }
}

// With a colour seed every worker draws the colours of the seed from a generator of its own:
// two workers running at once both get them, and the process-wide generator is left alone.
TEST_F(OrbitGenTest, ColourSeedGivesEveryWorkerTheSameColours) {
  const TKvRealVectorList expected = ReferenceSet(77, 15, nullptr);
  RandomSeed(5);
  const int firstDraw = RandomInt(255);
  RandomSeed(5);
  SetOrbitColourSeed(77u);
  TMessageLog smallLog, largeLog;
  std::unique_ptr<TOrbitGen> small(new TOrbitGen(smallLog.Sink(), 15, u"small"));
  std::unique_ptr<TOrbitGen> large(new TOrbitGen(largeLog.Sink(), 15, u"large"));
  SetOrbitColourSeed(std::nullopt);
  ASSERT_TRUE(smallLog.WaitFor(WM_ORBITSCOMPUTED));
  ASSERT_TRUE(largeLog.WaitFor(WM_ORBITSCOMPUTED));
  EXPECT_TRUE(SamePoints(small->Points().RealVectors, expected));
  EXPECT_TRUE(SamePoints(large->Points().RealVectors, expected));
  EXPECT_EQ(RandomInt(255), firstDraw);
}

// Escaping orbits (the one from (1, 1) among them) end at their last point inside the escape
// radius: the marker is in no set, clipped to a rectangle around it or not.
TEST_F(OrbitGenTest, NoSetHoldsTheEscapeMarker) {
  const TMapPoint around[2] = {{-2000, 2000}, {2000, -2000}};
  for (const TMapPoint* clip : {static_cast<const TMapPoint*>(nullptr), around}) {
    TMessageLog log;
    auto gen = RunToEnd(log, 20, u"small", clip);
    const TKvRealVectorList& points = gen->Points().RealVectors;
    ASSERT_GT(points.size(), 10201u);
    std::size_t markers = 0;
    for (std::size_t k = 0; k < points.size(); ++k)
      markers += points.Element(k, 0) == HenonEscapeMarker;
    EXPECT_EQ(markers, 0u) << (clip ? "clipped" : "whole plane");
  }
}

TEST_F(OrbitGenTest, LengthZeroDeliversAnEmptySetWithAllProgress) {
  TMessageLog log;
  auto gen = RunToEnd(log, 0, u"large");
  EXPECT_EQ(log.Messages(), LargeRunMessages(gen.get()));
  EXPECT_TRUE(gen->Points().RealVectors.empty());
}

TEST_F(OrbitGenTest, OnlyTheLargeJobReportsProgress) {
  for (const std::u16string name : {u"small", u"Large", u""}) {
    TMessageLog log;
    auto gen = RunToEnd(log, 3, name);
    const std::vector<TMessage> expected = {{WM_ORBITSCOMPUTED,
                                             reinterpret_cast<std::uintptr_t>(gen.get()),
                                             reinterpret_cast<std::intptr_t>(&gen->Points())}};
    EXPECT_EQ(log.Messages(), expected);
    EXPECT_EQ(gen->Points().Name, name);
  }
}

TEST_F(OrbitGenTest, ItsThreadFinishesAfterDeliveringAndItsOwnerDestroysIt) {
  TMessageLog log;
  TOwnedWorker worker(log.Sink(), 3, u"small");
  ASSERT_TRUE(worker.WaitFinished());
  EXPECT_TRUE(log.WaitFor(WM_ORBITSCOMPUTED));
  EXPECT_EQ(OrbitGenCount.load(), 1);
  worker.Gen.reset();
  EXPECT_EQ(OrbitGenCount.load(), 0);
}

// The logs below hold each worker at its first message (progress 0, delivered once the abort
// test of the first row has passed), so the request comes at a known point of the run.
TEST_F(OrbitGenTest, AbortStopsTheWorkerWhichWaitsForItsOwnerToDestroyIt) {
  TMessageLog log(/*HoldFirst=*/true);
  TOwnedWorker worker(log.Sink(), 50, u"large");
  ASSERT_TRUE(log.WaitForCount(1));
  EXPECT_EQ(OrbitGenCount.load(), 1);
  RequestAbort();
  log.Release();
  ASSERT_TRUE(worker.WaitFinished());
  EXPECT_EQ(OrbitGenCount.load(), 1) << "a worker never destroys itself";
  worker.Gen.reset();
  EXPECT_EQ(OrbitGenCount.load(), 0);
  EXPECT_EQ(log.Messages(), kProgressZero);
}

// Destroying a worker still computing stops it: it delivers nothing and the destruction waits
// only for the row under way.
TEST_F(OrbitGenTest, DestroyingAComputingWorkerStopsIt) {
  TMessageLog log(/*HoldFirst=*/true);
  TOwnedWorker worker(log.Sink(), 100000, u"large");
  ASSERT_TRUE(log.WaitForCount(1));
  log.Release();
  worker.Gen.reset();
  EXPECT_TRUE(worker.Finished->load());
  EXPECT_EQ(OrbitGenCount.load(), 0);
  for (const TMessage& m : log.Messages()) EXPECT_EQ(m.Msg, WM_ORBITPROGRESS);
}

TEST_F(OrbitGenTest, OneRequestStopsEveryRunningWorkerAndNoLaterOne) {
  TMessageLog first(true), second(true), later;
  TOwnedWorker firstWorker(first.Sink(), 50, u"large");
  TOwnedWorker secondWorker(second.Sink(), 50, u"large");
  ASSERT_TRUE(first.WaitForCount(1));
  ASSERT_TRUE(second.WaitForCount(1));
  RequestAbort();
  std::unique_ptr<TOrbitGen> gen(new TOrbitGen(later.Sink(), 5, u"large"));
  first.Release();
  second.Release();
  ASSERT_TRUE(later.WaitFor(WM_ORBITSCOMPUTED));
  EXPECT_EQ(later.Messages(), LargeRunMessages(gen.get()));
  ASSERT_TRUE(firstWorker.WaitFinished());
  ASSERT_TRUE(secondWorker.WaitFinished());
  firstWorker.Gen.reset();
  secondWorker.Gen.reset();
  EXPECT_EQ(OrbitGenCount.load(), 1);
  EXPECT_EQ(first.Messages(), kProgressZero);
  EXPECT_EQ(second.Messages(), kProgressZero);
}

TEST_F(OrbitGenTest, AbortOfOneWorkerLeavesTheOthersRunning) {
  TMessageLog stopped(true), running(true);
  TOwnedWorker victim(stopped.Sink(), 50, u"large");
  std::unique_ptr<TOrbitGen> gen(new TOrbitGen(running.Sink(), 5, u"large"));
  ASSERT_TRUE(stopped.WaitForCount(1));
  victim.Gen->Abort();
  stopped.Release();
  running.Release();
  ASSERT_TRUE(running.WaitFor(WM_ORBITSCOMPUTED));
  EXPECT_EQ(running.Messages(), LargeRunMessages(gen.get()));
  ASSERT_TRUE(victim.WaitFinished());
  victim.Gen.reset();
  EXPECT_EQ(OrbitGenCount.load(), 1);
  EXPECT_EQ(stopped.Messages().size(), 1u);
}

// The request comes while the worker reports the last row started (message 100): the rows are
// done or nearly, and the set is being assembled. Nothing more is delivered.
TEST_F(OrbitGenTest, AbortDuringAssemblyDeliversNothing) {
  for (bool ownAbort : {false, true}) {
    TMessageLog log;
    log.HoldAt(100);
    TOwnedWorker worker(log.Sink(), 400, u"large");
    ASSERT_TRUE(log.WaitForCount(101));
    if (ownAbort)
      EXPECT_TRUE(worker.Gen->Abort());
    else
      RequestAbort();
    log.Release();
    ASSERT_TRUE(worker.WaitFinished());
    worker.Gen.reset();
    EXPECT_EQ(OrbitGenCount.load(), 0);
    const std::vector<TMessage> messages = log.Messages();
    EXPECT_EQ(messages.size(), 101u) << (ownAbort ? "Abort" : "RequestAbort");
    EXPECT_EQ(messages.back(), (TMessage{WM_ORBITPROGRESS, 100, 100}));
  }
}

// Assembly takes the rows over as they complete: the heap never holds the cells and the final
// list together, so its peak stays within the finished set plus 10 %.
TEST_F(OrbitGenTest, HeapPeakStaysWithinTheFinishedSetPlusTenPercent) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the allocator statistics read zero under the sanitizers";
#endif
  const std::uint64_t before = MemoryUsed();
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> peak{before};
  std::thread sampler([&] {
    while (!done.load()) {
      const std::uint64_t used = MemoryUsed();
      if (used > peak.load()) peak.store(used);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  TMessageLog log;
  auto gen = RunToEnd(log, 1000, u"large");
  done.store(true);
  sampler.join();
  const std::uint64_t set = gen->Points().RealVectors.HeapBytes();
  ASSERT_GT(set, std::uint64_t{80} << 20);
  EXPECT_LE(peak.load() - before, set + set / 10)
      << "peak " << ((peak.load() - before) >> 20) << " MiB, set " << (set >> 20) << " MiB";
}
