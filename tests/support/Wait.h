// Waiting in tests for a condition that other threads or the event loop bring about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#ifdef QUADRELLE_TEST_WITH_QT
#include <QCoreApplication>
#endif

// Polls Condition until it holds or Limit has passed; returns Condition(). Where the test
// program has a Qt application, pending events are handled between polls, so posted
// messages, timers and queued calls go on while the test waits.
inline bool WaitUntil(const std::function<bool()>& Condition,
                      std::chrono::milliseconds Limit = std::chrono::seconds(120)) {
  const auto end = std::chrono::steady_clock::now() + Limit;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > end) return Condition();
#ifdef QUADRELLE_TEST_WITH_QT
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
