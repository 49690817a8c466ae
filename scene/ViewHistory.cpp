/*
 * Keeps a bounded list of views and a cursor into it: Record cuts what lies ahead of the cursor
 * and appends, while Back and Forward move the cursor and return the view there.
 */
#include "ViewHistory.h"

#include <algorithm>

TViewHistory::TViewHistory(std::size_t Capacity) : FCapacity(std::max<std::size_t>(Capacity, 2)) {}

void TViewHistory::Record(const TView& View) {
  if (!FViews.empty()) {
    if (FViews[FIndex] == View) return;
    FViews.erase(FViews.begin() + static_cast<std::ptrdiff_t>(FIndex) + 1, FViews.end());
  }
  FViews.push_back(View);
  if (FViews.size() > FCapacity) FViews.pop_front();
  // Taken from the size after the trim, because pop_front shifts every index down by one.
  FIndex = FViews.size() - 1;
}

std::optional<TViewHistory::TView> TViewHistory::Back() {
  if (!CanGoBack()) return std::nullopt;
  return FViews[--FIndex];
}

std::optional<TViewHistory::TView> TViewHistory::Forward() {
  if (!CanGoForward()) return std::nullopt;
  return FViews[++FIndex];
}
