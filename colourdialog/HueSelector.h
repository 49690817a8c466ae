// A strip of hues from 0 at the left, for the held saturation and value, with a popup
// menu of named hues.
#pragma once

#include "ColorStrip.h"

class QMenu;

class THueSelector : public TColorStrip {
  Q_OBJECT

 public:
  explicit THueSelector(QWidget* Parent = nullptr);

  // Right-click menu: "Red" 0, "Yellow" 60, "Green" 120, "Aqua" 180, "Blue" 240,
  // "Fuchsia" 300, "Red" 360 (the hue in the item's data).
  QMenu* PopupMenu() const { return FPopupMenu; }
  // A menu item was chosen: its hue is written and OnChange fires. Sender must be one of
  // the menu's actions; anything else throws std::bad_cast.
  void HueMenuItemClick(QObject* Sender);

 protected:
  void contextMenuEvent(QContextMenuEvent* Event) override;

 private:
  QMenu* FPopupMenu;
};
