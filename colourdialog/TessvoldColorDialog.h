// The component through which an owner runs the colour selector: set Color, call Execute,
// and take Color back when Execute returns true.
#pragma once

#include <QObject>
#include <QString>

#include "ColorModels.h"

class TclrDlg;

class TTessvoldColorDialog : public QObject {
  Q_OBJECT

 public:
  // The dialog's parent window is Owner's window when Owner is a widget.
  explicit TTessvoldColorDialog(QObject* Owner = nullptr) : QObject(Owner) {}

  // The colour shown when the dialog opens; afterwards the colour it showed last.
  TColor Color = 255;
  QString Title = QStringLiteral("Colour Selector");
  QString ButtonCaption = QStringLiteral("OK");

  // Shows a new dialog modally, set up from Color; then writes the swatch's colour into
  // Color, whatever the result, and destroys the dialog. True exactly when closed with OK.
  bool Execute();
};
