/*
 * Serves a list of periodic orbits to Qt's views as a flat table, with one extra row that tells of
 * a search. The orbits lie in one vector and a parallel vector of flags marks those from Newton's
 * method, so a change to one must be made to the other in the same order. data turns an orbit into
 * text for display and plain values for sorting, and Text builds its lines from the displayed
 * text. The proxy sorts by those values but places the status row itself, since that row has none.
 */
#include "PeriodicOrbitTable.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 17 significant digits: the extended value's double reads back exactly.
QString Coordinate(TKvR Value) { return QString::number(static_cast<double>(Value), 'g', 17); }

// The windings of the orbit over its period.
QString RotationText(const Analysis::TPeriodicOrbit& Orbit) {
  // RotationP/RotationQ is scaled up to the orbit's period: 1/6 at period 12 becomes 2/12. The
  // text is empty when RotationQ is 0 or does not divide the period; the zero test comes first
  // because % by zero is undefined.
  if (Orbit.RotationQ == 0 || Orbit.Period % Orbit.RotationQ != 0) return QString();
  return QStringLiteral("%1/%2")
      .arg(Orbit.RotationP * (Orbit.Period / Orbit.RotationQ))
      .arg(Orbit.Period);
}

QString KindText(const Analysis::TPeriodicOrbit& Orbit) {
  // A trace below −2: the eigenvalues are negative, the orbit's points swap sides.
  if (Orbit.Kind == Analysis::EOrbitKind::Hyperbolic && Orbit.Residue > 1)
    return QStringLiteral("hyperbolic with reflection");
  return QString::fromUtf8(Analysis::KindName(Orbit.Kind));
}

QString EigenvaluesText(const Analysis::TPeriodicOrbit& Orbit) {
  const Analysis::TEigen& a = Orbit.Eigenvalues[0];
  const Analysis::TEigen& b = Orbit.Eigenvalues[1];
  auto number = [](TKvR v) { return QString::number(static_cast<double>(v), 'g', 8); };
  // A non-zero Im is taken as one of a conjugate pair, so the first eigenvalue gives the text for
  // both; fabs drops its sign because ± already covers it.
  if (a.Im != 0)
    return QStringLiteral("%1 ± %2i").arg(number(a.Re), number(std::fabs(a.Im)));
  return QStringLiteral("%1, %2").arg(number(a.Re), number(b.Re));
}

QString CsvField(const QString& Field) {
  if (!Field.contains(QLatin1Char(',')) && !Field.contains(QLatin1Char('"')) &&
      !Field.contains(QLatin1Char('\n')))
    return Field;
  QString quoted = Field;
  // Inner quotes are doubled before the outer pair goes round, or the outer ones would be doubled
  // too. Two real eigenvalues, such as 0.5, 2, hold a comma and so need the quotes.
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QStringLiteral("\"%1\"").arg(quoted);
}

}  // namespace

int TPeriodicOrbitTable::rowCount(const QModelIndex& Parent) const {
  if (Parent.isValid()) return 0;
  return static_cast<int>(FOrbits.size()) + (FStatus.isEmpty() ? 0 : 1);
}

int TPeriodicOrbitTable::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : ColumnCount;
}

// The status row's number is the orbit count, so it moves down as orbits are added: with 5 orbits
// it is row 5.
bool TPeriodicOrbitTable::IsStatusRow(int Row) const {
  return !FStatus.isEmpty() && Row == static_cast<int>(FOrbits.size());
}

QVariant TPeriodicOrbitTable::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  const int row = Index.row(), column = Index.column();
  if (IsStatusRow(row)) {
    // The text stands in the Period column. Under SortRole the row gives no value, which is why
    // lessThan deals with it before comparing.
    if (Role == Qt::DisplayRole && column == Period) return FStatus;
    return {};
  }
  if (row < 0 || row >= static_cast<int>(FOrbits.size())) return {};
  const Analysis::TPeriodicOrbit& orbit = FOrbits[static_cast<std::size_t>(row)];
  const Analysis::TPoint first = orbit.Points.empty() ? Analysis::TPoint{} : orbit.Points[0];
  if (Role == Qt::DisplayRole) {
    switch (column) {
      case Period:
        return orbit.Period;
      case Rotation:
        return RotationText(orbit);
      case Kind: {
        const QString kind = KindText(orbit);
        return FNewton[static_cast<std::size_t>(row)] ? kind + QStringLiteral(" (Newton)") : kind;
      }
      case Residue:
        return QString::number(static_cast<double>(orbit.Residue), 'g', 10);
      case Eigenvalues:
        return EigenvaluesText(orbit);
      case X:
        return Coordinate(first.X);
      case Y:
        return Coordinate(first.Y);
      case Points:
        return static_cast<int>(orbit.Points.size());
    }
  } else if (Role == SortRole) {
    switch (column) {
      case Period:
        return orbit.Period;
      case Rotation:
        // Infinity puts orbits without a rotation number after the others in ascending order.
        return orbit.RotationQ == 0 ? std::numeric_limits<double>::infinity()
                                    : double(orbit.RotationP) / orbit.RotationQ;
      case Kind:
        return data(Index, Qt::DisplayRole);
      case Residue:
        return static_cast<double>(orbit.Residue);
      // The larger modulus decides: 0.6 ± 0.8i counts as 1, the real pair 0.5, 2 as 2.
      case Eigenvalues:
        return static_cast<double>(std::max(std::hypot(orbit.Eigenvalues[0].Re, orbit.Eigenvalues[0].Im),
                                            std::hypot(orbit.Eigenvalues[1].Re, orbit.Eigenvalues[1].Im)));
      case X:
        return static_cast<double>(first.X);
      case Y:
        return static_cast<double>(first.Y);
      case Points:
        return static_cast<int>(orbit.Points.size());
    }
  } else if (Role == Qt::TextAlignmentRole) {
    return column == Kind || column == Rotation || column == Eigenvalues ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant TPeriodicOrbitTable::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(Section, Orientation, Role);
  switch (Section) {
    case Period:
      return QStringLiteral("Period");
    case Rotation:
      return QStringLiteral("Rotation");
    case Kind:
      return QStringLiteral("Kind");
    case Residue:
      return QStringLiteral("Residue");
    case Eigenvalues:
      return QStringLiteral("Eigenvalues");
    case X:
      return QStringLiteral("x");
    case Y:
      return QStringLiteral("y");
    case Points:
      return QStringLiteral("Points");
  }
  return {};
}

Qt::ItemFlags TPeriodicOrbitTable::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  if (IsStatusRow(Index.row())) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TPeriodicOrbitTable::SetStatus(const QString& Text) {
  // An unchanged text must not cause a reset, which would cost the view its selection.
  if (Text == FStatus) return;
  beginResetModel();
  FStatus = Text;
  endResetModel();
}

void TPeriodicOrbitTable::SetSearchOrbits(std::vector<Analysis::TPeriodicOrbit> Orbits) {
  beginResetModel();
  // The Newton orbits are moved out before FOrbits is overwritten and go back after the new ones,
  // so their row numbers can change: a Newton orbit in row 2, after 2 search orbits, moves to row
  // 3 when the new search brings 3.
  std::vector<Analysis::TPeriodicOrbit> newton;
  for (std::size_t i = 0; i < FOrbits.size(); ++i)
    if (FNewton[i]) newton.push_back(std::move(FOrbits[i]));
  FOrbits = std::move(Orbits);
  FNewton.assign(FOrbits.size(), false);
  for (auto& orbit : newton) {
    FOrbits.push_back(std::move(orbit));
    FNewton.push_back(true);
  }
  endResetModel();
}

int TPeriodicOrbitTable::AddNewtonOrbit(Analysis::TPeriodicOrbit Orbit) {
  // Before the status row, which stays last.
  const int row = static_cast<int>(FOrbits.size());
  // Views must hear of the row before the vectors grow. With 5 orbits and the status in row 5, the
  // new orbit takes row 5 and the status moves to 6.
  beginInsertRows(QModelIndex(), row, row);
  FOrbits.push_back(std::move(Orbit));
  FNewton.push_back(true);
  endInsertRows();
  return row;
}

void TPeriodicOrbitTable::Clear() {
  beginResetModel();
  FOrbits.clear();
  FNewton.clear();
  FStatus.clear();
  endResetModel();
}

// Rows are this model's row numbers, not those of a sorted view. Numbers outside the orbits are
// skipped, the status row's among them.
QString TPeriodicOrbitTable::Text(const QList<int>& Rows, bool Csv) const {
  QList<int> rows = Rows;
  if (rows.isEmpty())
    for (int row = 0; row < static_cast<int>(FOrbits.size()); ++row) rows << row;
  const QString separator = Csv ? QStringLiteral(",") : QStringLiteral("\t");
  auto line = [&](auto field) {
    QStringList fields;
    for (int column = 0; column < ColumnCount; ++column)
      fields << (Csv ? CsvField(field(column)) : field(column));
    return fields.join(separator) + QLatin1Char('\n');
  };
  QString text = line([&](int column) {
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  });
  for (int row : rows) {
    if (row < 0 || row >= static_cast<int>(FOrbits.size())) continue;
    text += line([&](int column) { return data(index(row, column), Qt::DisplayRole).toString(); });
  }
  return text;
}

TPeriodicOrbitProxy::TPeriodicOrbitProxy(QObject* Parent) : QSortFilterProxyModel(Parent) {
  setSortRole(TPeriodicOrbitTable::SortRole);
}

bool TPeriodicOrbitProxy::lessThan(const QModelIndex& Left, const QModelIndex& Right) const {
  // Qt sorts in descending order by asking lessThan with the sides swapped, so to stay on top the
  // status row must be the least when ascending and the greatest when descending. The cast
  // requires the source model to be a TPeriodicOrbitTable.
  const auto* table = static_cast<const TPeriodicOrbitTable*>(sourceModel());
  const bool ascending = sortOrder() == Qt::AscendingOrder;
  if (table->IsStatusRow(Left.row())) return ascending;
  if (table->IsStatusRow(Right.row())) return !ascending;
  return QSortFilterProxyModel::lessThan(Left, Right);
}
