// A colour swatch: the whole control in the colour (ccsSimple), or a bordered panel in the
// form's colour with a small swatch and the colour's hex code (ccsNormal).
#pragma once

#include <QWidget>

#include "ColorModels.h"

enum TColorContainerStyle { ccsSimple, ccsNormal };

class TColorContainer : public QWidget {
  Q_OBJECT

 public:
  explicit TColorContainer(QWidget* Parent = nullptr);

  // Writers repaint at once unless the value is the stored one.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColorContainerStyle Style() const { return FStyle; }
  void SetStyle(TColorContainerStyle Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  TColor FColor = 0;
  TColorContainerStyle FStyle = ccsSimple;
  TColor FBorderColor = 5362943;  // $0051D4FF: red 255, green 212, blue 81
};
