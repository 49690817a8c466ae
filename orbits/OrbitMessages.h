// The worker's messages as Qt events, and the process-wide registry of workers for QObject
// receivers.
//
// A worker started here posts TOrbitMessageEvent objects to the receiver with
// QCoreApplication::postEvent: type QEvent::User + 1 for WM_ORBITSCOMPUTED and QEvent::User + 2
// for WM_ORBITPROGRESS, handled on the receiver's thread in the order posted.
//
// The registry (TOrbitGenRegistry) owns the workers and holds its contract here: a new
// computation of a name ("small", "large") supersedes the receiver's running worker of that
// name, whose results are never delivered. An event filter that StartOrbitGen puts on the
// receiver drops the messages of a worker that no longer stands when the message is handled
// (superseded, aborted or gone), handing the worker of a dropped WM_ORBITSCOMPUTED back to the
// registry: the receiver sees only the messages of workers that still stand. Workers that stop
// without delivering are destroyed on the receivers' thread as soon as their thread has run its
// course: the registry's wake posts the reaping to an object of this module living there.
//
// Receiver's contract:
//  - Live on the GUI thread (the thread that starts the workers).
//  - On WM_ORBITSCOMPUTED, take the set over from *reinterpret_cast<TKvSet*>(LParam) (moving
//    out of it is fine), then hand the worker back with ReleaseOrbitGen(message); the registry
//    destroys it. Never destroy a worker yourself.
//  - Call ShutdownOrbitGens(this) from the receiver's destructor (or before it goes away some
//    other way). It stops the receiver's running workers, waits for them, drops the orbit
//    events already queued for it and destroys its workers; afterwards no worker posts to the
//    receiver and none of its workers is left.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "HenonMap.h"
#include "OrbitGen.h"
#include "OrbitGenRegistry.h"

class TOrbitMessageEvent : public QEvent {
 public:
  static constexpr QEvent::Type OrbitsComputed = static_cast<QEvent::Type>(QEvent::User + 1);
  static constexpr QEvent::Type OrbitProgress = static_cast<QEvent::Type>(QEvent::User + 2);

  // Msg is WM_ORBITSCOMPUTED or WM_ORBITPROGRESS; the event type is QEvent::User + Msg − WM_USER.
  TOrbitMessageEvent(int Msg, std::uintptr_t WParam, std::intptr_t LParam, TOrbitGenTicket Ticket)
      : QEvent(static_cast<QEvent::Type>(QEvent::User + (Msg - WM_USER))),
        Msg(Msg),
        WParam(WParam),
        LParam(LParam),
        Ticket(Ticket) {}

  int Msg;
  std::uintptr_t WParam;
  std::intptr_t LParam;
  TOrbitGenTicket Ticket;  // the posting worker's, in OrbitGenRegistry()
};

// Start a whole-plane worker, or one clipped to TopLeft = (xmin, ymax), BottomRight =
// (xmax, ymin), whose messages go to Form, superseding Form's workers of the same name. The
// caller keeps no reference: the worker comes back with WM_ORBITSCOMPUTED; its ticket tells its
// standing (OrbitGenRegistry().Standing). Call it on Form's thread.
TOrbitGenTicket StartOrbitGen(QObject* Form, int Length, const QString& Name);
TOrbitGenTicket StartOrbitGenClipped(QObject* Form, int Length, const QString& Name,
                                     TMapPoint TopLeft, TMapPoint BottomRight);
// The same for a worker that Make constructs (named Name) from the sink and hooks it is given.
TOrbitGenTicket StartOrbitGenMade(QObject* Form, const QString& Name,
                                  const TOrbitGenRegistry::TMake& Make);

// Hands the worker of a WM_ORBITSCOMPUTED message back to the registry, which destroys it. Call
// it once the set is taken over.
void ReleaseOrbitGen(const TOrbitMessageEvent& Message);

// Waits up to LimitMs on Form's thread (blocking it) until none of Form's workers computes any
// more, destroys those that have stopped and hands the sets already posted to Form over to it
// at once (their WM_ORBITSCOMPUTED handled now, or dropped by the filter).
void AwaitOrbitGens(QObject* Form, int LimitMs);

// Calls Then on Form's thread, from its event loop, once none of Form's workers is alive (soon
// when none is now). It replaces a Then given earlier and not yet called; an empty Then
// withdraws that one. Nothing is called once Form is gone.
void WhenOrbitGensGone(QObject* Form, std::function<void()> Then);

// See the receiver's contract above. Call it on Form's thread.
void ShutdownOrbitGens(QObject* Form);

// The process-wide registry behind the functions above (for status queries in tests).
TOrbitGenRegistry& OrbitGenRegistry();
