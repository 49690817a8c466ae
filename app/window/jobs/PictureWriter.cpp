/*
 * Passes pictures through a queue to one writing thread and brings the outcomes back by queued
 * calls of Deliver. FLock guards the queue, the outcomes, the count and the stop flag, and is
 * released while a picture is written.
 */
#include "PictureWriter.h"

#include <exception>
#include <utility>

#include "ErrorReport.h"
#include "PictureFile.h"

TPictureWriter::TPictureWriter(QObject* Parent) : QObject(Parent) {}

TPictureWriter::~TPictureWriter() {
  {
    const std::lock_guard lock(FLock);
    FStop = true;
  }
  FWake.notify_all();
  // After the join no other thread is left, so FOutcomes is read below without the lock.
  if (FThread.joinable()) FThread.join();
  // The queued deliveries die with this object; failures not yet reported are reported here.
  for (const TOutcome& outcome : FOutcomes)
    if (!outcome.Error.isEmpty()) ReportError(outcome.Error);
}

void TPictureWriter::Write(QImage Picture, QString FileName) {
  {
    const std::lock_guard lock(FLock);
    FQueue.push_back({std::move(Picture), std::move(FileName)});
    ++FUnfinished;
  }
  if (!FThread.joinable()) FThread = std::thread(&TPictureWriter::Run, this);
  FWake.notify_one();
}

bool TPictureWriter::Busy() const {
  const std::lock_guard lock(FLock);
  return FUnfinished > 0;
}

void TPictureWriter::Run() {
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
    // A stop still writes what is queued.
    if (FQueue.empty()) return;
    TWrite write = std::move(FQueue.front());
    FQueue.pop_front();
    lock.unlock();
    QString error;
    try {
      WritePicture(write.Picture, write.FileName);
    } catch (const std::exception& e) {
      error = QString::fromStdString(e.what());
    }
    write.Picture = QImage();  // the memory goes before the next picture is taken
    lock.lock();
    FOutcomes.push_back({write.FileName, error});
    QMetaObject::invokeMethod(this, &TPictureWriter::Deliver, Qt::QueuedConnection);
  }
}

void TPictureWriter::Deliver() {
  std::vector<TOutcome> outcomes;
  {
    const std::lock_guard lock(FLock);
    outcomes.swap(FOutcomes);
    // One call may take several outcomes: with two writes done before the first Deliver, it takes
    // both and the count drops from 2 to 0; the second call finds none.
    FUnfinished -= static_cast<int>(outcomes.size());
  }
  // The lock is released by now, so OnWritten may call Write or Busy without a deadlock.
  for (const TOutcome& outcome : outcomes)
    if (OnWritten) OnWritten(outcome.FileName, outcome.Error);
}
