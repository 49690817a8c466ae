#include "OrbitGenRegistry.h"

#include <algorithm>

struct TOrbitGenRegistry::TLink {
  TOrbitReceiverKey Receiver{nullptr};
  std::u16string Name;
  TOrbitGen* Gen = nullptr;
  std::shared_ptr<TOrbitGenStanding> Standing;
  // Workers of the same receiver and name started before this one and not yet stopped
  // computing when it started: it waits for them.
  std::vector<std::shared_ptr<TLink>> Before;
  bool ReceiverGone = false;  // Shutdown has begun: post nothing more
  bool Superseded = false;    // a newer worker of the name was started: post nothing more
  bool Started = false;       // past its turn, not stopped then: computing
  bool Delivered = false;     // WM_ORBITSCOMPUTED went to the sink
  bool Gone = false;          // the worker's destructor has begun

  bool Stopped() const { return ReceiverGone || Superseded; }
  bool Done() const { return Delivered || Gone; }
};

TOrbitGenRegistry::TOrbitGenRegistry(TPost Post) : FPost(std::move(Post)) {}

void TOrbitGenRegistry::Start(TOrbitReceiverKey Receiver, int Length, std::u16string Name) {
  StartLinked(Receiver, Length, std::move(Name), nullptr);
}

void TOrbitGenRegistry::StartClipped(TOrbitReceiverKey Receiver, int Length, std::u16string Name,
                                     TMapPoint TopLeft, TMapPoint BottomRight) {
  const TMapPoint clip[2] = {TopLeft, BottomRight};
  StartLinked(Receiver, Length, std::move(Name), clip);
}

void TOrbitGenRegistry::WaitTurn(const std::shared_ptr<TLink>& Link) {
  std::unique_lock<std::mutex> lock(FLock);
  // A stopped worker goes on at once: it stops at its first abort test.
  FChanged.wait(lock, [&] {
    return Link->Stopped() || std::all_of(Link->Before.begin(), Link->Before.end(),
                                          [](const auto& before) { return before->Done(); });
  });
  Link->Before.clear();
  // A worker stopped before its turn computes nothing: it stops at its first abort test.
  Link->Started = !Link->Stopped();
}

void TOrbitGenRegistry::StartLinked(TOrbitReceiverKey Receiver, int Length, std::u16string Name,
                                    const TMapPoint* Clip) {
  auto link = std::make_shared<TLink>();
  link->Receiver = Receiver;
  link->Name = Name;
  TOrbitSink sink = [this, link](int Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    std::lock_guard<std::mutex> lock(FLock);
    // WM_ORBITSCOMPUTED is posted even for a superseded worker: the worker is the receiver's
    // to delete from then on, and the receiver drops the message by the worker's standing.
    if (!link->ReceiverGone && (Msg == WM_ORBITSCOMPUTED || !link->Superseded))
      FPost(link->Receiver, Msg, WParam, LParam, link->Standing);
    if (Msg == WM_ORBITSCOMPUTED) {
      link->Delivered = true;
      FChanged.notify_all();
    }
  };
  TOrbitGenHooks hooks;
  hooks.WaitTurn = [this, link] { WaitTurn(link); };
  hooks.OnGone = [this, link] {
    std::lock_guard<std::mutex> lock(FLock);
    link->Gone = true;
    FLinks.erase(std::find(FLinks.begin(), FLinks.end(), link));
    FChanged.notify_all();
  };
  // The worker's first message and its hooks wait for this lock: the link is complete first.
  std::lock_guard<std::mutex> lock(FLock);
  for (const auto& older : FLinks) {
    if (older->Receiver != Receiver || older->Name != Name) continue;
    // A worker whose destructor has begun waits in its hook for this lock, so it is whole.
    if (!older->Superseded) {
      older->Superseded = true;
      older->Standing->Withdraw();
      if (!older->Done()) older->Gen->Abort();
    }
    // Superseded earlier or now, it may still be finishing a row.
    if (!older->Done()) link->Before.push_back(older);
  }
  FChanged.notify_all();
  FLinks.push_back(link);
  try {
    if (Clip == nullptr)
      link->Gen = new TOrbitGen(std::move(sink), Length, std::move(Name), std::move(hooks));
    else
      link->Gen = new TOrbitGen(std::move(sink), Length, std::move(Name), Clip[0], Clip[1],
                                std::move(hooks));
  } catch (...) {
    FLinks.pop_back();
    throw;
  }
  link->Standing = std::make_shared<TOrbitGenStanding>(link->Gen->AbortGeneration());
}

void TOrbitGenRegistry::Shutdown(TOrbitReceiverKey Receiver,
                                 const std::function<void()>& DropQueued) {
  std::vector<std::shared_ptr<TLink>> mine;
  std::vector<TOrbitGen*> unhandled;
  {
    std::unique_lock<std::mutex> lock(FLock);
    for (const auto& link : FLinks) {
      if (link->Receiver != Receiver) continue;
      link->ReceiverGone = true;
      link->Standing->Withdraw();
      // A worker whose destructor has begun waits in its hook for this lock, so it is whole.
      link->Gen->Abort();
      mine.push_back(link);
    }
    FChanged.notify_all();
    FChanged.wait(lock, [&] {
      return std::all_of(mine.begin(), mine.end(), [](const auto& link) { return link->Done(); });
    });
    for (const auto& link : mine)
      if (!link->Gone) unhandled.push_back(link->Gen);
  }
  if (DropQueued) DropQueued();
  // Nobody else deletes these: their WM_ORBITSCOMPUTED was dropped or never posted.
  for (TOrbitGen* gen : unhandled) delete gen;
}

std::size_t TOrbitGenRegistry::Alive(TOrbitReceiverKey Receiver) const {
  std::lock_guard<std::mutex> lock(FLock);
  return std::count_if(FLinks.begin(), FLinks.end(),
                       [&](const auto& link) { return link->Receiver == Receiver; });
}

std::size_t TOrbitGenRegistry::Unhandled(TOrbitReceiverKey Receiver) const {
  std::lock_guard<std::mutex> lock(FLock);
  return std::count_if(FLinks.begin(), FLinks.end(), [&](const auto& link) {
    return link->Receiver == Receiver && link->Delivered;
  });
}

std::size_t TOrbitGenRegistry::Computing(TOrbitReceiverKey Receiver,
                                         const std::u16string& Name) const {
  std::lock_guard<std::mutex> lock(FLock);
  return std::count_if(FLinks.begin(), FLinks.end(), [&](const auto& link) {
    return link->Receiver == Receiver && link->Name == Name && link->Started && !link->Done();
  });
}
