// The dialogs of the window's Analysis menu: the indicator map's indicator and steps, and the
// manifolds' point, arc length and branches. Each is built for one call and refuses values
// out of range with the standard error report, staying open until they are right or it is
// cancelled.
#pragma once

#include <QString>
#include <QStringList>

#include "Indicators.h"
#include "SceneLimits.h"

class QWidget;

using SceneLimits::MaxIndicatorSteps;
using SceneLimits::MaxManifoldArc;

// Indicator and Steps hold the values shown; on OK they take the chosen ones (true).
bool InputIndicatorMap(QWidget* Owner, Analysis::EIndicator& Indicator, int& Steps);

struct TManifoldChoice {
  int Point = 0;  // index into the points offered
  double Arc = 20;
  bool Unstable = true, Stable = true;
};
// Points: the hyperbolic points offered, H first.
bool InputManifolds(QWidget* Owner, const QStringList& Points, TManifoldChoice& Choice);

// The refusals of the dialogs' texts: empty when the text is accepted (Value then holds it).
QString StepsTextError(const QString& Text, int& Value);
QString ArcTextError(const QString& Text, double& Value);
