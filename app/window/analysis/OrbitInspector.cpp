/*
 * Shows the facts of one orbit as rows of labels, some at once and the rest when the worker has
 * computed them. Inspect fills the known rows and marks the others as computing; the worker's post
 * then rewrites them all through Rows and Show. The order of Names ties everything together: the
 * values in Rows, the labels in FValues and kFirstComputedRow must agree with it. Text reads the
 * labels back, so a copy holds what is on screen, placeholders included.
 */
#include "OrbitInspector.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Also a marker: Abort finds the unfinished rows by comparing their text with this.
const QString kComputing = QStringLiteral("computing…");
const QString kNone = QStringLiteral("—");
// The rows before it (angle, start, length) are known without computing.
constexpr int kFirstComputedRow = 3;

QString Number(double Value, int Digits) { return QString::number(Value, 'g', Digits); }

// Digits counts significant digits with format 'g' and decimals with 'f'. NaN stands for an
// indicator without a value.
QString IndicatorText(double Value, char Format, int Digits) {
  return std::isnan(Value) ? QStringLiteral("undefined") : QString::number(Value, Format, Digits);
}

}  // namespace

TOrbitInspector::TOrbitInspector(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("OrbitInspector"));
  // A click anywhere in the dock gives it the focus, so that Ctrl+C reaches it.
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  FHint = new QLabel(
      QStringLiteral("Pick an orbit with Compute → Specific orbit or Animated specific orbit."),
      this);
  FHint->setWordWrap(true);
  layout->addWidget(FHint);
  auto* form = new QFormLayout();
  for (const QString& name : Names()) {
    auto* value = new QLabel(kNone, this);
    value->setObjectName(name);
    // A label's index here is its row number, which Show, Value and Text depend on.
    FValues.append(value);
    form->addRow(name + QLatin1Char(':'), value);
  }
  layout->addLayout(form);
  // No access key: Alt with a letter opens the window's menus.
  FCopy = new QPushButton(QStringLiteral("Copy"), this);
  FCopy->setObjectName(QStringLiteral("Copy"));
  FCopy->setToolTip(QStringLiteral("Copy the values as text (Ctrl+C)"));
  FCopy->setEnabled(false);
  connect(FCopy, &QPushButton::clicked, this, [this] { Copy(); });
  layout->addWidget(FCopy, 0, Qt::AlignLeft);
  layout->addStretch(1);
  // An error replaces the computed rows only; angle, start and length stay readable.
  FWorker.OnError = [this](const QString& Error) {
    for (int i = kFirstComputedRow; i < FValues.size(); ++i) FValues[i]->setText(Error);
  };
}

// These strings are also the keys of Value. A row added before Escape moves kFirstComputedRow as
// well.
QStringList TOrbitInspector::Names() {
  return {QStringLiteral("Angle"),  QStringLiteral("Start"),
          QStringLiteral("Length"), QStringLiteral("Escape"),
          QStringLiteral("Period"), QStringLiteral("Rotation number"),
          QStringLiteral("FLI"),    QStringLiteral("Birkhoff digits")};
}

QList<QPair<QString, QString>> TOrbitInspector::Rows(const Analysis::TOrbitFacts& Facts) {
  const QStringList names = Names();
  QStringList values;
  // Seventeen significant digits are enough to read back the same double. An escape step or period
  // of 0 means there is none, and the rotation number is shown only for an orbit that winds.
  values << Number(Facts.Alpha, 17)
         << Number(Facts.X, 17) + QStringLiteral(", ") + Number(Facts.Y, 17)
         << QString::number(Facts.Length)
         << (Facts.EscapeStep > 0 ? QStringLiteral("at step %1").arg(Facts.EscapeStep)
                                  : QStringLiteral("does not escape"))
         << (Facts.Period > 0 ? QString::number(Facts.Period)
                              : QStringLiteral("not periodic (to 1e-12)"))
         << (Facts.Winds ? IndicatorText(Facts.RotationNumber, 'g', 15)
                         : QStringLiteral("does not wind around O"))
         << IndicatorText(Facts.Fli, 'f', 6) << IndicatorText(Facts.Digits, 'f', 2);
  QList<QPair<QString, QString>> rows;
  // The loop runs over the names, so values needs an entry for each; a name added alone would
  // index past its end.
  for (int i = 0; i < names.size(); ++i) rows.append({names[i], values[i]});
  return rows;
}

QString TOrbitInspector::RowsText(const QList<QPair<QString, QString>>& Rows) {
  QString text;
  for (const auto& row : Rows) text += row.first + QStringLiteral(": ") + row.second + '\n';
  return text;
}

void TOrbitInspector::Inspect(double Alpha, double X, double Y, int Length) {
  FHaveOrbit = true;
  FX = X;
  FY = Y;
  FLength = Length;
  // Facts() must not return the previous orbit's facts while the new ones are computed.
  FFacts.reset();
  FHint->hide();
  FCopy->setEnabled(true);
  // What is known at once; the rest follows from the thread.
  Analysis::TOrbitFacts known;
  known.Alpha = Alpha;
  known.X = X;
  known.Y = Y;
  // A negative length is shown as 0, while the worker is given Length unchanged.
  known.Length = std::max(Length, 0);
  QList<QPair<QString, QString>> rows = Rows(known);
  // Rows has turned the unset facts into text such as "does not escape"; it is overwritten before
  // it can be read as a finding.
  for (int i = kFirstComputedRow; i < rows.size(); ++i) rows[i].second = kComputing;
  Show(rows);
  FWorker.Start([this, Alpha, X, Y, Length](const std::atomic<bool>& Stop,
                                            const TAnalysisWorker::TPost& Post) {
    const std::optional<Analysis::TOrbitFacts> facts =
        Analysis::ComputeOrbitFacts(Alpha, X, Y, Length, &Stop);
    // Without facts nothing is posted, and the rows keep what was last written to them.
    if (!facts) return;
    Post([this, facts] {
      FFacts = facts;
      Show(Rows(*facts));
    });
  });
}

void TOrbitInspector::Clear() {
  FWorker.Stop();
  FHaveOrbit = false;
  FFacts.reset();
  for (QLabel* value : FValues) value->setText(kNone);
  FHint->show();
  FCopy->setEnabled(false);
}

void TOrbitInspector::Abort() {
  // Once the computation has ended, its values or error text must stay.
  if (!FWorker.Running()) return;
  FWorker.Stop();
  // Only rows still waiting change. FHaveOrbit stays true, so a new angle computes the facts
  // afresh.
  for (QLabel* value : FValues)
    if (value->text() == kComputing) value->setText(QStringLiteral("aborted"));
}

void TOrbitInspector::SetAngle(double Alpha) {
  // Goes through Inspect with the stored start and length, so the running computation is
  // superseded.
  if (FHaveOrbit) Inspect(Alpha, FX, FY, FLength);
}

void TOrbitInspector::Show(const QList<QPair<QString, QString>>& Rows) {
  for (int i = 0; i < Rows.size() && i < FValues.size(); ++i) FValues[i]->setText(Rows[i].second);
}

QString TOrbitInspector::Value(const QString& Name) const {
  // The name must match exactly; an unknown one gives −1 and so an empty string.
  const int i = static_cast<int>(Names().indexOf(Name));
  return i >= 0 ? FValues[i]->text() : QString();
}

QString TOrbitInspector::Text() const {
  if (!FHaveOrbit) return QString();
  QList<QPair<QString, QString>> rows;
  const QStringList names = Names();
  for (int i = 0; i < names.size(); ++i) rows.append({names[i], FValues[i]->text()});
  return RowsText(rows);
}

void TOrbitInspector::Copy() const {
  // With no orbit the clipboard keeps its contents.
  if (FHaveOrbit) QGuiApplication::clipboard()->setText(Text());
}

bool TOrbitInspector::event(QEvent* Event) {
  // Ctrl+C inside the dock copies its values, not the window's picture: the key is claimed
  // before the window's shortcuts see it and arrives as a key press.
  if (Event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(Event)->matches(QKeySequence::Copy)) {
    Event->accept();
    return true;
  }
  return QWidget::event(Event);
}

void TOrbitInspector::keyPressEvent(QKeyEvent* Event) {
  if (Event->matches(QKeySequence::Copy)) {
    Copy();
    return;
  }
  // Other keys keep the widget's usual handling.
  QWidget::keyPressEvent(Event);
}
