// TOrbitGenJobs: the grid's orbit workers a window starts (the quick and the detailed set) as
// work of its board, beside its runners: the board counts those that compute, Abort stops
// them, and the board hears when one starts, hands its set over or is aborted.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "HenonMap.h"
#include "JobRunner.h"
#include "OrbitGenRegistry.h"

class TOrbitGenJobs : public TBoardJob {
 public:
  // Receiver: the window the workers post to (see OrbitMessages.h).
  explicit TOrbitGenJobs(QObject* Receiver) : FReceiver(Receiver) {}

  // StartOrbitGen and StartOrbitGenClipped for the receiver.
  void Start(int Length, const QString& Name);
  void StartClipped(int Length, const QString& Name, TMapPoint TopLeft, TMapPoint BottomRight);
  // StartOrbitGenMade for the receiver.
  void StartMade(const QString& Name, const TOrbitGenRegistry::TMake& Make);
  // The receiver has taken a worker's set over (or a worker ended another way): the board
  // hears it.
  void Ended() { Changed(); }

  // The workers started here that wait for their turn or compute, or whose set the receiver
  // has not yet taken over.
  int Computing() const override;
  // The receiver's workers alive (those stopped included, until the registry destroys them).
  int Threads() const override;
  // Aborts the running workers (the process-wide abort request), and tells the board.
  void Stop() override;

 private:
  void Started(TOrbitGenTicket Ticket);

  QObject* FReceiver;
  std::vector<TOrbitGenTicket> FTickets;  // of the workers that may still compute
};
