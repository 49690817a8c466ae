#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewHistory.h"

namespace {

TViewHistory::TView V(int n) { return {TKvR(n), TKvR(n + 1), TKvR(-n), TKvR(1 - n)}; }

// A run of operations on a history of capacity 3: 'r' records view n, 'b' Back, 'f' Forward;
// each operation's result (the view stepped to, -1 for none) and the state after it.
struct TStep {
  char Op;
  int N;               // view recorded ('r'), or view expected from 'b'/'f' (-1: none)
  bool Back, Forward;  // enabled afterwards
};

TEST(ViewHistory, StepsThroughTheViewsAsABrowserDoes) {
  const std::vector<TStep> steps = {
      {'b', -1, false, false},                          // empty: nothing to go to
      {'f', -1, false, false}, {'r', 1, false, false},  // the start
      {'r', 1, false, false},                           // the same view again is no step
      {'b', -1, false, false},                          // back at the start does nothing
      {'r', 2, true, false},   {'r', 3, true, false},  {'b', 2, true, true},
      {'b', 1, false, true},   {'b', -1, false, true}, {'f', 2, true, true},
      {'r', 2, true, true},    // the current view again keeps the steps ahead
      {'r', 4, true, false},   // a new view after Back drops the steps ahead (3)
      {'f', -1, true, false},  // forward at the end does nothing
      {'b', 2, true, true},    {'b', 1, false, true},  {'f', 2, true, true},
      {'f', 4, true, false},   {'r', 5, true, false},  // capacity 3: the oldest (1) goes
      {'b', 4, true, true},    {'b', 2, false, true},  {'b', -1, false, true},
  };
  TViewHistory history(3);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TStep& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " '" + s.Op + "'");
    if (s.Op == 'r') {
      history.Record(V(s.N));
    } else {
      const auto view = s.Op == 'b' ? history.Back() : history.Forward();
      ASSERT_EQ(view.has_value(), s.N >= 0);
      if (view) {
        EXPECT_EQ(*view, V(s.N));
      }
    }
    EXPECT_EQ(history.CanGoBack(), s.Back);
    EXPECT_EQ(history.CanGoForward(), s.Forward);
  }
}

TEST(ViewHistory, KeepsTwoHundredStepsByDefault) {
  TViewHistory history;
  for (int n = 0; n < 250; ++n) history.Record(V(n));
  EXPECT_EQ(history.Size(), 200u);
  int backs = 0;
  std::optional<TViewHistory::TView> last;
  while (auto view = history.Back()) {
    last = view;
    ++backs;
  }
  EXPECT_EQ(backs, 199);
  EXPECT_EQ(*last, V(50));
}

}  // namespace
