// The deep renderer: its buffers do not depend on the threads, it stops when asked, reports
// progress on the calling thread and refuses parameters it cannot draw.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "DeepRenderer.h"
#include "DeepTestSupport.h"
#include "OrbitGrid.h"
#include "Workers.h"

namespace {

TEST(DeepRenderer, BuffersDoNotDependOnTheThreads) {
  TDeepParams whole = DeepParams(kHalfPi, 300, 160, 90);
  whole.Shading = true;
  TDeepParams clipped = DeepParams(1.3284, 300, 160, 90);
  clipped.Clip = TDeepClip{{-0.4, 0.6}, {0.7, -0.2}};
  for (const TDeepParams& params : {whole, clipped}) {
    SetAngle(params.Angle);
    const TDeepPart one = Render(params, 1);
    EXPECT_EQ(one.Buffers.Width, 160);
    EXPECT_EQ(one.Buffers.CountsHits, params.Shading);
    std::size_t reached = 0;
    for (std::int32_t k : one.Buffers.Index) reached += k >= 0;
    EXPECT_GT(reached, 1000u);
    for (int threads : {2, 5})
      EXPECT_TRUE(Render(params, threads).Buffers == one.Buffers) << threads;
  }
}

// Frames of a sweep: pictures at their own angles computed at once, each thread reusing its
// buffers from frame to frame, equal to the pictures computed one by one at the map's angle.
TEST(DeepRenderer, PicturesAtTheirOwnAnglesAtOnceAreThoseOfTheMapsAngle) {
  TDeepParams shaded = DeepParams(1.3284, 300, 160, 90);
  shaded.Shading = true;
  const TDeepParams frames[2][2] = {
      {DeepParams(0.5, 300, 160, 90), shaded},
      {DeepParams(kHalfPi, 300, 160, 90), DeepParams(2.0, 300, 160, 90)}};
  TDeepPart expected[2][2];
  for (int t = 0; t < 2; ++t)
    for (int f = 0; f < 2; ++f) {
      SetAngle(frames[t][f].Angle);
      expected[t][f] = Render(frames[t][f], 1);
    }
  SetAngle(1.0);  // none of the frames' angles
  TDeepPart got[2][2];
  auto work = [&](int t) {
    TDeepRunOptions options;
    options.Threads = 1;
    options.OwnAngle = true;
    TDeepPart part;
    for (int f = 0; f < 2; ++f) {
      EXPECT_EQ(RenderDeep(frames[t][f], options, part), TDeepStatus::Done);
      got[t][f] = part;
    }
  };
  std::thread other(work, 1);
  work(0);
  other.join();
  for (int t = 0; t < 2; ++t)
    for (int f = 0; f < 2; ++f) EXPECT_TRUE(got[t][f].Buffers == expected[t][f].Buffers) << t << f;
}

TEST(DeepRenderer, ReportsProgressOnTheCallingThreadUpToEveryOrbitOfTheShard) {
  TDeepParams params = DeepParams(kHalfPi, 2000, 64, 36);
  params.Shard = 1;
  params.Shards = 4;
  std::vector<TDeepProgress> reports;
  bool elsewhere = false;
  const std::thread::id caller = std::this_thread::get_id();
  TDeepRunOptions options;
  options.Threads = 3;
  options.ProgressSeconds = 0;
  options.Progress = [&](const TDeepProgress& p) {
    elsewhere |= std::this_thread::get_id() != caller;
    reports.push_back(p);
  };
  TDeepPart part;
  EXPECT_EQ(RenderDeep(params, options, part), TDeepStatus::Done);
  EXPECT_FALSE(elsewhere);
  ASSERT_GE(reports.size(), 2u);
  for (std::size_t k = 1; k < reports.size(); ++k) {
    EXPECT_GE(reports[k].OrbitsDone, reports[k - 1].OrbitsDone);
    EXPECT_GE(reports[k].Steps, reports[k - 1].Steps);
  }
  const TDeepProgress& last = reports.back();
  EXPECT_EQ(last.Orbits, 2550u);  // k = 1, 5, …, 10197
  EXPECT_EQ(last.OrbitsDone, 2550u);
  EXPECT_GT(last.Steps, 2550u * 100);
  EXPECT_GT(last.StepsPerSecond, 0);
}

// However long the orbits, a stop ends the render within a round of steps; the part is then
// marked incomplete.
TEST(DeepRenderer, StopsWhenAsked) {
  const TDeepParams params = DeepParams(kHalfPi, 100000000, 32, 18);
  std::atomic<bool> stop{false};
  TDeepRunOptions options;
  options.Threads = 2;
  options.Stop = &stop;
  options.ProgressSeconds = 0;
  options.Progress = [&](const TDeepProgress&) { stop = true; };
  TDeepPart part;
  EXPECT_EQ(RenderDeep(params, options, part), TDeepStatus::Stopped);
  EXPECT_FALSE(part.Complete);

  // A stop already raised is seen while the buffers of a picture of 256 MiB each are filled:
  // none is filled whole, and the part is left without buffers.
  stop = true;
  EXPECT_EQ(RenderDeep(DeepParams(kHalfPi, 1, 8192, 8192), options, part), TDeepStatus::Stopped);
  EXPECT_TRUE(part.Buffers.Index.empty());
  const TIndexBuffers cut = MakeIndexBuffers(8192, 8192, true, &stop);
  EXPECT_LT(cut.Index.size(), std::size_t(8192) * 8192);
  EXPECT_TRUE(cut.Hits.empty());
  EXPECT_EQ(MakeIndexBuffers(64, 32, true, &stop).Index.size(), 0u);
  stop = false;
  EXPECT_EQ(MakeIndexBuffers(64, 32, true, &stop), MakeIndexBuffers(64, 32, true));
  EXPECT_EQ(MakeIndexBuffers(64, 32, true).Index, std::vector<std::int32_t>(64 * 32, -1));

  // An exception from the progress report stops the helpers and leaves the render.
  options.Stop = nullptr;
  options.Progress = [](const TDeepProgress&) { throw std::runtime_error("report failed"); };
  EXPECT_THROW(RenderDeep(params, options, part), std::runtime_error);
}

// Exits 0 when 256 threads asked for a 4096x4096 picture render under a 2 GB address-space
// limit, 2 when the memory for them cannot be had.
[[noreturn, maybe_unused]] void RenderManyThreadsUnderAnAddressLimit() {
  const rlimit limit{2000000000, 2000000000};
  setrlimit(RLIMIT_AS, &limit);
  const TDeepParams params = DeepParams(kHalfPi, 1, 4096, 4096);
  SetAngle(params.Angle);
  TDeepRunOptions options;
  options.Threads = 256;
  TDeepPart part;
  try {
    std::exit(RenderDeep(params, options, part) == TDeepStatus::Done ? 0 : 1);
  } catch (const std::bad_alloc&) {
    std::exit(2);
  }
}

// Every caller's threads are capped by the cores and the buffers' budget, whatever it asks for:
// 256 threads of a 4096x4096 picture under a 2 GB address-space limit render (each further
// thread took 64 MiB of buffers, 16 GiB in all).
TEST(DeepRendererDeathTest, ThreadsAskedForAreCappedByTheCoresAndTheBuffersBudget) {
  EXPECT_EQ(DeepThreads(256, 1920, 1080, false), CoreCount());
  EXPECT_EQ(DeepThreads(1024, 16384, 16384, false), 1);
  EXPECT_EQ(DeepThreads(1024, 16384, 8192, true), 1);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RenderManyThreadsUnderAnAddressLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(DeepRenderer, RefusesParametersItCannotDraw) {
  const TDeepParams good = DeepParams(kHalfPi, 10, 8, 8);
  TDeepParams otherAngle = good, negative = good, noShard = good, smaller = good;
  otherAngle.Angle = 1.0;
  negative.Length = -1;
  noShard.Shard = 3;
  noShard.Shards = 3;
  smaller.Width = -2;
  TDeepPart part;
  for (const TDeepParams& p : {otherAngle, negative, noShard, smaller})
    EXPECT_THROW(RenderDeep(p, {}, part), std::invalid_argument);
}

}  // namespace
