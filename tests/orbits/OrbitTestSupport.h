// Helpers shared by the orbit tests: a message log that stands for a receiver's queue, and
// waiting for a condition that other threads bring about.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "HenonMap.h"
#include "OrbitGen.h"
#include "Wait.h"

struct TMessage {
  int Msg;
  std::uintptr_t WParam;
  std::intptr_t LParam;
  bool operator==(const TMessage&) const = default;
};

// A receiver's queue: a mutex and a list. With HoldFirst (or HoldAt) the sink stops at the
// first message (or the message of that index) until Release, which lets a test act at a known
// point of a worker's run.
class TMessageLog {
 public:
  explicit TMessageLog(bool HoldFirst = false) : FHoldAt(HoldFirst ? 0 : kNoHold) {}

  // Call before the worker starts.
  void HoldAt(std::size_t Index) { FHoldAt = Index; }

  TOrbitSink Sink() {
    return [this](int Msg, std::uintptr_t WParam, std::intptr_t LParam) {
      std::unique_lock<std::mutex> lock(FLock);
      FMessages.push_back({Msg, WParam, LParam});
      FChanged.notify_all();
      if (FMessages.size() == FHoldAt + 1)
        FChanged.wait(lock, [this] { return FHoldAt == kNoHold; });
    };
  }

  void Release() {
    std::lock_guard<std::mutex> lock(FLock);
    FHoldAt = kNoHold;
    FChanged.notify_all();
  }

  // Waits until the log holds at least Count messages; false on time-out.
  bool WaitForCount(std::size_t Count, std::chrono::seconds Limit = std::chrono::seconds(120)) {
    std::unique_lock<std::mutex> lock(FLock);
    return FChanged.wait_for(lock, Limit, [&] { return FMessages.size() >= Count; });
  }

  bool WaitFor(int Msg, std::chrono::seconds Limit = std::chrono::seconds(120)) {
    std::unique_lock<std::mutex> lock(FLock);
    return FChanged.wait_for(lock, Limit, [&] {
      for (const TMessage& m : FMessages)
        if (m.Msg == Msg) return true;
      return false;
    });
  }

  std::vector<TMessage> Messages() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FMessages;
  }

 private:
  static constexpr std::size_t kNoHold = ~std::size_t{0};
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<TMessage> FMessages;
  std::size_t FHoldAt;
};

// The messages a whole run of a "large" worker delivers.
inline std::vector<TMessage> LargeRunMessages(const TOrbitGen* Gen) {
  std::vector<TMessage> expected;
  for (int k = 0; k <= 100; ++k) expected.push_back({WM_ORBITPROGRESS, std::uintptr_t(k), 100});
  expected.push_back({WM_ORBITPROGRESS, 100, 100});
  expected.push_back({WM_ORBITSCOMPUTED, reinterpret_cast<std::uintptr_t>(Gen),
                      reinterpret_cast<std::intptr_t>(&Gen->Points())});
  return expected;
}

// Bitwise equality of two point lists (NaNs included).
inline bool SamePoints(const TKvRealVectorList& A, const TKvRealVectorList& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    const auto &ra = A.Records()[i], &rb = B.Records()[i];
    if (TKvRealVectorList::IsCompactRecord(ra) && TKvRealVectorList::IsCompactRecord(rb)) {
      if (std::memcmp(&ra, &rb, sizeof ra) != 0) return false;
      continue;
    }
    const TKvRArray a = A.Get(i), b = B.Get(i);
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (std::memcmp(&a[k], &b[k], 10) != 0) return false;
  }
  return true;
}

// Sets the angle for one test and restores the previous one afterwards.
class TAngleScope {
 public:
  explicit TAngleScope(double Alpha) : FSaved(GetAngle()) { SetAngle(Alpha); }
  ~TAngleScope() { SetAngle(FSaved); }

 private:
  double FSaved;
};
