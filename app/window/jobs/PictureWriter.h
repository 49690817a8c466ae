// TPictureWriter: writes pictures to files on a thread of its own, so that the window stays
// responsive while a large picture is encoded. Pictures are written one after the other in
// the order they were handed over (two saves to one name end with the later picture), each
// through WritePicture. The outcome of every write is handed to OnWritten on the thread that
// owns the writer, from its event loop.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TPictureWriter : public QObject {
 public:
  // Error is empty when FileName was written, else the reason it was not (naming the file).
  using TWrittenEvent = std::function<void(const QString& FileName, const QString& Error)>;

  explicit TPictureWriter(QObject* Parent = nullptr);
  // Writes the pictures still queued before it returns: nothing handed over is lost. Outcomes
  // that OnWritten has not had by then go to the application's error report when they failed.
  ~TPictureWriter() override;

  TPictureWriter(const TPictureWriter&) = delete;
  TPictureWriter& operator=(const TPictureWriter&) = delete;

  // Queues Picture for FileName (its format from the name's extension, see WritePicture) and
  // returns at once. The picture is shared with the caller (Qt copies it on the caller's next
  // write to it).
  void Write(QImage Picture, QString FileName);
  // A write is queued or running, or its outcome has not reached OnWritten yet.
  bool Busy() const;

  TWrittenEvent OnWritten;

 private:
  struct TWrite {
    QImage Picture;
    QString FileName;
  };
  struct TOutcome {
    QString FileName;
    QString Error;
  };
  void Run();
  void Deliver();

  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TWrite> FQueue;        // waiting to be written, oldest first
  std::vector<TOutcome> FOutcomes;  // written, not yet handed to OnWritten
  int FUnfinished = 0;              // handed over, outcome not yet delivered
  bool FStop = false;
  std::thread FThread;  // started with the first write
};
