// The dock's table of periodic orbits: one row an orbit with its period, rotation number p/q
// about O (the orbit's own: q its period, p its windings, so a period-12 orbit winding twice
// reads 2/12), kind ("hyperbolic with reflection" for a residue above 1), residue, the
// eigenvalues of its period-step Jacobian, first point (x and y with 17 significant digits) and
// number of points.
// Orbits come from the window's search and from "Find orbit here" (their kind reads
// "<kind> (Newton)"). While a search runs, or after it was aborted, one row more tells so; the
// sorting proxy keeps that row first in either order.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <vector>

#include "PeriodicOrbits.h"

class TPeriodicOrbitTable : public QAbstractTableModel {
 public:
  enum TColumn { Period, Rotation, Kind, Residue, Eigenvalues, X, Y, Points, ColumnCount };
  // What the sort uses: the numbers themselves (the rotation as p/q, none last).
  static constexpr int SortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

  // The orbits in the order of the model's rows (the status row, if any, comes after them).
  const std::vector<Analysis::TPeriodicOrbit>& Orbits() const { return FOrbits; }
  bool FromNewton(int Row) const { return FNewton.at(static_cast<std::size_t>(Row)); }
  // The status row's text ("computing…", "aborted"); empty: no status row.
  void SetStatus(const QString& Text);
  QString Status() const { return FStatus; }
  bool IsStatusRow(int Row) const;
  // The search's orbits replace the previous search's; the orbits from Newton stay.
  void SetSearchOrbits(std::vector<Analysis::TPeriodicOrbit> Orbits);
  // Appends an orbit found by Newton's method; its row.
  int AddNewtonOrbit(Analysis::TPeriodicOrbit Orbit);
  // Every orbit and the status go.
  void Clear();
  // The header and the orbits of Rows (all when empty), as shown, one line each: the fields
  // separated by tabs (for the clipboard), or as CSV (commas, fields quoted where they need it).
  QString Text(const QList<int>& Rows, bool Csv) const;

 private:
  std::vector<Analysis::TPeriodicOrbit> FOrbits;
  std::vector<bool> FNewton;
  QString FStatus;
};

// Sorts by the model's SortRole, the status row first whatever the order.
class TPeriodicOrbitProxy : public QSortFilterProxyModel {
 public:
  explicit TPeriodicOrbitProxy(QObject* Parent = nullptr);

 protected:
  bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override;
};
