// Workers by receiver: lets a receiver that goes away make sure that no worker delivers to it
// afterwards and that no worker it would have deleted is left behind.
//
// Receivers are opaque addresses; the registry delivers through one post function. It must
// outlive every worker it starts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OrbitGen.h"

class TOrbitGenRegistry {
 public:
  // Queues one message for Receiver. Called from the workers' threads with the registry's lock
  // held, so it must not call back into the registry.
  using TPost =
      std::function<void(void* Receiver, int Msg, std::uintptr_t WParam, std::intptr_t LParam)>;

  explicit TOrbitGenRegistry(TPost Post);
  TOrbitGenRegistry(const TOrbitGenRegistry&) = delete;
  TOrbitGenRegistry& operator=(const TOrbitGenRegistry&) = delete;

  // Starts a worker whose messages go to Receiver (see TOrbitGen for the messages).
  void Start(void* Receiver, int Length, std::u16string Name);
  void StartClipped(void* Receiver, int Length, std::u16string Name, TMapPoint TopLeft,
                    TMapPoint BottomRight);

  // Called on the receiver's thread while the receiver goes away, before its queue is
  // destroyed. From the moment it is called no message is posted to Receiver. It stops the
  // receiver's workers that are still computing (each as an abort would, for it alone), waits
  // until each has either deleted itself or delivered WM_ORBITSCOMPUTED, calls DropQueued to
  // discard the messages already queued for Receiver, and deletes every worker whose
  // WM_ORBITSCOMPUTED was delivered but not handled. When it returns none of the receiver's
  // workers is left.
  void Shutdown(void* Receiver, const std::function<void()>& DropQueued);

  // Workers of Receiver alive: still computing, or delivered and not yet deleted.
  std::size_t Alive(void* Receiver) const;
  // Workers of Receiver that have delivered WM_ORBITSCOMPUTED and are not yet deleted.
  std::size_t Unhandled(void* Receiver) const;

 private:
  struct TLink;
  void StartLinked(void* Receiver, int Length, std::u16string Name, const TMapPoint* Clip);

  TPost post_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<TLink>> links_;  // one per live worker
};
