#include "OrbitMessages.h"

#include <QCoreApplication>

namespace {

// Drops the messages of withdrawn workers before the receiver sees them.
class TOrbitMessageFilter : public QObject {
 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != TOrbitMessageEvent::OrbitsComputed &&
        Event->type() != TOrbitMessageEvent::OrbitProgress)
      return QObject::eventFilter(Watched, Event);
    const auto* message = static_cast<const TOrbitMessageEvent*>(Event);
    if (!message->Standing || !message->Standing->Withdrawn()) return false;
    if (message->Msg == WM_ORBITSCOMPUTED) delete reinterpret_cast<TOrbitGen*>(message->WParam);
    return true;
  }
};

// Puts the filter first on Form (installing it again moves it to the front), so that it also
// comes before any filter of the receiver's own.
void FilterOrbitMessages(QObject* Form) {
  // Never destroyed, like the registry; it lives on the GUI thread, where it is first used.
  static TOrbitMessageFilter* filter = new TOrbitMessageFilter;
  Form->installEventFilter(filter);
}

}  // namespace

TOrbitGenRegistry& OrbitGenRegistry() {
  // Never destroyed: an aborted worker may still be freeing itself while the process exits.
  static TOrbitGenRegistry* registry =
      new TOrbitGenRegistry([](TOrbitReceiverKey Receiver, int Msg, std::uintptr_t WParam,
                               std::intptr_t LParam, const POrbitGenStanding& Standing) {
        QCoreApplication::postEvent(static_cast<QObject*>(Receiver.Address()),
                                    new TOrbitMessageEvent(Msg, WParam, LParam, Standing));
      });
  return *registry;
}

void StartOrbitGen(QObject* Form, int Length, const QString& Name) {
  FilterOrbitMessages(Form);
  OrbitGenRegistry().Start(Form, Length, Name.toStdU16String());
}

void StartOrbitGenClipped(QObject* Form, int Length, const QString& Name, TMapPoint TopLeft,
                          TMapPoint BottomRight) {
  FilterOrbitMessages(Form);
  OrbitGenRegistry().StartClipped(Form, Length, Name.toStdU16String(), TopLeft, BottomRight);
}

void ShutdownOrbitGens(QObject* Form) {
  OrbitGenRegistry().Shutdown(Form, [Form] {
    QCoreApplication::removePostedEvents(Form, TOrbitMessageEvent::OrbitsComputed);
    QCoreApplication::removePostedEvents(Form, TOrbitMessageEvent::OrbitProgress);
  });
}
