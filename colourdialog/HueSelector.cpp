/*
 * Fills the popup menu with named hues; the chosen item carries its hue in its data, and the
 * handler writes that hue before it reports the change.
 */
#include "HueSelector.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <typeinfo>

THueSelector::THueSelector(QWidget* Parent)
    : TColorStrip(THSVCoordinate::Hue, Parent), FPopupMenu(new QMenu(this)) {
  static const struct {
    const char* Caption;
    int Hue;
  } items[] = {{"Red", 0},    {"Yellow", 60},   {"Green", 120}, {"Aqua", 180},
               {"Blue", 240}, {"Fuchsia", 300}, {"Red", 360}};
  for (const auto& item : items) {
    QAction* action = FPopupMenu->addAction(QString::fromLatin1(item.Caption));
    action->setData(item.Hue);
    connect(action, &QAction::triggered, this, [this, action] { HueMenuItemClick(action); });
  }
}

void THueSelector::HueMenuItemClick(QObject* Sender) {
  auto* item = qobject_cast<QAction*>(Sender);
  // qobject_cast also gives null for a null Sender, so that case ends here too.
  if (!item || item->parent() != FPopupMenu) throw std::bad_cast();
  SetHue(item->data().toInt());
  if (OnChange) OnChange(this);
}

void THueSelector::contextMenuEvent(QContextMenuEvent* Event) {
  FPopupMenu->popup(Event->globalPos());
}
