// The worker's messages as Qt events, and starting workers for a QObject receiver.
//
// A worker started here posts TOrbitMessageEvent objects to the receiver with
// QCoreApplication::postEvent: type QEvent::User + 1 for WM_ORBITSCOMPUTED and QEvent::User + 2
// for WM_ORBITPROGRESS, handled on the receiver's thread in the order posted.
//
// A new computation of a name ("small", "large") supersedes the receiver's workers of that
// name (see TOrbitGenRegistry). An event filter that StartOrbitGen puts on the receiver drops
// the messages of a worker that has been stopped, superseded or aborted since it posted them,
// deleting the worker where the dropped message is its WM_ORBITSCOMPUTED: the receiver sees
// only the messages of workers that still stand when the message is handled.
//
// Receiver's contract:
//  - Live on the GUI thread (the thread that starts the workers).
//  - On WM_ORBITSCOMPUTED, take the set over from *reinterpret_cast<TKvSet*>(LParam) (moving
//    out of it is fine), then delete reinterpret_cast<TOrbitGen*>(WParam), which joins the
//    worker's thread. Do not delete a worker at any other time.
//  - Call ShutdownOrbitGens(this) from the receiver's destructor (or before it goes away some
//    other way). It stops the receiver's running workers, waits for them, drops the orbit
//    events already queued for it and deletes the workers whose WM_ORBITSCOMPUTED was never
//    handled; afterwards no worker posts to the receiver and none of its workers is left.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <cstdint>

#include "HenonMap.h"
#include "OrbitGen.h"
#include "OrbitGenRegistry.h"

class TOrbitMessageEvent : public QEvent {
 public:
  static constexpr QEvent::Type OrbitsComputed = static_cast<QEvent::Type>(QEvent::User + 1);
  static constexpr QEvent::Type OrbitProgress = static_cast<QEvent::Type>(QEvent::User + 2);

  // Msg is WM_ORBITSCOMPUTED or WM_ORBITPROGRESS; the event type is QEvent::User + Msg − WM_USER.
  TOrbitMessageEvent(int Msg, std::uintptr_t WParam, std::intptr_t LParam,
                     POrbitGenStanding Standing = {})
      : QEvent(static_cast<QEvent::Type>(QEvent::User + (Msg - WM_USER))),
        Msg(Msg),
        WParam(WParam),
        LParam(LParam),
        Standing(std::move(Standing)) {}

  int Msg;
  std::uintptr_t WParam;
  std::intptr_t LParam;
  POrbitGenStanding Standing;  // the posting worker's; empty for an event made elsewhere
};

// Start a whole-plane worker, or one clipped to TopLeft = (xmin, ymax), BottomRight =
// (xmax, ymin), whose messages go to Form, superseding Form's workers of the same name. The
// caller keeps no reference: the worker comes back with WM_ORBITSCOMPUTED. Call it on Form's
// thread.
void StartOrbitGen(QObject* Form, int Length, const QString& Name);
void StartOrbitGenClipped(QObject* Form, int Length, const QString& Name, TMapPoint TopLeft,
                          TMapPoint BottomRight);

// See the receiver's contract above. Call it on Form's thread.
void ShutdownOrbitGens(QObject* Form);

// The process-wide registry behind the functions above (for status queries in tests).
TOrbitGenRegistry& OrbitGenRegistry();
