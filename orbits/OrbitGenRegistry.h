// The registry: the one owner of the orbit workers, by receiver and job name.
//
// Its contract:
//  - The latest request wins. A new request for a job name supersedes the receiver's running
//    worker of that name, whose results are never delivered: it is stopped, nothing it posts
//    from then on reaches the receiver, and what it posted before (its set included) is dropped
//    when the receiver comes to it. The new worker waits until no older worker of the name
//    computes any more, so for one receiver at most one worker of a name computes at a time,
//    whatever the rate of requests.
//  - An abort request (RequestAbort) stops the workers running when it is made; what they
//    posted before is dropped in the same way.
//  - Every message goes out with the worker's ticket. The receiver asks Stands(ticket) when it
//    handles the message and drops it when the worker no longer stands (superseded, aborted or
//    gone): nothing of a stopped worker is handled after the stop, even a message already
//    queued. Requests and handling are both on the receiver's thread.
//  - The registry owns every worker it starts and is the only place that destroys one, always
//    on the receivers' thread (the GUI thread), never from the worker's own thread, and only
//    once the worker computes no more, so that destroying it (which joins its thread) never
//    waits for a computation:
//      * a worker that delivered its set is destroyed when the receiver hands it back with
//        Release, after taking the set over or dropping the message;
//      * a worker that stopped without delivering is reaped: the last thing its thread does is
//        call Wake, which arranges for Reap to run on the receivers' thread (the application
//        posts an event there); Reap destroys every worker whose thread has finished without
//        delivering. The other calls of the registry reap too;
//      * Shutdown destroys the receiver's workers when the receiver goes away. It alone waits:
//        for the stopped workers to finish the row they are in.
//  - A receiver learns that its last worker is gone from WhenNoneAlive.
//
// Receivers are opaque keys; the registry delivers through one post function. Destroying the
// registry stops and destroys the workers it still has.
#pragma once

#include <chrono>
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

// Names one worker of a registry for as long as the registry lives: tickets are never reused,
// so the ticket of a worker already destroyed names nothing. 0 is never a worker's.
using TOrbitGenTicket = std::uint64_t;

// A worker's standing: the one record of where it is, kept by the registry.
enum class TOrbitGenStanding {
  Waiting,     // started; waits until no older worker of its name computes
  Running,     // computing; its messages stand
  Delivered,   // its set is posted; it waits for the receiver to hand it back (Release)
  Superseded,  // a newer request for its name came: nothing of it is delivered any more
  Aborted,     // stopped by an abort request or by Shutdown, or ended without its set
  Gone,        // destroyed (or never a worker of this registry)
};

class TOrbitGenRegistry {
 public:
  // Queues one message for Receiver. Called from the workers' threads with the registry's lock
  // held, so it must not call back into the registry.
  using TPost = std::function<void(TOrbitReceiverKey Receiver, int Msg, std::uintptr_t WParam,
                                   std::intptr_t LParam, TOrbitGenTicket Ticket)>;
  // Arranges for Reap to be called soon on the receivers' thread. Called from a worker's
  // thread, without the registry's lock.
  using TWake = std::function<void()>;
  // Makes the worker of a start from the sink and the hooks the registry gives it.
  using TMake = std::function<std::unique_ptr<TOrbitGen>(TOrbitSink Sink, TOrbitGenHooks Hooks)>;

  TOrbitGenRegistry(TPost Post, TWake Wake);
  ~TOrbitGenRegistry();
  TOrbitGenRegistry(const TOrbitGenRegistry&) = delete;
  TOrbitGenRegistry& operator=(const TOrbitGenRegistry&) = delete;

  // Starts a worker whose messages go to Receiver (see TOrbitGen for the messages), superseding
  // Receiver's workers of the same name. Call these on the receiver's thread.
  TOrbitGenTicket Start(TOrbitReceiverKey Receiver, int Length, std::u16string Name);
  TOrbitGenTicket StartClipped(TOrbitReceiverKey Receiver, int Length, std::u16string Name,
                               TMapPoint TopLeft, TMapPoint BottomRight);
  // The same for a worker that Make constructs (named Name) from the sink and hooks it is given.
  TOrbitGenTicket StartMade(TOrbitReceiverKey Receiver, std::u16string Name, const TMake& Make);

  // The worker's standing; an abort requested since the worker was constructed counts as
  // Aborted.
  TOrbitGenStanding Standing(TOrbitGenTicket Ticket) const;
  // The worker's messages are to be handled: it is Running or Delivered.
  bool Stands(TOrbitGenTicket Ticket) const;

  // The receiver hands back the worker of a WM_ORBITSCOMPUTED message it has handled or
  // dropped; the registry destroys it. A ticket already gone is ignored.
  void Release(TOrbitGenTicket Ticket);
  // Destroys the workers that have finished without delivering. Call on the receivers' thread.
  void Reap();

  // Waits up to Limit until none of Receiver's workers computes any more (each has delivered
  // its set or finished), then reaps. Blocks the calling thread for that time. True when none
  // computes.
  bool WaitStopped(TOrbitReceiverKey Receiver, std::chrono::milliseconds Limit);

  // Calls Then on this thread once none of Receiver's workers is alive: at once when none is,
  // else from the registry call that destroys the last one. It replaces a Then given earlier
  // for Receiver and not yet called; an empty Then just withdraws that one.
  void WhenNoneAlive(TOrbitReceiverKey Receiver, std::function<void()> Then);

  // Called on the receiver's thread while the receiver goes away, before its queue is
  // destroyed. From the moment it is called no message is posted to Receiver and its pending
  // WhenNoneAlive is dropped. It stops the receiver's workers still computing (each as an abort
  // would, for it alone), waits until each has finished, calls DropQueued to discard the
  // messages already queued for Receiver, and destroys them all. When it returns none of the
  // receiver's workers is left.
  void Shutdown(TOrbitReceiverKey Receiver, const std::function<void()>& DropQueued);

  // Workers of Receiver alive: not yet destroyed.
  std::size_t Alive(TOrbitReceiverKey Receiver) const;
  // Workers of Receiver that have delivered their set and wait to be handed back.
  std::size_t Unhandled(TOrbitReceiverKey Receiver) const;
  // Workers of Receiver named Name that have passed their turn and are computing (a stopped one
  // until it has finished its row). Never more than one.
  std::size_t Computing(TOrbitReceiverKey Receiver, const std::u16string& Name) const;

 private:
  struct TLink;
  using PLink = std::shared_ptr<TLink>;

  void WaitTurn(const PLink& Link);
  void Finished(const PLink& Link);
  PLink Find(TOrbitGenTicket Ticket) const;  // with the lock held
  // Destroys the workers of Links (taken out of FLinks here), then calls the WhenNoneAlive of
  // each receiver left without a worker. Without the lock held.
  void Destroy(const std::vector<PLink>& Links);
  std::vector<PLink> Reapable() const;  // with the lock held

  TPost FPost;
  TWake FWake;
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<PLink> FLinks;  // one per live worker, in order of start
  TOrbitGenTicket FLastTicket = 0;
  struct TWhenNoneAlive {
    TOrbitReceiverKey Receiver;
    std::function<void()> Then;
  };
  std::vector<TWhenNoneAlive> FWhenNoneAlive;
};
