/*
 * Runs long work on a worker thread with the GIL released, while the calling thread wakes every 50
 * ms to check Python signals and report progress. An error raised there sets the stop flag, and
 * the call still waits for the worker before raising it. Also creates the Qt application that
 * drawing needs, once and on Python's main thread.
 */
#include "Calls.h"

#include <QGuiApplication>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

namespace py = pybind11;

namespace QuadrellePy {

void RunReleased(const std::function<void(const std::atomic<bool>&, TCallProgress&)>& Work,
                 const py::object& Callback) {
  std::atomic<bool> stop{false};
  TCallProgress progress;
  std::mutex lock;
  std::condition_variable ended;
  bool finished = false;
  std::exception_ptr failure;
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;  // the error raised here
  const bool report = !Callback.is_none();
  {
    py::gil_scoped_release released;
    std::thread worker([&] {
      try {
        Work(stop, progress);
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard guard(lock);
      finished = true;
      ended.notify_all();
    });
    long shownDone = -1, shownAll = -1;
    std::unique_lock guard(lock);
    while (!ended.wait_for(guard, std::chrono::milliseconds(50), [&] { return finished; })) {
      if (type) continue;  // stopping: waiting for the worker
      // The worker needs this lock to announce its end, so it is not held while waiting for the
      // GIL or running the callback.
      guard.unlock();
      {
        py::gil_scoped_acquire acquired;
        if (PyErr_CheckSignals() != 0) {
          // Fetching takes the error out of the interpreter and keeps it across the GIL release,
          // until PyErr_Restore takes the references back.
          PyErr_Fetch(&type, &value, &traceback);
        } else if (report) {
          const long done = progress.Done.load(), all = progress.All.load();
          if (done != shownDone || all != shownAll) {
            shownDone = done;
            shownAll = all;
            PyObject* result = PyObject_CallFunction(Callback.ptr(), "ll", done, all);
            if (result)
              Py_DECREF(result);
            else
              PyErr_Fetch(&type, &value, &traceback);
          }
        }
      }
      if (type) stop = true;
      guard.lock();
    }
    guard.unlock();
    worker.join();
  }
  // The Python error wins: an exception the worker threw as well is dropped.
  if (type) {
    PyErr_Restore(type, value, traceback);
    throw py::error_already_set();
  }
  if (failure) std::rethrow_exception(failure);
  // A signal that came in the last moments is raised now rather than after the next call.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  if (report) {
    const long all = progress.All.load();
    // Polling can miss the last step, so completion is reported here, unless no total was set.
    if (all > 0) Callback(all, all);
  }
}

void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  py::module_ threading = py::module_::import("threading");
  if (!threading.attr("current_thread")().is(threading.attr("main_thread")()))
    throw std::runtime_error(
        "quadrelle draws with Qt, whose application object is created on the main thread: "
        "make the first drawing call there");
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps references to argc and argv, so they must outlive this function.
  static int argc = 1;
  static char name[] = "quadrelle";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: Python unloads no extension.
  new QGuiApplication(argc, argv);
}

}  // namespace QuadrellePy
