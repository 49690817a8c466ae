// Receivers that go away: no message after Shutdown, no worker left behind.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "OrbitGenRegistry.h"
#include "OrbitTestSupport.h"

namespace {

// A receiver's queue, filled by the registry's post function.
struct TQueue {
  std::mutex Lock;
  std::vector<TMessage> Messages;
  std::vector<POrbitGenStanding> Standings;  // one per message

  std::vector<TMessage> Copy() {
    std::lock_guard<std::mutex> lock(Lock);
    return Messages;
  }
  bool Has(int Msg) {
    for (const TMessage& m : Copy())
      if (m.Msg == Msg) return true;
    return false;
  }
  void Drop() {
    std::lock_guard<std::mutex> lock(Lock);
    Messages.clear();
    Standings.clear();
  }
};

class OrbitGenRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  }

  TOrbitGenRegistry Registry{[](TOrbitReceiverKey Receiver, int Msg, std::uintptr_t WParam,
                                std::intptr_t LParam, const POrbitGenStanding& Standing) {
    TQueue* queue = static_cast<TQueue*>(Receiver.Address());
    std::lock_guard<std::mutex> lock(queue->Lock);
    queue->Messages.push_back({Msg, WParam, LParam});
    queue->Standings.push_back(Standing);
  }};
};

// Long enough that a worker is still on its first rows when the test acts.
constexpr int kLongRun = 20000;

}  // namespace

TEST_F(OrbitGenRegistryTest, ShutdownStopsRunningWorkersAndNothingIsPostedAfter) {
  TQueue a;
  Registry.Start(&a, kLongRun, u"large");
  Registry.StartClipped(&a, kLongRun, u"large", {-0.5, 0.5}, {0.5, -0.5});
  ASSERT_TRUE(WaitUntil([&] { return !a.Copy().empty(); }));
  bool dropped = false;
  Registry.Shutdown(&a, [&] {
    dropped = true;
    a.Drop();
  });
  EXPECT_TRUE(dropped);
  EXPECT_EQ(Registry.Alive(&a), 0u);
  EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  EXPECT_TRUE(a.Copy().empty());
}

TEST_F(OrbitGenRegistryTest, ShutdownDeletesWorkersWhoseResultWasNeverHandled) {
  TQueue a;
  Registry.Start(&a, 3, u"small");
  ASSERT_TRUE(WaitUntil([&] { return Registry.Unhandled(&a) == 1; }));
  EXPECT_TRUE(a.Has(WM_ORBITSCOMPUTED));
  Registry.Shutdown(&a, [&] { a.Drop(); });
  EXPECT_EQ(OrbitGenCount.load(), 0);  // deleted before Shutdown returns
  EXPECT_EQ(Registry.Alive(&a), 0u);
  EXPECT_TRUE(a.Copy().empty());
}

TEST_F(OrbitGenRegistryTest, HandledWorkersLeaveAndOtherReceiversAreUntouched) {
  TQueue a, b;
  Registry.Start(&a, kLongRun, u"large");
  Registry.Start(&b, 200, u"large");
  ASSERT_TRUE(WaitUntil([&] { return !a.Copy().empty(); }));
  Registry.Shutdown(&a, [&] { a.Drop(); });
  EXPECT_EQ(Registry.Alive(&a), 0u);

  // b's worker runs on and delivers everything; handling it as a receiver does ends it.
  ASSERT_TRUE(WaitUntil([&] { return b.Has(WM_ORBITSCOMPUTED); }));
  const std::vector<TMessage> messages = b.Copy();
  auto* gen = reinterpret_cast<TOrbitGen*>(messages.back().WParam);
  EXPECT_EQ(messages, LargeRunMessages(gen));
  TKvSet taken;
  taken.RealVectors = std::move(reinterpret_cast<TKvSet*>(messages.back().LParam)->RealVectors);
  EXPECT_FALSE(taken.RealVectors.empty());
  delete gen;
  EXPECT_EQ(Registry.Alive(&b), 0u);
  Registry.Shutdown(&b, [&] { b.Drop(); });  // nothing left to do
}
