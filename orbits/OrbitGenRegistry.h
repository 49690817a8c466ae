// Workers by receiver and job name.
//
//  - A new computation supersedes the receiver's workers of the same name: they are stopped
//    (or, when they have already begun delivering, their messages are withdrawn) and the new
//    worker waits until none of them computes any more. So for one receiver at most one worker
//    of a name computes at a time, whatever the rate of requests.
//  - Every message goes out with the worker's standing. The receiver asks it when it handles
//    the message and drops the messages of a worker withdrawn or aborted since they were
//    posted: nothing of a stopped, superseded or aborted worker is handled after the stop,
//    even a message already queued. (Requests and handling are both on the receiver's thread.)
//  - A receiver that goes away (Shutdown) makes sure that no worker delivers to it afterwards
//    and that no worker it would have deleted is left behind.
//
// Receivers are opaque keys; the registry delivers through one post function. It must outlive
// every worker it starts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OrbitGen.h"

// A receiver's identity for the registry: its address taken as a number, never dereferenced
// by the registry, so a key stays usable (and comparable) after its receiver is gone.
class TOrbitReceiverKey {
 public:
  TOrbitReceiverKey(const void* Receiver)  // NOLINT: implicit, a receiver stands for its key
      : FValue(reinterpret_cast<std::uintptr_t>(Receiver)) {}
  bool operator==(const TOrbitReceiverKey&) const = default;
  // The receiver's address, for the post function.
  void* Address() const { return reinterpret_cast<void*>(FValue); }

 private:
  std::uintptr_t FValue;
};

// One worker's standing, shared by the registry and every message the worker posts.
class TOrbitGenStanding {
 public:
  explicit TOrbitGenStanding(std::uint64_t AbortGeneration) : FAbortGeneration(AbortGeneration) {}

  // The worker was stopped or superseded, or an abort was requested after it was constructed:
  // its messages are to be dropped when handled. For a dropped WM_ORBITSCOMPUTED the receiver
  // deletes the worker, as for a handled one.
  bool Withdrawn() const { return FWithdrawn.load() || AbortRequested.load() != FAbortGeneration; }
  void Withdraw() { FWithdrawn.store(true); }

 private:
  std::uint64_t FAbortGeneration;
  std::atomic<bool> FWithdrawn{false};
};
using POrbitGenStanding = std::shared_ptr<const TOrbitGenStanding>;

class TOrbitGenRegistry {
 public:
  // Queues one message for Receiver. Called from the workers' threads with the registry's lock
  // held, so it must not call back into the registry.
  using TPost = std::function<void(TOrbitReceiverKey Receiver, int Msg, std::uintptr_t WParam,
                                   std::intptr_t LParam, const POrbitGenStanding& Standing)>;

  explicit TOrbitGenRegistry(TPost Post);
  TOrbitGenRegistry(const TOrbitGenRegistry&) = delete;
  TOrbitGenRegistry& operator=(const TOrbitGenRegistry&) = delete;

  // Starts a worker whose messages go to Receiver (see TOrbitGen for the messages), superseding
  // Receiver's workers of the same name. Call it on the receiver's thread.
  void Start(TOrbitReceiverKey Receiver, int Length, std::u16string Name);
  void StartClipped(TOrbitReceiverKey Receiver, int Length, std::u16string Name, TMapPoint TopLeft,
                    TMapPoint BottomRight);

  // Called on the receiver's thread while the receiver goes away, before its queue is
  // destroyed. From the moment it is called no message is posted to Receiver. It stops the
  // receiver's workers that are still computing (each as an abort would, for it alone), waits
  // until each has either deleted itself or delivered WM_ORBITSCOMPUTED, calls DropQueued to
  // discard the messages already queued for Receiver, and deletes every worker whose
  // WM_ORBITSCOMPUTED was delivered but not handled. When it returns none of the receiver's
  // workers is left.
  void Shutdown(TOrbitReceiverKey Receiver, const std::function<void()>& DropQueued);

  // Workers of Receiver alive: still computing, or delivered and not yet deleted.
  std::size_t Alive(TOrbitReceiverKey Receiver) const;
  // Workers of Receiver that have delivered WM_ORBITSCOMPUTED and are not yet deleted.
  std::size_t Unhandled(TOrbitReceiverKey Receiver) const;
  // Workers of Receiver named Name that have passed their turn and are computing (an aborted
  // one until it has stopped). Never more than one.
  std::size_t Computing(TOrbitReceiverKey Receiver, const std::u16string& Name) const;

 private:
  struct TLink;
  void StartLinked(TOrbitReceiverKey Receiver, int Length, std::u16string Name,
                   const TMapPoint* Clip);
  void WaitTurn(const std::shared_ptr<TLink>& Link);

  TPost FPost;
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<std::shared_ptr<TLink>> FLinks;  // one per live worker, in order of start
};
