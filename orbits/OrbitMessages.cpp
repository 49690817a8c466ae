#include "OrbitMessages.h"

#include <QCoreApplication>

TOrbitGenRegistry& OrbitGenRegistry() {
  // Never destroyed: an aborted worker may still be freeing itself while the process exits.
  static TOrbitGenRegistry* registry = new TOrbitGenRegistry(
      [](void* Receiver, int Msg, std::uintptr_t WParam, std::intptr_t LParam) {
        QCoreApplication::postEvent(static_cast<QObject*>(Receiver),
                                    new TOrbitMessageEvent(Msg, WParam, LParam));
      });
  return *registry;
}

void StartOrbitGen(QObject* Form, int Length, const QString& Name) {
  OrbitGenRegistry().Start(Form, Length, Name.toStdU16String());
}

void StartOrbitGenClipped(QObject* Form, int Length, const QString& Name, TMapPoint TopLeft,
                          TMapPoint BottomRight) {
  OrbitGenRegistry().StartClipped(Form, Length, Name.toStdU16String(), TopLeft, BottomRight);
}

void ShutdownOrbitGens(QObject* Form) {
  OrbitGenRegistry().Shutdown(Form, [Form] {
    QCoreApplication::removePostedEvents(Form, TOrbitMessageEvent::OrbitsComputed);
    QCoreApplication::removePostedEvents(Form, TOrbitMessageEvent::OrbitProgress);
  });
}
