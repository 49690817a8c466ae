#include "OrbitMessages.h"

#include <QCoreApplication>
#include <QPointer>
#include <chrono>

namespace {

// Lives on the GUI thread, where the registry is first used: drops the messages of workers
// that no longer stand before their receiver sees them, and runs the registry's reaping there.
class TOrbitGenGlue : public QObject {
 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != TOrbitMessageEvent::OrbitsComputed &&
        Event->type() != TOrbitMessageEvent::OrbitProgress)
      return QObject::eventFilter(Watched, Event);
    const auto* message = static_cast<const TOrbitMessageEvent*>(Event);
    if (OrbitGenRegistry().Stands(message->Ticket)) return false;
    if (message->Msg == WM_ORBITSCOMPUTED) OrbitGenRegistry().Release(message->Ticket);
    return true;
  }
};

// Never destroyed, like the registry.
TOrbitGenGlue* glue = nullptr;

// Puts the filter first on Form (installing it again moves it to the front), so that it also
// comes before any filter of the receiver's own.
void FilterOrbitMessages(QObject* Form) {
  OrbitGenRegistry();
  Form->installEventFilter(glue);
}

}  // namespace

TOrbitGenRegistry& OrbitGenRegistry() {
  // Never destroyed: it lives as long as the program, and with it the glue it wakes.
  static TOrbitGenRegistry* registry = [] {
    glue = new TOrbitGenGlue;
    return new TOrbitGenRegistry(
        [](TOrbitReceiverKey Receiver, int Msg, std::uintptr_t WParam, std::intptr_t LParam,
           TOrbitGenTicket Ticket) {
          QCoreApplication::postEvent(static_cast<QObject*>(Receiver.Address()),
                                      new TOrbitMessageEvent(Msg, WParam, LParam, Ticket));
        },
        [] {
          QMetaObject::invokeMethod(
              glue, [] { OrbitGenRegistry().Reap(); }, Qt::QueuedConnection);
        });
  }();
  return *registry;
}

TOrbitGenTicket StartOrbitGen(QObject* Form, int Length, const QString& Name) {
  FilterOrbitMessages(Form);
  return OrbitGenRegistry().Start(Form, Length, Name.toStdU16String());
}

TOrbitGenTicket StartOrbitGenClipped(QObject* Form, int Length, const QString& Name,
                                     TMapPoint TopLeft, TMapPoint BottomRight) {
  FilterOrbitMessages(Form);
  return OrbitGenRegistry().StartClipped(Form, Length, Name.toStdU16String(), TopLeft, BottomRight);
}

TOrbitGenTicket StartOrbitGenMade(QObject* Form, const QString& Name,
                                  const TOrbitGenRegistry::TMake& Make) {
  FilterOrbitMessages(Form);
  return OrbitGenRegistry().StartMade(Form, Name.toStdU16String(), Make);
}

void ReleaseOrbitGen(const TOrbitMessageEvent& Message) {
  OrbitGenRegistry().Release(Message.Ticket);
}

void AwaitOrbitGens(QObject* Form, int LimitMs) {
  OrbitGenRegistry().WaitStopped(Form, std::chrono::milliseconds(LimitMs));
  QCoreApplication::sendPostedEvents(Form, TOrbitMessageEvent::OrbitsComputed);
}

void WhenOrbitGensGone(QObject* Form, std::function<void()> Then) {
  if (!Then) {
    OrbitGenRegistry().WhenNoneAlive(Form, {});
    return;
  }
  OrbitGenRegistry().WhenNoneAlive(Form, [form = QPointer<QObject>(Form), Then] {
    if (form) QMetaObject::invokeMethod(form.data(), Then, Qt::QueuedConnection);
  });
}

void ShutdownOrbitGens(QObject* Form) {
  OrbitGenRegistry().Shutdown(Form, [Form] {
    QCoreApplication::removePostedEvents(Form, TOrbitMessageEvent::OrbitsComputed);
    QCoreApplication::removePostedEvents(Form, TOrbitMessageEvent::OrbitProgress);
  });
}
