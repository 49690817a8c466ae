// "Residue against α": a small widget plotting Greene's residue R(α) of orbits followed in the
// angle, with the lines R = 0 and R = 1 where they change stability. It holds a copy of the
// branches it is given and draws them with DrawResidues.
#pragma once

#include <QWidget>
#include <vector>

#include "Continuation.h"

class TResiduePlot : public QWidget {
  Q_OBJECT
 public:
  explicit TResiduePlot(QWidget* Parent = nullptr);
  // The branches plotted over [AngleFrom, AngleTo]; the residue axis [ResidueFrom, ResidueTo].
  void SetBranches(std::vector<Analysis::TBranch> Branches, double AngleFrom, double AngleTo);
  void SetResidueRange(double ResidueFrom, double ResidueTo);
  const std::vector<Analysis::TBranch>& Branches() const { return FBranches; }
  QSize sizeHint() const override { return {420, 240}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  std::vector<Analysis::TBranch> FBranches;
  double FAngleFrom = 0, FAngleTo = 3.2;
  double FResidueFrom = -1, FResidueTo = 2;
};
