// The registry: the one owner of the workers. Superseding, receivers that go away, workers
// handed back, stopped workers reaped on the receivers' thread, and telling a receiver that its
// last worker is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "OrbitGenRegistry.h"
#include "OrbitTestSupport.h"

namespace {

// A receiver's queue, filled by the registry's post function.
struct TQueue {
  std::mutex Lock;
  std::vector<TMessage> Messages;
  std::vector<TOrbitGenTicket> Tickets;  // one per message

  std::vector<TMessage> Copy() {
    std::lock_guard<std::mutex> lock(Lock);
    return Messages;
  }
  std::vector<TOrbitGenTicket> CopyTickets() {
    std::lock_guard<std::mutex> lock(Lock);
    return Tickets;
  }
  int Count(int Msg) {
    int n = 0;
    for (const TMessage& m : Copy()) n += m.Msg == Msg;
    return n;
  }
  bool Has(int Msg) { return Count(Msg) > 0; }
  void Drop() {
    std::lock_guard<std::mutex> lock(Lock);
    Messages.clear();
    Tickets.clear();
  }
};

class OrbitGenRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  }

  // Waits for Condition as the receivers' thread would: reaping whenever woken.
  bool ReapUntil(const std::function<bool()>& Condition) {
    return WaitUntil([&] {
      if (Wakes.exchange(0) > 0) Registry.Reap();
      return Condition();
    });
  }

  // Hands back the workers of the WM_ORBITSCOMPUTED messages in Queue, as a receiver does.
  void ReleaseAll(TQueue& Queue) {
    const std::vector<TMessage> messages = Queue.Copy();
    const std::vector<TOrbitGenTicket> tickets = Queue.CopyTickets();
    for (std::size_t k = 0; k < messages.size(); ++k)
      if (messages[k].Msg == WM_ORBITSCOMPUTED) Registry.Release(tickets[k]);
  }

  // The receivers' queues, as the registry's post function fills them.
  static void Post(TOrbitReceiverKey Receiver, int Msg, std::uintptr_t WParam, std::intptr_t LParam,
                   TOrbitGenTicket Ticket) {
    TQueue* queue = static_cast<TQueue*>(Receiver.Address());
    std::lock_guard<std::mutex> lock(queue->Lock);
    queue->Messages.push_back({Msg, WParam, LParam});
    queue->Tickets.push_back(Ticket);
  }

  std::atomic<int> Wakes{0};
  TOrbitGenRegistry Registry{&Post, [this] { Wakes.fetch_add(1); }};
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
  EXPECT_EQ(OrbitGenCount.load(), 0);  // destroyed before Shutdown returns
  EXPECT_TRUE(a.Copy().empty());
}

TEST_F(OrbitGenRegistryTest, ShutdownDestroysWorkersWhoseResultWasNeverHandled) {
  TQueue a;
  Registry.Start(&a, 3, u"small");
  ASSERT_TRUE(WaitUntil([&] { return Registry.Unhandled(&a) == 1; }));
  EXPECT_TRUE(a.Has(WM_ORBITSCOMPUTED));
  Registry.Shutdown(&a, [&] { a.Drop(); });
  EXPECT_EQ(OrbitGenCount.load(), 0);  // destroyed before Shutdown returns
  EXPECT_EQ(Registry.Alive(&a), 0u);
  EXPECT_TRUE(a.Copy().empty());
}

TEST_F(OrbitGenRegistryTest, HandedBackWorkersLeaveAndOtherReceiversAreUntouched) {
  TQueue a, b;
  Registry.Start(&a, kLongRun, u"large");
  const TOrbitGenTicket ticket = Registry.Start(&b, 200, u"large");
  ASSERT_TRUE(WaitUntil([&] { return !a.Copy().empty(); }));
  Registry.Shutdown(&a, [&] { a.Drop(); });
  EXPECT_EQ(Registry.Alive(&a), 0u);

  // b's worker runs on and delivers everything; handing it back as a receiver does ends it.
  ASSERT_TRUE(WaitUntil([&] { return b.Has(WM_ORBITSCOMPUTED); }));
  const std::vector<TMessage> messages = b.Copy();
  auto* gen = reinterpret_cast<TOrbitGen*>(messages.back().WParam);
  EXPECT_EQ(messages, LargeRunMessages(gen));
  EXPECT_EQ(b.CopyTickets(), std::vector<TOrbitGenTicket>(messages.size(), ticket));
  EXPECT_EQ(Registry.Standing(ticket), TOrbitGenStanding::Delivered);
  TKvSet taken;
  taken.RealVectors = std::move(reinterpret_cast<TKvSet*>(messages.back().LParam)->RealVectors);
  EXPECT_FALSE(taken.RealVectors.empty());
  Registry.Release(ticket);
  EXPECT_EQ(Registry.Alive(&b), 0u);
  EXPECT_EQ(OrbitGenCount.load(), 0);
  EXPECT_EQ(Registry.Standing(ticket), TOrbitGenStanding::Gone);
  Registry.Release(ticket);                  // a ticket already gone names nothing
  Registry.Shutdown(&b, [&] { b.Drop(); });  // nothing left to do
}

// A new computation stops the receiver's running worker of the same name at once: from the
// start of the new one the old posts nothing and no longer stands, and the registry destroys it
// without the receiver. Other names and other receivers go on.
TEST_F(OrbitGenRegistryTest, ANewComputationSupersedesTheRunningWorkerOfItsName) {
  TQueue a, b;
  const TOrbitGenTicket oldTicket = Registry.Start(&a, kLongRun, u"large");
  Registry.Start(&b, 30, u"large");
  ASSERT_TRUE(WaitUntil([&] { return !a.Copy().empty(); }));
  Registry.Start(&a, 30, u"small");
  Registry.StartClipped(&a, 30, u"large", {-0.5, 0.5}, {0.5, -0.5});
  const std::size_t old = a.Copy().size();
  const TOrbitGenStanding standing = Registry.Standing(oldTicket);
  EXPECT_TRUE(standing == TOrbitGenStanding::Superseded || standing == TOrbitGenStanding::Gone);
  EXPECT_FALSE(Registry.Stands(oldTicket));

  // Both of a's new workers deliver; the old one goes without being handed back.
  ASSERT_TRUE(
      ReapUntil([&] { return a.Count(WM_ORBITSCOMPUTED) == 2 && b.Has(WM_ORBITSCOMPUTED); }));
  EXPECT_TRUE(ReapUntil([&] { return Registry.Alive(&a) == 2; }));
  EXPECT_EQ(Registry.Standing(oldTicket), TOrbitGenStanding::Gone);
  const std::vector<TMessage> messages = a.Copy();
  const std::vector<TOrbitGenTicket> tickets = a.CopyTickets();
  std::vector<std::u16string> names;
  for (std::size_t k = old; k < messages.size(); ++k) {
    EXPECT_NE(tickets[k], oldTicket) << "message " << k << " of the superseded worker";
    EXPECT_TRUE(Registry.Stands(tickets[k]));
    if (messages[k].Msg != WM_ORBITSCOMPUTED) continue;
    names.push_back(reinterpret_cast<TOrbitGen*>(messages[k].WParam)->Name());
    Registry.Release(tickets[k]);
  }
  EXPECT_EQ(names.size(), 2u);
  ReleaseAll(b);
  EXPECT_EQ(Registry.Alive(&a) + Registry.Alive(&b), 0u);
}

// A worker whose set is already queued when a newer one starts no longer stands: the receiver
// drops its message when it comes to it, and handing it back then finds it gone or destroys it.
TEST_F(OrbitGenRegistryTest, AQueuedSetOfASupersededWorkerIsWithdrawn) {
  TQueue a;
  const TOrbitGenTicket first = Registry.Start(&a, 3, u"small");
  ASSERT_TRUE(WaitUntil([&] { return Registry.Unhandled(&a) == 1; }));
  EXPECT_TRUE(Registry.Stands(first));
  const TOrbitGenTicket second = Registry.Start(&a, 3, u"small");
  EXPECT_FALSE(Registry.Stands(first));
  ASSERT_TRUE(WaitUntil([&] { return a.Count(WM_ORBITSCOMPUTED) == 2; }));
  EXPECT_EQ(a.CopyTickets(), (std::vector<TOrbitGenTicket>{first, second}));
  EXPECT_FALSE(Registry.Stands(first));
  EXPECT_TRUE(Registry.Stands(second));
  EXPECT_EQ(Registry.Unhandled(&a), 1u);
  ReleaseAll(a);
  EXPECT_TRUE(ReapUntil([&] { return Registry.Alive(&a) == 0; }));
}

// Hundreds of requests in a row: never more than one worker of the name computes, only the last
// request's set is delivered standing, and every worker is destroyed in the end.
TEST_F(OrbitGenRegistryTest, ABurstOfRequestsComputesOneAtATimeAndOnlyTheLastStands) {
  TQueue a;
  std::size_t mostComputing = 0;
  TOrbitGenTicket last = 0;
  for (int k = 0; k < 300; ++k) {
    last = Registry.Start(&a, 100 + k % 7, u"small");
    mostComputing = std::max(mostComputing, Registry.Computing(&a, u"small"));
  }
  ASSERT_TRUE(ReapUntil([&] {
    mostComputing = std::max(mostComputing, Registry.Computing(&a, u"small"));
    return Registry.Standing(last) == TOrbitGenStanding::Delivered;
  }));
  EXPECT_LE(mostComputing, 1u);
  ASSERT_TRUE(ReapUntil([&] { return Registry.Alive(&a) == Registry.Unhandled(&a); }));
  const std::vector<TMessage> messages = a.Copy();
  const std::vector<TOrbitGenTicket> tickets = a.CopyTickets();
  int standing = 0;
  for (std::size_t k = 0; k < messages.size(); ++k) {
    if (!Registry.Stands(tickets[k])) continue;
    ++standing;
    EXPECT_EQ(tickets[k], last);
    EXPECT_EQ(reinterpret_cast<TOrbitGen*>(messages[k].WParam)->Length(), 100 + 299 % 7);
  }
  EXPECT_EQ(standing, 1);
  ReleaseAll(a);
  EXPECT_TRUE(ReapUntil([&] { return Registry.Alive(&a) == 0; }));
}

// A stopped worker is not destroyed on its own thread: its thread wakes the receivers' thread,
// and Reap there destroys it.
TEST_F(OrbitGenRegistryTest, AStoppedWorkerWakesTheReceiversThreadWhichReapsIt) {
  TQueue a;
  const TOrbitGenTicket ticket = Registry.Start(&a, kLongRun, u"large");
  ASSERT_TRUE(WaitUntil([&] { return !a.Copy().empty(); }));
  EXPECT_TRUE(Registry.Stands(ticket));
  RequestAbort();
  EXPECT_EQ(Registry.Standing(ticket), TOrbitGenStanding::Aborted);
  ASSERT_TRUE(WaitUntil([&] { return Wakes.load() > 0; }));
  EXPECT_EQ(Registry.Alive(&a), 1u);
  EXPECT_EQ(OrbitGenCount.load(), 1);
  EXPECT_EQ(Registry.Computing(&a, u"large"), 0u);
  Registry.Reap();
  EXPECT_EQ(Registry.Alive(&a), 0u);
  EXPECT_EQ(OrbitGenCount.load(), 0);
  EXPECT_FALSE(a.Has(WM_ORBITSCOMPUTED));
}

TEST_F(OrbitGenRegistryTest, WaitStoppedWaitsForTheStoppingWorkersAndReapsThem) {
  TQueue a;
  Registry.Start(&a, kLongRun, u"large");
  ASSERT_TRUE(WaitUntil([&] { return !a.Copy().empty(); }));
  EXPECT_FALSE(Registry.WaitStopped(&a, std::chrono::milliseconds(1)));  // still computing
  RequestAbort();
  EXPECT_TRUE(Registry.WaitStopped(&a, std::chrono::seconds(120)));
  EXPECT_EQ(Registry.Alive(&a), 0u);
  EXPECT_EQ(OrbitGenCount.load(), 0);
}

// The receiver learns that its last worker is gone: once, from the call that destroys it, and
// only for the latest request; at once when it has none; never after it went away.
TEST_F(OrbitGenRegistryTest, WhenNoneAliveComesWithTheLastWorkerGone) {
  TQueue a, b;
  int earlier = 0, calls = 0;
  Registry.WhenNoneAlive(&a, [&] { ++calls; });
  EXPECT_EQ(calls, 1);  // none alive: at once

  Registry.Start(&a, 3, u"small");
  const TOrbitGenTicket large = Registry.Start(&a, kLongRun, u"large");
  Registry.Start(&b, kLongRun, u"large");
  Registry.WhenNoneAlive(&a, [&] { ++earlier; });
  Registry.WhenNoneAlive(&a, [&] { ++calls; });
  ASSERT_TRUE(WaitUntil([&] { return a.Has(WM_ORBITSCOMPUTED); }));
  ReleaseAll(a);
  EXPECT_EQ(calls, 1) << "the large worker is still there";
  Registry.Start(&a, 30, u"large");  // supersedes the long one
  ASSERT_TRUE(ReapUntil([&] {
    return Registry.Standing(large) == TOrbitGenStanding::Gone && a.Count(WM_ORBITSCOMPUTED) == 2;
  }));
  EXPECT_EQ(calls, 1);
  ReleaseAll(a);  // the small one's ticket is gone by now; the new large one is the last
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(earlier, 0) << "replaced before it was due";
  EXPECT_EQ(Registry.Alive(&a), 0u);
  EXPECT_EQ(Registry.Alive(&b), 1u) << "another receiver's worker does not count";

  int afterShutdown = 0;
  Registry.WhenNoneAlive(&b, [&] { ++afterShutdown; });
  Registry.Shutdown(&b, [&] { b.Drop(); });
  EXPECT_EQ(afterShutdown, 0);
  EXPECT_EQ(calls, 2);
}

TEST_F(OrbitGenRegistryTest, DestroyingTheRegistryStopsAndDestroysItsWorkers) {
  TQueue a;
  {
    TOrbitGenRegistry registry(
        [&](TOrbitReceiverKey, int Msg, std::uintptr_t WParam, std::intptr_t LParam,
            TOrbitGenTicket) {
          std::lock_guard<std::mutex> lock(a.Lock);
          a.Messages.push_back({Msg, WParam, LParam});
        },
        {});
    registry.Start(&a, kLongRun, u"large");
    registry.Start(&a, 3, u"small");
    ASSERT_TRUE(WaitUntil([&] { return a.Has(WM_ORBITSCOMPUTED); }));
  }
  EXPECT_EQ(OrbitGenCount.load(), 0);
}
