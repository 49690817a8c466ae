// The main window under a burst of angle previews, as from a held arrow key on the angle
// selector: the computations of the name "small" supersede each other, so at most one computes
// at a time and only the last request's set is shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <functional>
#include <memory>
#include <numbers>

#include "HenonMap.h"
#include "MainWindowProbe.h"
#include "OrbitMessages.h"
#include "Wait.h"
#include "mainWin.h"

namespace {

// The main window, counting the sets it is handed.
class TCountingMain : public TfrmMain {
 public:
  TCountingMain() : TfrmMain(nullptr, 20) {}
  int SmallSets = 0;

 protected:
  void customEvent(QEvent* Event) override {
    if (Event->type() == TOrbitMessageEvent::OrbitsComputed) {
      const auto* m = static_cast<const TOrbitMessageEvent*>(Event);
      SmallSets += reinterpret_cast<const TKvSet*>(m->LParam)->Name == u"small";
    }
    TfrmMain::customEvent(Event);
  }
};

class MainWindowLoad : public ::testing::Test {
 protected:
  void TearDown() override {
    window.reset();
    SetAngle(std::numbers::pi / 2);
    EXPECT_TRUE(WaitUntil([] { return OrbitGenCount.load() == 0; }));
  }
  std::unique_ptr<TCountingMain> window;
};

// The grid's orbits at the current angle, coordinates only (the colours are random).
bool IsTheGridAtTheCurrentAngle(const TKvRealVectorList& Points, int Length) {
  std::size_t n = 0;
  TKvSet orbit;
  for (int i = -50; i <= 50; ++i) {
    for (int j = -50; j <= 50; ++j) {
      const TMapPoint start{static_cast<double>(static_cast<TKvR>(j) / 50),
                            static_cast<double>(static_cast<TKvR>(i) / 50)};
      ComputeOrbit(start, Length, 0, orbit);
      for (std::size_t k = 0; k < orbit.RealVectors.size(); ++k, ++n) {
        if (n >= Points.size()) return false;
        const auto& p = Points.Records()[n];
        if (p.v[0] != orbit.RealVectors.Element(k, 0) || p.v[1] != orbit.RealVectors.Element(k, 1))
          return false;
      }
    }
  }
  return n == Points.size();
}

}  // namespace

TEST_F(MainWindowLoad, HundredsOfPreviewsComputeOneAtATimeAndShowOnlyTheLast) {
  window = std::make_unique<TCountingMain>();
  TCountingMain& w = *window;
  w.show();
  ASSERT_TRUE(WaitUntil([&] {
    return OrbitGenCount.load() == 0 && TMainWindowProbe(w).FHaveHighRes &&
           !TMainWindowProbe(w).FLowRes.RealVectors.empty();
  }));
  w.SmallSets = 0;

  // Each preview queues the next behind itself, so the previews come as fast as the event loop
  // takes them, and every worker's result is queued behind the next preview.
  constexpr int kPreviews = 300;
  int made = 0;
  std::size_t mostComputing = 0;
  int mostAlive = 0;
  std::function<void()> preview = [&] {
    w.PreviewAngle(1.0 + 0.001 * made);
    ++made;
    mostComputing = std::max(mostComputing, OrbitGenRegistry().Computing(&w, u"small"));
    mostAlive = std::max(mostAlive, OrbitGenCount.load());
    if (made < kPreviews) QMetaObject::invokeMethod(&w, preview, Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(&w, preview, Qt::QueuedConnection);
  ASSERT_TRUE(WaitUntil([&] {
    mostComputing = std::max(mostComputing, OrbitGenRegistry().Computing(&w, u"small"));
    return made == kPreviews && OrbitGenCount.load() == 0;
  }));

  EXPECT_LE(mostComputing, 1u);
  EXPECT_EQ(w.SmallSets, 1) << "only the last request's set is handed over";
  EXPECT_EQ(GetAngle(), 1.0 + 0.001 * (kPreviews - 1));
  EXPECT_TRUE(IsTheGridAtTheCurrentAngle(TMainWindowProbe(w).FLowRes.RealVectors, 100));
  RecordProperty("MostWorkersAlive", mostAlive);
}
