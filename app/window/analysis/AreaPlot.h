// "Bounded area against α": a small widget under the parameter chart plotting the area of the
// starts that stay bounded at sample angles over the chart's α range, on the chart's α axis
// (its full width is the range), with the current angle's line. It holds a copy of the samples
// and draws them with DrawAreaCurve.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class TAreaPlot : public QWidget {
 public:
  explicit TAreaPlot(QWidget* Parent = nullptr);
  // The samples (NaN areas: not known yet) over [AngleFrom, AngleTo], and the note after the
  // area's title (the window, starts and steps, or the progress).
  void SetCurve(std::vector<double> Angles, std::vector<double> Areas, double AngleFrom,
                double AngleTo);
  void SetNote(const QString& Note);
  void SetCurrentAngle(double Alpha);
  const std::vector<double>& Angles() const { return FAngles; }
  const std::vector<double>& Areas() const { return FAreas; }
  double AngleFrom() const { return FAngleFrom; }
  double AngleTo() const { return FAngleTo; }
  QString Note() const { return FNote; }
  QSize sizeHint() const override { return {420, 150}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  std::vector<double> FAngles, FAreas;
  double FAngleFrom = 0, FAngleTo = 1, FAlpha = 0;
  QString FNote;
};
