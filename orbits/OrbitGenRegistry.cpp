#include "OrbitGenRegistry.h"

#include <algorithm>

struct TOrbitGenRegistry::TLink {
  void* Receiver = nullptr;
  TOrbitGen* Gen = nullptr;
  bool ReceiverGone = false;  // Shutdown has begun: post nothing more
  bool Delivered = false;     // WM_ORBITSCOMPUTED went to the sink
  bool Gone = false;          // the worker's destructor has begun
};

TOrbitGenRegistry::TOrbitGenRegistry(TPost Post) : post_(std::move(Post)) {}

void TOrbitGenRegistry::Start(void* Receiver, int Length, std::u16string Name) {
  StartLinked(Receiver, Length, std::move(Name), nullptr);
}

void TOrbitGenRegistry::StartClipped(void* Receiver, int Length, std::u16string Name,
                                     TMapPoint TopLeft, TMapPoint BottomRight) {
  const TMapPoint clip[2] = {TopLeft, BottomRight};
  StartLinked(Receiver, Length, std::move(Name), clip);
}

void TOrbitGenRegistry::StartLinked(void* Receiver, int Length, std::u16string Name,
                                    const TMapPoint* Clip) {
  auto link = std::make_shared<TLink>();
  link->Receiver = Receiver;
  TOrbitSink sink = [this, link](int Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    std::lock_guard<std::mutex> lock(lock_);
    if (!link->ReceiverGone) post_(link->Receiver, Msg, WParam, LParam);
    if (Msg == WM_ORBITSCOMPUTED) {
      link->Delivered = true;
      changed_.notify_all();
    }
  };
  TOrbitGen::TGoneHook gone = [this, link](TOrbitGen*) {
    std::lock_guard<std::mutex> lock(lock_);
    link->Gone = true;
    links_.erase(std::find(links_.begin(), links_.end(), link));
    changed_.notify_all();
  };
  // The worker's first message and its hook wait for this lock: the link is complete first.
  std::lock_guard<std::mutex> lock(lock_);
  links_.push_back(link);
  try {
    if (Clip == nullptr)
      link->Gen = new TOrbitGen(std::move(sink), Length, std::move(Name), std::move(gone));
    else
      link->Gen = new TOrbitGen(std::move(sink), Length, std::move(Name), Clip[0], Clip[1],
                                std::move(gone));
  } catch (...) {
    links_.pop_back();
    throw;
  }
}

void TOrbitGenRegistry::Shutdown(void* Receiver, const std::function<void()>& DropQueued) {
  std::vector<std::shared_ptr<TLink>> mine;
  std::vector<TOrbitGen*> unhandled;
  {
    std::unique_lock<std::mutex> lock(lock_);
    for (const auto& link : links_) {
      if (link->Receiver != Receiver) continue;
      link->ReceiverGone = true;
      // A worker whose destructor has begun waits in its hook for this lock, so it is whole.
      link->Gen->Abort();
      mine.push_back(link);
    }
    changed_.wait(lock, [&] {
      return std::all_of(mine.begin(), mine.end(),
                         [](const auto& link) { return link->Gone || link->Delivered; });
    });
    for (const auto& link : mine)
      if (!link->Gone) unhandled.push_back(link->Gen);
  }
  if (DropQueued) DropQueued();
  // Nobody else deletes these: their WM_ORBITSCOMPUTED was dropped or never posted.
  for (TOrbitGen* gen : unhandled) delete gen;
}

std::size_t TOrbitGenRegistry::Alive(void* Receiver) const {
  std::lock_guard<std::mutex> lock(lock_);
  return std::count_if(links_.begin(), links_.end(),
                       [&](const auto& link) { return link->Receiver == Receiver; });
}

std::size_t TOrbitGenRegistry::Unhandled(void* Receiver) const {
  std::lock_guard<std::mutex> lock(lock_);
  return std::count_if(links_.begin(), links_.end(), [&](const auto& link) {
    return link->Receiver == Receiver && link->Delivered;
  });
}
