// The "Periodic orbits" dialog: the range of periods (from, to) and the search window (XMIN,
// XMAX, YMIN, YMAX) of a search for symmetric periodic orbits. OK with a value that cannot be
// used shows why in an error box and keeps the dialog open.
#pragma once

#include <QDialog>
#include <array>

#include "MainPicture.h"
#include "PeriodicOrbits.h"

class QLineEdit;

class TPeriodicOrbitsDialog : public QDialog {
 public:
  static constexpr int MaxPeriod = SceneLimits::MaxSearchPeriod;

  // Opens with the periods and the window of Initial.
  TPeriodicOrbitsDialog(QWidget* Parent, const Analysis::TOrbitSearch& Initial);

  // The search the fields give (valid once the dialog is accepted).
  const Analysis::TOrbitSearch& Search() const { return FSearch; }

  // Reads the six texts (period from, period to, XMIN, XMAX, YMIN, YMAX) into Search's periods
  // and window; the error, or an empty string.
  static QString Parse(const std::array<QString, 6>& Texts, Analysis::TOrbitSearch& Search);

  void accept() override;

 private:
  std::array<QLineEdit*, 6> FEdits{};
  Analysis::TOrbitSearch FSearch;
};
