// Receivers that go away: no message after Shutdown, no worker left behind.
#include <gtest/gtest.h>

#include <algorithm>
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
  std::vector<POrbitGenStanding> CopyStandings() {
    std::lock_guard<std::mutex> lock(Lock);
    return Standings;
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

// A new computation stops the receiver's running worker of the same name at once: from the
// start of the new one the old posts nothing, and the old one's standing is withdrawn. Other
// names and other receivers go on.
TEST_F(OrbitGenRegistryTest, ANewComputationSupersedesTheRunningWorkerOfItsName) {
  TQueue a, b;
  Registry.Start(&a, kLongRun, u"large");
  Registry.Start(&b, 30, u"large");
  ASSERT_TRUE(WaitUntil([&] { return !a.Copy().empty(); }));
  Registry.Start(&a, 30, u"small");
  Registry.StartClipped(&a, 30, u"large", {-0.5, 0.5}, {0.5, -0.5});
  std::vector<TMessage> old;
  POrbitGenStanding oldStanding;
  {
    std::lock_guard<std::mutex> lock(a.Lock);
    old = a.Messages;
    oldStanding = a.Standings.front();
  }
  EXPECT_TRUE(oldStanding->Withdrawn());

  // Both of a's new workers deliver; each WM_ORBITSCOMPUTED is handled as a receiver does.
  auto computed = [](TQueue& q) {
    int n = 0;
    for (const TMessage& m : q.Copy()) n += m.Msg == WM_ORBITSCOMPUTED;
    return n;
  };
  ASSERT_TRUE(WaitUntil([&] { return computed(a) == 2 && computed(b) == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return Registry.Alive(&a) == 2; }));  // the old one is gone
  const std::vector<TMessage> messages = a.Copy();
  const std::vector<POrbitGenStanding> standings = a.CopyStandings();
  std::vector<std::u16string> names;
  for (std::size_t k = old.size(); k < messages.size(); ++k) {
    EXPECT_NE(standings[k], oldStanding) << "message " << k << " of the superseded worker";
    EXPECT_FALSE(standings[k]->Withdrawn());
    if (messages[k].Msg != WM_ORBITSCOMPUTED) continue;
    auto* gen = reinterpret_cast<TOrbitGen*>(messages[k].WParam);
    names.push_back(gen->Name());
    delete gen;
  }
  EXPECT_EQ(names.size(), 2u);
  for (const TMessage& m : b.Copy())
    if (m.Msg == WM_ORBITSCOMPUTED) delete reinterpret_cast<TOrbitGen*>(m.WParam);
}

// A worker whose set is already queued when a newer one starts is withdrawn too: the receiver
// drops its message (and deletes it) when it comes to it.
TEST_F(OrbitGenRegistryTest, AQueuedSetOfASupersededWorkerIsWithdrawn) {
  TQueue a;
  Registry.Start(&a, 3, u"small");
  ASSERT_TRUE(WaitUntil([&] { return Registry.Unhandled(&a) == 1; }));
  Registry.Start(&a, 3, u"small");
  ASSERT_TRUE(WaitUntil([&] { return Registry.Unhandled(&a) == 2; }));
  const std::vector<TMessage> messages = a.Copy();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(a.CopyStandings()[0]->Withdrawn());
  EXPECT_FALSE(a.CopyStandings()[1]->Withdrawn());
  for (const TMessage& m : messages) delete reinterpret_cast<TOrbitGen*>(m.WParam);
  EXPECT_EQ(Registry.Alive(&a), 0u);
}

// Hundreds of requests in a row: never more than one worker of the name computes, and of all
// the sets posted only the last request's still stands.
TEST_F(OrbitGenRegistryTest, ABurstOfRequestsComputesOneAtATimeAndOnlyTheLastStands) {
  TQueue a;
  std::size_t mostComputing = 0;
  for (int k = 0; k < 300; ++k) {
    Registry.Start(&a, 100 + k % 7, u"small");
    mostComputing = std::max(mostComputing, Registry.Computing(&a, u"small"));
  }
  ASSERT_TRUE(WaitUntil([&] {
    mostComputing = std::max(mostComputing, Registry.Computing(&a, u"small"));
    std::lock_guard<std::mutex> lock(a.Lock);
    for (std::size_t k = 0; k < a.Messages.size(); ++k)
      if (!a.Standings[k]->Withdrawn()) return true;
    return false;
  }));
  EXPECT_LE(mostComputing, 1u);
  ASSERT_TRUE(WaitUntil([&] { return Registry.Alive(&a) == Registry.Unhandled(&a); }));
  const std::vector<TMessage> messages = a.Copy();
  const std::vector<POrbitGenStanding> standings = a.CopyStandings();
  int standing = 0;
  for (std::size_t k = 0; k < messages.size(); ++k) {
    auto* gen = reinterpret_cast<TOrbitGen*>(messages[k].WParam);
    if (!standings[k]->Withdrawn()) {
      ++standing;
      EXPECT_EQ(gen->Length(), 100 + 299 % 7);
    }
    delete gen;
  }
  EXPECT_EQ(standing, 1);
  EXPECT_EQ(Registry.Alive(&a), 0u);
}
