// The worker's messages as Qt events, and receivers that go away while workers run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "OrbitMessages.h"
#include "OrbitTestSupport.h"
#include "Random.h"

namespace {

// A receiver as the main window is one: it takes the set over and hands the worker back.
class TReceiver : public QObject {
 public:
  ~TReceiver() override { ShutdownOrbitGens(this); }

  std::vector<QEvent::Type> Types;
  std::vector<TMessage> Messages;
  TKvSet Set;
  bool Computed = false;

 protected:
  void customEvent(QEvent* Event) override {
    const auto* m = static_cast<const TOrbitMessageEvent*>(Event);
    Types.push_back(Event->type());
    Messages.push_back({m->Msg, m->WParam, m->LParam});
    if (m->Msg == WM_ORBITSCOMPUTED) {
      TKvSet& points = *reinterpret_cast<TKvSet*>(m->LParam);
      Set.Name = points.Name;
      Set.RealVectors = std::move(points.RealVectors);
      ReleaseOrbitGen(*m);
      Computed = true;
    }
  }
};

class OrbitMessagesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  }
};

}  // namespace

TEST_F(OrbitMessagesTest, LargeRunPostsProgressThenTheSetInOrder) {
  RandomSeed(3);
  TReceiver r;
  StartOrbitGen(&r, 8, QStringLiteral("large"));
  ASSERT_TRUE(WaitUntil([&] { return r.Computed; }));
  ASSERT_EQ(r.Messages.size(), 103u);
  for (int k = 0; k <= 101; ++k) {
    EXPECT_EQ(r.Types[k], QEvent::User + 2);
    EXPECT_EQ(r.Messages[k], (TMessage{WM_ORBITPROGRESS, std::uintptr_t(k <= 100 ? k : 100), 100}));
  }
  EXPECT_EQ(r.Types[102], QEvent::User + 1);
  EXPECT_EQ(r.Messages[102].Msg, WM_ORBITSCOMPUTED);
  EXPECT_EQ(r.Set.Name, u"large");
  EXPECT_GT(r.Set.RealVectors.size(), 10201u);
  EXPECT_EQ(OrbitGenCount.load(), 0);
}

TEST_F(OrbitMessagesTest, ClippedRunKeepsItsRectangleAndSmallPostsOnlyTheSet) {
  TReceiver r;
  StartOrbitGenClipped(&r, 20, QStringLiteral("small"), {-0.3, 0.4}, {0.6, -0.1});
  ASSERT_TRUE(WaitUntil([&] { return r.Computed; }));
  EXPECT_EQ(r.Types, std::vector<QEvent::Type>{QEvent::Type(QEvent::User + 1)});
  EXPECT_EQ(r.Set.Name, u"small");
  ASSERT_FALSE(r.Set.RealVectors.empty());
  const TKvRealVectorList& points = r.Set.RealVectors;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points.Records()[i];
    ASSERT_TRUE(-0.3 <= p.v[0] && p.v[0] <= 0.6 && -0.1 <= p.v[1] && p.v[1] <= 0.4);
  }
}

TEST_F(OrbitMessagesTest, ReceiverDestroyedMidComputationGetsNothingMoreAndNoWorkerLeaks) {
  auto* r = new TReceiver;
  const TOrbitReceiverKey key(r);
  StartOrbitGen(r, 20000, QStringLiteral("large"));
  StartOrbitGen(r, 20000, QStringLiteral("large"));
  ASSERT_TRUE(WaitUntil([&] { return !r->Messages.empty(); }));
  EXPECT_FALSE(r->Computed);
  delete r;
  EXPECT_EQ(OrbitGenRegistry().Alive(key), 0u);
  EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  // Anything posted to the destroyed receiver would be delivered (and caught) here.
  WaitUntil([] { return false; }, std::chrono::seconds(0));
  QCoreApplication::processEvents();
}

TEST_F(OrbitMessagesTest, ReceiverDestroyedBeforeHandlingTheSetDestroysTheWorker) {
  auto* r = new TReceiver;
  StartOrbitGen(r, 3, QStringLiteral("small"));
  ASSERT_TRUE(WaitUntil([&] { return OrbitGenRegistry().Unhandled(r) == 1; }));
  EXPECT_EQ(OrbitGenCount.load(), 1);
  delete r;
  EXPECT_EQ(OrbitGenCount.load(), 0);
  QCoreApplication::processEvents();
}

namespace {

// Waits without handling events: what is posted stays queued.
bool WaitQueued(const std::function<bool()>& Condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Aborts the computation when it handles the report that the last row has started.
class TAbortingReceiver : public TReceiver {
 protected:
  void customEvent(QEvent* Event) override {
    TReceiver::customEvent(Event);
    const auto* m = static_cast<const TOrbitMessageEvent*>(Event);
    if (m->Msg == WM_ORBITPROGRESS && m->WParam == 100) RequestAbort();
  }
};

}  // namespace

// "Abort" after the set is already queued for the receiver: the set is not handed over, and the
// worker is destroyed all the same.
TEST_F(OrbitMessagesTest, AnAbortAfterTheSetWasPostedDeliversNothing) {
  TReceiver r;
  StartOrbitGen(&r, 30, QStringLiteral("large"));
  ASSERT_TRUE(WaitQueued([&] { return OrbitGenRegistry().Unhandled(&r) == 1; }));
  RequestAbort();
  EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(r.Computed);
  EXPECT_TRUE(r.Messages.empty()) << "queued progress is dropped too";
}

// An abort made while the last rows are computed and assembled: nothing more arrives, whatever
// phase the worker is in when the request is made.
TEST_F(OrbitMessagesTest, AnAbortDuringTheLastRowsAndAssemblyDeliversNothing) {
  TAbortingReceiver r;
  StartOrbitGen(&r, 1500, QStringLiteral("large"));
  ASSERT_TRUE(WaitUntil([&] { return r.Messages.size() >= 101; }));
  EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(r.Computed);
  EXPECT_EQ(r.Messages.size(), 101u);
}

// A newer computation of the name makes the receiver drop everything the older worker queued,
// its set included; the newer one's messages all arrive, in order.
TEST_F(OrbitMessagesTest, ASupersededWorkersQueuedMessagesAreDropped) {
  TReceiver r;
  StartOrbitGen(&r, 30, QStringLiteral("large"));
  ASSERT_TRUE(WaitQueued([&] { return OrbitGenRegistry().Unhandled(&r) == 1; }));
  StartOrbitGenClipped(&r, 30, QStringLiteral("large"), {-0.5, 0.5}, {0.5, -0.5});
  ASSERT_TRUE(WaitUntil([&] { return r.Computed; }));
  EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  ASSERT_EQ(r.Messages.size(), 103u);
  for (int k = 0; k <= 101; ++k)
    EXPECT_EQ(r.Messages[k], (TMessage{WM_ORBITPROGRESS, std::uintptr_t(k <= 100 ? k : 100), 100}));
  const TKvRealVectorList& points = r.Set.RealVectors;
  for (std::size_t i = 0; i < points.size(); ++i)
    ASSERT_LE(std::abs(points.Records()[i].v[0]), 0.5) << "a point of the whole-plane set";
}

// A stopped worker is destroyed from the event loop of the receivers' thread once its thread
// has finished, and the receiver then learns that its last worker is gone.
TEST_F(OrbitMessagesTest, StoppedWorkersAreReapedFromTheEventLoopAndTheReceiverIsTold) {
  TReceiver r;
  StartOrbitGen(&r, 20000, QStringLiteral("large"));
  ASSERT_TRUE(WaitUntil([&] { return !r.Messages.empty(); }));
  int told = 0;
  WhenOrbitGensGone(&r, [&] { ++told; });
  QCoreApplication::processEvents();
  EXPECT_EQ(told, 0);
  RequestAbort();
  ASSERT_TRUE(WaitQueued([&] { return OrbitGenRegistry().Computing(&r, u"large") == 0; }));
  EXPECT_EQ(OrbitGenRegistry().Alive(&r), 1u) << "destroyed on the receivers' thread only";
  EXPECT_TRUE(WaitUntil([&] { return told == 1; }));
  EXPECT_EQ(OrbitGenRegistry().Alive(&r), 0u);
  EXPECT_EQ(OrbitGenCount.load(), 0);
  EXPECT_FALSE(r.Computed);

  // None alive: told from the event loop, not at once; nothing once the receiver is gone.
  WhenOrbitGensGone(&r, [&] { ++told; });
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(WaitUntil([&] { return told == 2; }));
  auto* gone = new TReceiver;
  StartOrbitGen(gone, 20000, QStringLiteral("large"));
  WhenOrbitGensGone(gone, [&] { ++told; });
  delete gone;
  WaitUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(told, 2);
}

// The close query's wait: the stopping workers are waited for and destroyed, and a set already
// posted is handled at once.
TEST_F(OrbitMessagesTest, AwaitingTheWorkersHandsOverThePostedSets) {
  TReceiver r;
  StartOrbitGen(&r, 3, QStringLiteral("small"));
  StartOrbitGen(&r, 20000, QStringLiteral("large"));
  ASSERT_TRUE(WaitQueued([&] { return OrbitGenRegistry().Unhandled(&r) == 1; }));
  AwaitOrbitGens(&r, 1);
  EXPECT_TRUE(r.Computed);
  EXPECT_EQ(r.Set.Name, u"small");
  EXPECT_EQ(OrbitGenRegistry().Alive(&r), 1u);  // the large one computes on
  RequestAbort();
  AwaitOrbitGens(&r, 120000);
  EXPECT_EQ(OrbitGenRegistry().Alive(&r), 0u);
  EXPECT_EQ(OrbitGenCount.load(), 0);
}
