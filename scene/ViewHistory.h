// TViewHistory: the views a window has shown, for stepping Back and Forward through them as a
// web browser steps through pages. Plain C++ (no Qt).
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>

#include "KvStruct.h"

class TViewHistory {
 public:
  // The four edges: x min, x max, y min, y max.
  using TView = std::array<TKvR, 4>;

  // Keeps at most Capacity views (at least 2); the oldest go first.
  explicit TViewHistory(std::size_t Capacity = 200);

  // The view now shown. The first becomes the start; a view other than the current one is a
  // new step after the current, and the steps ahead of it (after Back) are dropped.
  void Record(const TView& View);
  // The view one step back or ahead, which becomes the current one; none at either end.
  std::optional<TView> Back();
  std::optional<TView> Forward();
  // Forgets every view.
  void Clear() {
    FViews.clear();
    FIndex = 0;
  }
  bool CanGoBack() const { return FIndex > 0; }
  bool CanGoForward() const { return FIndex + 1 < FViews.size(); }
  std::size_t Size() const { return FViews.size(); }

 private:
  std::size_t FCapacity;
  std::deque<TView> FViews;
  std::size_t FIndex = 0;  // the current view in FViews (when not empty)
};
