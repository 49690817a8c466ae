/*
 * Spreads indexed parts over the calling thread and temporary helpers, all joined before
 * returning.
 */
#include "Workers.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <system_error>
#include <thread>
#include <vector>

int CoreCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  // The library returns 0 when the count is unknown.
  return cores > 0 ? static_cast<int>(cores) : 1;
}

void RunOnThreads(int Count, const std::function<void(int Index)>& Work) {
  if (Count < 1) return;
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(Count - 1));
  int started = 1;
  try {
    for (; started < Count; ++started) helpers.emplace_back(Work, started);
  } catch (const std::system_error&) {
    // No more threads: the parts left run below, on this thread.
  }
  Work(0);
  // Here started is the first index without a thread: with Count 4, if starting part 2 throws,
  // parts 2 and 3 run here.
  for (int index = started; index < Count; ++index) Work(index);
  for (std::thread& helper : helpers) helper.join();
}

void LowerThisThreadsPriority() {
#ifdef __linux__
  // Linux keeps nice values per thread, so the thread id limits the change to the caller.
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + 5);
#endif
}
