/*
 * Keeps the tickets of the orbit workers a window has started and asks the registry for their
 * standing at each count, so the tickets are the only record of them held here.
 */
#include "OrbitGenJobs.h"

#include <algorithm>

#include "OrbitGen.h"
#include "OrbitMessages.h"

namespace {

bool StillComputing(TOrbitGenTicket Ticket) {
  const TOrbitGenStanding standing = OrbitGenRegistry().Standing(Ticket);
  return standing == TOrbitGenStanding::Waiting || standing == TOrbitGenStanding::Running ||
         standing == TOrbitGenStanding::Delivered;
}

}  // namespace

void TOrbitGenJobs::Start(int Length, const QString& Name) {
  Started(StartOrbitGen(FReceiver, Length, Name));
}

void TOrbitGenJobs::StartClipped(int Length, const QString& Name, TMapPoint TopLeft,
                                 TMapPoint BottomRight) {
  Started(StartOrbitGenClipped(FReceiver, Length, Name, TopLeft, BottomRight));
}

void TOrbitGenJobs::StartMade(const QString& Name, const TOrbitGenRegistry::TMake& Make) {
  Started(StartOrbitGenMade(FReceiver, Name, Make));
}

void TOrbitGenJobs::Started(TOrbitGenTicket Ticket) {
  // Ended workers leave the list only here, at the next start; until then Computing skips them by
  // their standing.
  std::erase_if(FTickets, [](TOrbitGenTicket t) { return !StillComputing(t); });
  FTickets.push_back(Ticket);
  Changed();
}

int TOrbitGenJobs::Computing() const {
  return static_cast<int>(std::count_if(FTickets.begin(), FTickets.end(), StillComputing));
}

// Asked by receiver, not by ticket, so a stopped worker whose ticket is gone still counts.
int TOrbitGenJobs::Threads() const { return static_cast<int>(OrbitGenRegistry().Alive(FReceiver)); }

void TOrbitGenJobs::Stop() {
  RequestAbort();
  Changed();
}
