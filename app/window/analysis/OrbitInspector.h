// TOrbitInspector: the contents of the window's "Orbit inspector" dock. For one orbit (a start,
// a length, the map's angle) it shows the facts of Analysis::ComputeOrbitFacts, one row each:
// the angle, the start (17 significant digits), the length, the escape step, the minimal
// period, the rotation number about O, the FLI and the Birkhoff digits. They are computed on a
// thread of their own (the latest request wins); the rows show "computing…" meanwhile.
//
// "Copy", or Ctrl+C while the dock has the focus, puts the rows on the clipboard as text, one
// "name: value" line each.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <optional>

#include "AnalysisWorker.h"
#include "OrbitFacts.h"

class QLabel;
class QPushButton;

class TOrbitInspector : public QWidget {
  Q_OBJECT

 public:
  explicit TOrbitInspector(QWidget* Parent = nullptr);

  // The rows' names, in order.
  static QStringList Names();
  // The rows of Facts: name and value as shown.
  static QList<QPair<QString, QString>> Rows(const Analysis::TOrbitFacts& Facts);
  // The text of Copy for Rows: "name: value" lines, each ended by a newline.
  static QString RowsText(const QList<QPair<QString, QString>>& Rows);

  // Shows the orbit of Length steps from (X, Y) at Alpha, computing its facts.
  void Inspect(double Alpha, double X, double Y, int Length);
  // The same start and length at another angle; nothing while no orbit is inspected.
  void SetAngle(double Alpha);
  // No orbit any more: the values go, the hint is back.
  void Clear();
  // Abort: the facts being computed are not computed; their rows say "aborted" until the
  // orbit is inspected again.
  void Abort();
  // The board that sees the computation of the facts.
  void SetBoard(TJobBoard* Board) { FWorker.SetBoard(Board); }
  bool HasOrbit() const { return FHaveOrbit; }
  // The facts are being computed.
  bool Computing() const { return FWorker.Running(); }
  // The facts shown, when computed.
  const std::optional<Analysis::TOrbitFacts>& Facts() const { return FFacts; }
  // The value shown in the row Name.
  QString Value(const QString& Name) const;
  // The rows as shown, as Copy puts them on the clipboard; empty while no orbit is inspected.
  QString Text() const;
  void Copy() const;

 protected:
  bool event(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void Show(const QList<QPair<QString, QString>>& Rows);

  TAnalysisWorker FWorker;
  QList<QLabel*> FValues;  // one per row of Names()
  QLabel* FHint = nullptr;
  QPushButton* FCopy = nullptr;
  bool FHaveOrbit = false;
  double FX = 0, FY = 0;
  int FLength = 0;
  std::optional<Analysis::TOrbitFacts> FFacts;
};
