/*
 * Keeps the curve's samples, α range, note and current angle, and hands them all to DrawAreaCurve
 * at each paint. Each setter only stores its part and asks for a repaint, so they may be called in
 * any order.
 */
#include "AreaPlot.h"

#include <QPainter>

#include "BranchChart.h"

TAreaPlot::TAreaPlot(QWidget* Parent) : QWidget(Parent) {
  setWindowTitle(QStringLiteral("Bounded area against α"));
  setMinimumSize(200, 90);
}

void TAreaPlot::SetCurve(std::vector<double> Angles, std::vector<double> Areas, double AngleFrom,
                         double AngleTo) {
  FAngles = std::move(Angles);
  FAreas = std::move(Areas);
  // An empty or reversed range keeps the previous one, so the axis has a positive width.
  if (AngleFrom < AngleTo) {
    FAngleFrom = AngleFrom;
    FAngleTo = AngleTo;
  }
  update();
}

void TAreaPlot::SetNote(const QString& Note) {
  FNote = Note;
  update();
}

void TAreaPlot::SetCurrentAngle(double Alpha) {
  FAlpha = Alpha;
  update();
}

void TAreaPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawAreaCurve(painter, FAngles, FAreas, QRectF(rect()), FAngleFrom, FAngleTo, FAlpha, FNote);
}
