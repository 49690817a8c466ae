// Helper threads for work split into parts, and the number of cores to split it over.
#pragma once

#include <functional>

// The number of cores the machine offers (std::thread::hardware_concurrency), at least 1.
int CoreCount();

// Runs Work(0) … Work(Count − 1) at once and returns when every part has returned: Work(0) on
// the calling thread, each other part on a helper thread of its own. A part for which no thread
// can be started runs on the calling thread after Work(0), so every part runs whatever the
// machine allows. Nothing runs for a Count below 1. Parts must not throw.
void RunOnThreads(int Count, const std::function<void(int Index)>& Work);

// Lowers the calling thread's scheduling priority a little (nice + 5 on Linux; nothing
// elsewhere), so that computing threads yield to the GUI thread. Threads it starts afterwards
// inherit the lower priority.
void LowerThisThreadsPriority();
