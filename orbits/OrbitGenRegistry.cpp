#include "OrbitGenRegistry.h"

#include <algorithm>

using enum TOrbitGenStanding;

struct TOrbitGenRegistry::TLink {
  TOrbitReceiverKey Receiver{nullptr};
  std::u16string Name;
  TOrbitGenTicket Ticket = 0;
  std::uint64_t AbortGeneration = 0;  // the worker's
  std::unique_ptr<TOrbitGen> Gen;
  TOrbitGenStanding Standing = Waiting;
  bool Started = false;   // passed its turn while it still stood
  bool Finished = false;  // its thread has run its course
  // Workers of the same receiver and name started before this one and still computing when it
  // started: it waits for them.
  std::vector<PLink> Before;

  // Still inside its computation: neither delivered nor finished.
  bool Computes() const { return !Finished && Standing != Delivered && Standing != Gone; }
  // Its set was not delivered, or was withdrawn since: destroyed as soon as it has finished.
  bool Reapable() const { return Finished && Standing != Delivered && Standing != Gone; }
  // Stops it for good; nothing more of it is posted.
  void Stop(TOrbitGenStanding Why) {
    if (Standing == Waiting || Standing == Running || Standing == Delivered) Standing = Why;
    if (!Finished) Gen->Abort();
  }
};

TOrbitGenRegistry::TOrbitGenRegistry(TPost Post, TWake Wake)
    : FPost(std::move(Post)), FWake(std::move(Wake)) {}

TOrbitGenRegistry::~TOrbitGenRegistry() {
  std::vector<PLink> all;
  {
    std::unique_lock<std::mutex> lock(FLock);
    FWhenNoneAlive.clear();
    for (const PLink& link : FLinks) link->Stop(Aborted);
    FChanged.notify_all();
    all = FLinks;
    FChanged.wait(lock, [&] {
      return std::all_of(all.begin(), all.end(), [](const PLink& link) { return link->Finished; });
    });
  }
  Destroy(all);
}

TOrbitGenTicket TOrbitGenRegistry::Start(TOrbitReceiverKey Receiver, int Length,
                                         std::u16string Name) {
  const std::u16string name = Name;
  return StartMade(Receiver, std::move(Name), [&](TOrbitSink Sink, TOrbitGenHooks Hooks) {
    return std::make_unique<TOrbitGen>(std::move(Sink), Length, name, std::move(Hooks));
  });
}

TOrbitGenTicket TOrbitGenRegistry::StartClipped(TOrbitReceiverKey Receiver, int Length,
                                                std::u16string Name, TMapPoint TopLeft,
                                                TMapPoint BottomRight) {
  const std::u16string name = Name;
  return StartMade(Receiver, std::move(Name), [&](TOrbitSink Sink, TOrbitGenHooks Hooks) {
    return std::make_unique<TOrbitGen>(std::move(Sink), Length, name, TopLeft, BottomRight,
                                       std::move(Hooks));
  });
}

TOrbitGenTicket TOrbitGenRegistry::StartMade(TOrbitReceiverKey Receiver, std::u16string Name,
                                             const TMake& Make) {
  auto link = std::make_shared<TLink>();
  link->Receiver = Receiver;
  link->Name = std::move(Name);
  TOrbitSink sink = [this, link](int Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    std::lock_guard<std::mutex> lock(FLock);
    // Superseded or stopped: nothing of it reaches the receiver any more.
    if (link->Standing != Running) return;
    if (Msg == WM_ORBITSCOMPUTED) {
      link->Standing = Delivered;
      FChanged.notify_all();
    }
    FPost(link->Receiver, Msg, WParam, LParam, link->Ticket);
  };
  TOrbitGenHooks hooks;
  hooks.WaitTurn = [this, link] { WaitTurn(link); };
  hooks.OnFinished = [this, link] { Finished(link); };

  std::vector<PLink> reapable;
  {
    // The worker's first message and its hooks wait for this lock: the link is complete first.
    std::lock_guard<std::mutex> lock(FLock);
    link->Ticket = ++FLastTicket;
    for (const PLink& older : FLinks) {
      if (older->Receiver != Receiver || older->Name != link->Name) continue;
      older->Stop(Superseded);
      // Superseded now or earlier, it may still be finishing a row.
      if (older->Computes()) link->Before.push_back(older);
    }
    FChanged.notify_all();
    FLinks.push_back(link);
    try {
      link->Gen = Make(std::move(sink), std::move(hooks));
    } catch (...) {
      FLinks.pop_back();
      throw;
    }
    link->AbortGeneration = link->Gen->AbortGeneration();
    // Among them the superseded workers whose set was still waiting to be handled.
    reapable = Reapable();
  }
  Destroy(reapable);
  return link->Ticket;
}

void TOrbitGenRegistry::WaitTurn(const PLink& Link) {
  std::unique_lock<std::mutex> lock(FLock);
  // A stopped worker goes on at once: it stops at its first abort test.
  FChanged.wait(lock, [&] {
    return Link->Standing != Waiting ||
           std::all_of(Link->Before.begin(), Link->Before.end(),
                       [](const PLink& before) { return !before->Computes(); });
  });
  Link->Before.clear();
  if (Link->Standing == Waiting) {
    Link->Standing = Running;
    Link->Started = true;
  }
}

void TOrbitGenRegistry::Finished(const PLink& Link) {
  bool reap;
  {
    std::lock_guard<std::mutex> lock(FLock);
    Link->Finished = true;
    if (Link->Standing == Waiting || Link->Standing == Running) Link->Standing = Aborted;
    reap = Link->Reapable();
    FChanged.notify_all();
  }
  // The worker may be destroyed from here on, but only by joining this thread.
  if (reap && FWake) FWake();
}

TOrbitGenRegistry::PLink TOrbitGenRegistry::Find(TOrbitGenTicket Ticket) const {
  for (const PLink& link : FLinks)
    if (link->Ticket == Ticket) return link;
  return nullptr;
}

std::vector<TOrbitGenRegistry::PLink> TOrbitGenRegistry::Reapable() const {
  std::vector<PLink> links;
  for (const PLink& link : FLinks)
    if (link->Reapable()) links.push_back(link);
  return links;
}

void TOrbitGenRegistry::Destroy(const std::vector<PLink>& Links) {
  if (Links.empty()) return;
  std::vector<std::unique_ptr<TOrbitGen>> gens;
  std::vector<std::function<void()>> thens;
  {
    std::lock_guard<std::mutex> lock(FLock);
    for (const PLink& link : Links) {
      const auto at = std::find(FLinks.begin(), FLinks.end(), link);
      if (at == FLinks.end()) continue;
      gens.push_back(std::move(link->Gen));
      link->Standing = Gone;
      FLinks.erase(at);
    }
    for (auto at = FWhenNoneAlive.begin(); at != FWhenNoneAlive.end();) {
      const bool alive = std::any_of(FLinks.begin(), FLinks.end(), [&](const PLink& link) {
        return link->Receiver == at->Receiver;
      });
      if (alive) {
        ++at;
      } else {
        thens.push_back(std::move(at->Then));
        at = FWhenNoneAlive.erase(at);
      }
    }
    FChanged.notify_all();
  }
  // Each has delivered its set or finished: joining waits for nothing but its thread's exit
  // (whose last act, the OnFinished hook, takes the lock this no longer holds).
  gens.clear();
  for (const auto& then : thens) then();
}

TOrbitGenStanding TOrbitGenRegistry::Standing(TOrbitGenTicket Ticket) const {
  std::lock_guard<std::mutex> lock(FLock);
  const PLink link = Find(Ticket);
  if (!link) return Gone;
  const bool live =
      link->Standing == Waiting || link->Standing == Running || link->Standing == Delivered;
  if (live && AbortRequested.load() != link->AbortGeneration) return Aborted;
  return link->Standing;
}

bool TOrbitGenRegistry::Stands(TOrbitGenTicket Ticket) const {
  const TOrbitGenStanding standing = Standing(Ticket);
  return standing == Running || standing == Delivered;
}

void TOrbitGenRegistry::Release(TOrbitGenTicket Ticket) {
  std::vector<PLink> links;
  {
    std::lock_guard<std::mutex> lock(FLock);
    links = Reapable();
    // A delivered worker may still be returning from its last message; one withdrawn since is
    // reaped once it has finished.
    const PLink link = Find(Ticket);
    if (link && link->Standing == Delivered) links.push_back(link);
  }
  Destroy(links);
}

void TOrbitGenRegistry::Reap() {
  std::vector<PLink> links;
  {
    std::lock_guard<std::mutex> lock(FLock);
    links = Reapable();
  }
  Destroy(links);
}

bool TOrbitGenRegistry::WaitStopped(TOrbitReceiverKey Receiver, std::chrono::milliseconds Limit) {
  bool stopped;
  {
    std::unique_lock<std::mutex> lock(FLock);
    stopped = FChanged.wait_for(lock, Limit, [&] {
      return std::none_of(FLinks.begin(), FLinks.end(), [&](const PLink& link) {
        return link->Receiver == Receiver && link->Computes();
      });
    });
  }
  Reap();
  return stopped;
}

void TOrbitGenRegistry::WhenNoneAlive(TOrbitReceiverKey Receiver, std::function<void()> Then) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    std::erase_if(FWhenNoneAlive,
                  [&](const TWhenNoneAlive& when) { return when.Receiver == Receiver; });
    if (!Then) return;
    const bool alive = std::any_of(FLinks.begin(), FLinks.end(),
                                   [&](const PLink& link) { return link->Receiver == Receiver; });
    if (alive) {
      FWhenNoneAlive.push_back({Receiver, std::move(Then)});
      return;
    }
  }
  Then();
}

void TOrbitGenRegistry::Shutdown(TOrbitReceiverKey Receiver,
                                 const std::function<void()>& DropQueued) {
  std::vector<PLink> mine;
  {
    std::unique_lock<std::mutex> lock(FLock);
    std::erase_if(FWhenNoneAlive,
                  [&](const TWhenNoneAlive& when) { return when.Receiver == Receiver; });
    for (const PLink& link : FLinks) {
      if (link->Receiver != Receiver) continue;
      link->Stop(Aborted);
      mine.push_back(link);
    }
    FChanged.notify_all();
    FChanged.wait(lock, [&] {
      return std::all_of(mine.begin(), mine.end(),
                         [](const PLink& link) { return link->Finished; });
    });
  }
  if (DropQueued) DropQueued();
  Destroy(mine);
}

std::size_t TOrbitGenRegistry::Alive(TOrbitReceiverKey Receiver) const {
  std::lock_guard<std::mutex> lock(FLock);
  return std::count_if(FLinks.begin(), FLinks.end(),
                       [&](const PLink& link) { return link->Receiver == Receiver; });
}

std::size_t TOrbitGenRegistry::Unhandled(TOrbitReceiverKey Receiver) const {
  std::lock_guard<std::mutex> lock(FLock);
  return std::count_if(FLinks.begin(), FLinks.end(), [&](const PLink& link) {
    return link->Receiver == Receiver && link->Standing == Delivered;
  });
}

std::size_t TOrbitGenRegistry::Computing(TOrbitReceiverKey Receiver,
                                         const std::u16string& Name) const {
  std::lock_guard<std::mutex> lock(FLock);
  return std::count_if(FLinks.begin(), FLinks.end(), [&](const PLink& link) {
    return link->Receiver == Receiver && link->Name == Name && link->Started && link->Computes();
  });
}
