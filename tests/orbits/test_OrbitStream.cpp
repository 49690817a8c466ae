// The streamed orbits: the stored grid's points and colours, a batch at a time, on any number
// of threads, and a stop that holds.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HenonMap.h"
#include "OrbitGrid.h"
#include "OrbitStream.h"

namespace {

// One thread's sink: every orbit's points in the order they came.
class TCollector : public TOrbitStreamSink {
 public:
  explicit TCollector(std::vector<std::vector<TMapPoint>>& Orbits) : FOrbits(Orbits) {}

  void Points(int Orbit, const TMapPoint* P, std::size_t Count) override {
    EXPECT_GE(Count, 1u);
    EXPECT_LE(Count, TOrbitStream::BatchPoints);
    EXPECT_FALSE(Stopped) << "points after a stop";
    EXPECT_FALSE(Done[Orbit]) << "points after the end of orbit " << Orbit;
    FOrbits[Orbit].insert(FOrbits[Orbit].end(), P, P + Count);
  }
  void OrbitDone(int Orbit) override {
    EXPECT_FALSE(Stopped);
    EXPECT_FALSE(Done[Orbit]);
    Done[Orbit] = true;
  }
  bool KeepGoing(std::uint64_t Steps) override {
    EXPECT_FALSE(Stopped) << "asked again after a stop";
    this->Steps += Steps;
    ++Calls;
    Stopped = Stop && Stop(Calls);
    return !Stopped;
  }

  std::vector<bool> Done = std::vector<bool>(TOrbitGrid::Cells, false);
  std::uint64_t Steps = 0;
  int Calls = 0;
  bool Stopped = false;
  std::function<bool(int Calls)> Stop;  // true to stop

 private:
  std::vector<std::vector<TMapPoint>>& FOrbits;  // written by one thread per orbit
};

struct TStreamed {
  std::vector<std::vector<TMapPoint>> Orbits =
      std::vector<std::vector<TMapPoint>>(TOrbitGrid::Cells);
  std::vector<bool> Done = std::vector<bool>(TOrbitGrid::Cells, false);
  std::uint64_t Steps = 0;
};

TStreamed Stream(const std::vector<int>& Cells, int Length, const TMapPoint* Clip, int Threads) {
  TStreamed result;
  TOrbitStream stream(Cells, Length, Clip);
  std::vector<TCollector> sinks(Threads, TCollector(result.Orbits));
  std::vector<std::thread> helpers;
  for (int t = 1; t < Threads; ++t) helpers.emplace_back([&, t] { stream.Run(sinks[t], Threads); });
  stream.Run(sinks[0], Threads);
  for (std::thread& helper : helpers) helper.join();
  for (const TCollector& sink : sinks) {
    result.Steps += sink.Steps;
    for (int k = 0; k < TOrbitGrid::Cells; ++k)
      if (sink.Done[k]) result.Done[k] = true;
  }
  return result;
}

bool SameBits(double A, double B) {
  return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

struct TStreamCase {
  std::string Name;
  int Length;
  bool Clipped;
  int Every;  // the cells k with k % Every == 0
  int Threads;
};

class OrbitStreamTest : public ::testing::TestWithParam<TStreamCase> {};

// Orbit by orbit in grid order, the streamed points with the drawn colours are the stored set;
// a subset's orbits are the single-orbit generators' ones.
TEST_P(OrbitStreamTest, GivesTheStoredSetsPointsAndColours) {
  const TStreamCase& c = GetParam();
  const TMapPoint clip[2] = {{-0.6, 0.9}, {1.1, -0.4}};
  const TMapPoint* clipOrNull = c.Clipped ? clip : nullptr;
  constexpr std::uint32_t kSeed = 17;
  const std::vector<int> colours = TOrbitGrid::DrawColours(kSeed);

  std::vector<int> cells;
  for (int k = 0; k < TOrbitGrid::Cells; k += c.Every) cells.push_back(k);
  const TStreamed streamed = Stream(cells, c.Length, clipOrNull, c.Threads);

  TKvRealVectorList stored;
  if (c.Every == 1) {
    TOrbitGrid grid(c.Length, clipOrNull);
    grid.SetColourSeed(kSeed);
    ASSERT_TRUE(grid.Run(
        2, [] { return false; }, [](int) {}, stored));
  }
  std::size_t at = 0;  // the stored set's orbits follow each other in grid order
  std::uint64_t points = 0;
  for (int cell = 0; cell < TOrbitGrid::Cells; ++cell) {
    if (cell % c.Every != 0) {
      EXPECT_FALSE(streamed.Done[cell]) << "cell " << cell;
      continue;
    }
    ASSERT_TRUE(streamed.Done[cell]) << "cell " << cell;
    const std::vector<TMapPoint>& orbit = streamed.Orbits[cell];
    if (c.Every != 1) {
      TKvSet single;
      if (c.Clipped)
        ComputeOrbitClipped(TOrbitGrid::Start(cell), c.Length, colours[cell], clip[0], clip[1],
                            single);
      else
        ComputeOrbit(TOrbitGrid::Start(cell), c.Length, colours[cell], single);
      stored = std::move(single.RealVectors);
      at = 0;
    }
    ASSERT_LE(at + orbit.size(), stored.size()) << "cell " << cell;
    for (std::size_t k = 0; k < orbit.size(); ++k) {
      const TKvRealVectorList::Record& r = stored.Records()[at + k];
      ASSERT_TRUE(SameBits(orbit[k].X, r.v[0]) && SameBits(orbit[k].Y, r.v[1]) &&
                  r.v[2] == colours[cell])
          << "cell " << cell << ", point " << k;
    }
    at += orbit.size();
    points += orbit.size();
    if (c.Every != 1) {
      EXPECT_EQ(at, stored.size()) << "cell " << cell;
    }
  }
  EXPECT_EQ(at, stored.size());
  // Every step of a whole-plane orbit is kept but the escaping one, which is counted as a
  // step and gives no point: at most one more step than points per orbit.
  if (!c.Clipped) {
    EXPECT_GE(streamed.Steps, points);
    EXPECT_LE(streamed.Steps, points + cells.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrbitStreamTest,
    ::testing::Values(TStreamCase{"Length0", 0, false, 1, 2},
                      TStreamCase{"Length1", 1, false, 1, 3},
                      TStreamCase{"WholePlaneOneThread", 40, false, 1, 1},
                      TStreamCase{"WholePlaneThreeThreads", 40, false, 1, 3},
                      TStreamCase{"ClippedTwoThreads", 40, true, 1, 2},
                      TStreamCase{"OrbitsLongerThanABatch", 1300, false, 37, 2},
                      TStreamCase{"ClippedLongerThanABatch", 1300, true, 37, 3},
                      TStreamCase{"FewerOrbitsThanLanes", 700, false, 5000, 2}),
    [](const auto& info) { return info.param.Name; });

// A stop takes effect at once: the thread hands nothing more over and returns, whatever the
// length.
TEST(OrbitStream, StopsAfterTheRoundThatAsks) {
  std::vector<int> cells(TOrbitGrid::Cells);
  for (int k = 0; k < TOrbitGrid::Cells; ++k) cells[k] = k;
  TOrbitStream stream(cells, 100000000, nullptr);
  std::vector<std::vector<TMapPoint>> orbits(TOrbitGrid::Cells);
  std::vector<TCollector> sinks(2, TCollector(orbits));
  std::atomic<bool> stop{false};
  for (TCollector& sink : sinks) {
    sink.Stop = [&stop](int calls) {
      if (calls == 3) stop = true;
      return stop.load();
    };
  }
  std::thread helper([&] { stream.Run(sinks[1], 2); });
  stream.Run(sinks[0], 2);
  helper.join();
  for (const TCollector& sink : sinks) {
    EXPECT_LE(sink.Calls, 3);
    EXPECT_TRUE(sink.Stopped);
  }
}

}  // namespace
