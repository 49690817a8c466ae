/*
 * Holds the branches and axis ranges for the widget; each setter stores its values and schedules a
 * repaint, in which paintEvent hands them to DrawResidues.
 */
#include "ResiduePlot.h"

#include <QPainter>

#include "BranchChart.h"

TResiduePlot::TResiduePlot(QWidget* Parent) : QWidget(Parent) {
  setWindowTitle(tr("Residue against α"));
  setMinimumSize(200, 120);
}

void TResiduePlot::SetBranches(std::vector<Analysis::TBranch> Branches, double AngleFrom,
                               double AngleTo) {
  FBranches = std::move(Branches);
  // An empty, reversed or NaN range keeps the previous one; the branches are replaced regardless.
  if (AngleFrom < AngleTo) {
    FAngleFrom = AngleFrom;
    FAngleTo = AngleTo;
  }
  update();
}

void TResiduePlot::SetResidueRange(double ResidueFrom, double ResidueTo) {
  // Negated so that NaN is refused too.
  if (!(ResidueFrom < ResidueTo)) return;
  FResidueFrom = ResidueFrom;
  FResidueTo = ResidueTo;
  update();
}

void TResiduePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawResidues(painter, FBranches, QRectF(rect()), FAngleFrom, FAngleTo, FResidueFrom, FResidueTo);
}
