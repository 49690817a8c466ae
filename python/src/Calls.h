// How the module runs a computation: on a thread of its own while the calling thread, without
// the GIL, waits for it, looks for signals (Ctrl+C, a kernel's interrupt) and reports progress
// every 50 ms; and the application object that drawing needs.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>

namespace QuadrellePy {

// What a computation reports: Done of All units (rows, orbits, parts).
struct TCallProgress {
  std::atomic<long> Done{0}, All{0};
};

// Runs Work(Stop, Progress) on a thread of its own; the calling thread releases the GIL and
// every 50 ms takes it back to run Python's signal handlers and to call Callback(done, all)
// when the progress changed (Callback may be None). A handler's exception (KeyboardInterrupt)
// or the callback's sets Stop, waits for Work to end and is raised; an exception of Work is
// raised as it is (bad_alloc as MemoryError, invalid_argument as ValueError).
void RunReleased(const std::function<void(const std::atomic<bool>& Stop, TCallProgress& Progress)>& Work,
                 const pybind11::object& Callback);

// Creates the application object fonts and drawing need when there is none: a QGuiApplication
// on the offscreen platform unless QT_QPA_PLATFORM names another. Called with the GIL; raises
// RuntimeError when the first drawing call does not come from the main thread.
void EnsureGuiApplication();

}  // namespace QuadrellePy
