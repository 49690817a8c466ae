// Helper threads: every part runs once, the first on the calling thread, the others beside it.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Workers.h"

TEST(Workers, EveryPartRunsOnceTheFirstOnTheCallingThread) {
  EXPECT_GE(CoreCount(), 1);
  // Counts of zero and below must run no part, which leaves both containers empty.
  for (int count : {-1, 0, 1, 2, 7}) {
    std::mutex lock;
    std::vector<int> runs(count > 0 ? count : 0, 0);
    std::set<std::thread::id> threads;
    std::thread::id first;
    RunOnThreads(count, [&](int Index) {
      // Parts run concurrently and share runs, threads and first, so each update needs the lock.
      std::lock_guard<std::mutex> hold(lock);
      ++runs.at(Index);
      threads.insert(std::this_thread::get_id());
      if (Index == 0) first = std::this_thread::get_id();
    });
    // Reading without the lock relies on RunOnThreads returning only after its parts have
    // finished.
    EXPECT_EQ(runs, std::vector<int>(runs.size(), 1)) << count << " parts";
    EXPECT_EQ(threads.size(), runs.size()) << "one thread per part";
    if (count > 0) {
      EXPECT_EQ(first, std::this_thread::get_id());
    }
  }
}
