// View → Go to...: the view typed in, as a centre and a width or as its four edges, each to the
// full precision of the view's numbers; and the angle box's text, α or cos α.
#pragma once

#include <QDialog>
#include <optional>

#include "MainPicture.h"

class QLineEdit;
class QRadioButton;

// The view of Size pixels with centre (X, Y) and width Width: its height from the picture's
// shape. None when the width is not above zero, or an edge is not finite.
std::optional<MainPicture::TView> ViewOfCentre(TKvR X, TKvR Y, TKvR Width, QSize Size);
// The view of Size pixels that shows Edges (XMIN, XMAX, YMIN, YMAX) whole: about their centre,
// the short side grown to the picture's shape. None for edges out of order or not finite.
std::optional<MainPicture::TView> ViewOfEdges(const MainPicture::TView& Edges, QSize Size);

class TGoToDialog : public QDialog {
 public:
  // Opens on View (of a picture of Size pixels).
  TGoToDialog(QWidget* Parent, const MainPicture::TView& View, QSize Size);
  // The view asked for, once accepted.
  MainPicture::TView View() const { return FView; }
  QLineEdit* CentreX = nullptr;
  QLineEdit* CentreY = nullptr;
  QLineEdit* Width = nullptr;
  QLineEdit* Edges[4] = {};
  QRadioButton* ByCentre = nullptr;
  QRadioButton* ByEdges = nullptr;

  void accept() override;

 private:
  QSize FSize;
  MainPicture::TView FView{};
};

// The angle of the angle box's Text: a number is α in radians; "cos C" (or "cos α = C") is the
// angle in [0, π] whose cosine is C, the map's parameter as the literature gives it. Raises
// ERealConversion for a text that is neither, or std::invalid_argument for C beyond [−1, 1].
double AngleOfText(const QString& Text);
