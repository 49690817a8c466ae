/*
 * Builds the two modal forms on one small dialog class and turns their texts into checked values.
 * Each Input function fills a TFormDialog, gives it a Check that parses the edit into a local
 * value, and runs it. OK calls Check, which keeps the dialog open while it returns a refusal. The
 * caller's variables are written only after acceptance, so Cancel leaves them as they were.
 */
#include "AnalysisDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "ErrorBox.h"

namespace {

// The order here is the order of the combo box: InputIndicatorMap fills the names from this array
// and reads the choice back by the same index.
constexpr Analysis::EIndicator kIndicators[] = {
    Analysis::EIndicator::Fli, Analysis::EIndicator::Megno, Analysis::EIndicator::Digits,
    Analysis::EIndicator::Rotation, Analysis::EIndicator::Escape};

// A dialog with a form and OK / Cancel (buttons named "OK" and "Cancel"); Check tells why the
// form's values are refused (empty: accepted).
class TFormDialog : public QDialog {
 public:
  TFormDialog(QWidget* Owner, const QString& Name, const QString& Title) : QDialog(Owner) {
    setObjectName(Name);
    setWindowTitle(Title);
    auto* layout = new QVBoxLayout(this);
    Form = new QFormLayout;
    layout->addLayout(Form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    // OK reaches accept() only through Check, so by the time exec() returns Accepted the last
    // Check has succeeded and has stored the parsed value. Without a Check the form is accepted as
    // it stands.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
      const QString error = Check ? Check() : QString();
      if (error.isEmpty())
        accept();
      else
        ShowErrorBox(this, error);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  QFormLayout* Form = nullptr;
  std::function<QString()> Check;
};

QLineEdit* AddEdit(TFormDialog& Dialog, const char* Name, const QString& Label,
                   const QString& Text) {
  auto* edit = new QLineEdit(Text, &Dialog);
  edit->setObjectName(QString::fromLatin1(Name));
  Dialog.Form->addRow(Label, edit);
  return edit;
}

QComboBox* AddCombo(TFormDialog& Dialog, const char* Name, const QString& Label,
                    const QStringList& Items, int Current) {
  auto* combo = new QComboBox(&Dialog);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->addItems(Items);
  combo->setCurrentIndex(Current);
  Dialog.Form->addRow(Label, combo);
  return combo;
}

}  // namespace

QString StepsTextError(const QString& Text, int& Value) {
  bool ok = false;
  const int steps = Text.trimmed().toInt(&ok);
  // toInt refuses fractions, empty text and numbers beyond int through ok. Value is written only
  // on success, so a refused "0" leaves the previous number in place.
  if (!ok || steps < 1 || steps > MaxIndicatorSteps)
    return QStringLiteral("The steps must be a whole number from 1 to %1.").arg(MaxIndicatorSteps);
  Value = steps;
  return QString();
}

QString ArcTextError(const QString& Text, double& Value) {
  bool ok = false;
  const double arc = Text.trimmed().toDouble(&ok);
  // The test is !(arc > 0) and not arc <= 0 because NaN fails each comparison: this form refuses
  // it. Infinity falls to the upper limit.
  if (!ok || !(arc > 0) || arc > MaxManifoldArc)
    return QStringLiteral("The arc length must be a number above 0 and at most %1.")
        .arg(MaxManifoldArc);
  Value = arc;
  return QString();
}

bool InputIndicatorMap(QWidget* Owner, Analysis::EIndicator& Indicator, int& Steps) {
  TFormDialog dialog(Owner, QStringLiteral("IndicatorMapDialog"), QStringLiteral("Indicator map"));
  QStringList names;
  int current = 0;
  for (int i = 0; i < int(std::size(kIndicators)); ++i) {
    names << QString::fromUtf8(Analysis::IndicatorTitle(kIndicators[i]));
    // An Indicator that is not in the array leaves the first entry selected.
    if (kIndicators[i] == Indicator) current = i;
  }
  QComboBox* indicator =
      AddCombo(dialog, "Indicator", QStringLiteral("&Indicator:"), names, current);
  QLineEdit* steps =
      AddEdit(dialog, "Steps", QStringLiteral("&Steps per pixel:"), QString::number(Steps));
  int value = Steps;
  // The lambda captures locals by reference. That holds because exec() below returns before they
  // go out of scope.
  dialog.Check = [&] { return StepsTextError(steps->text(), value); };
  if (dialog.exec() != QDialog::Accepted) return false;
  Indicator = kIndicators[indicator->currentIndex()];
  Steps = value;
  return true;
}

bool InputManifolds(QWidget* Owner, const QStringList& Points, TManifoldChoice& Choice) {
  TFormDialog dialog(Owner, QStringLiteral("ManifoldsDialog"), QStringLiteral("Manifolds"));
  // The index may come from a longer list of points; past the end it falls back to the first.
  QComboBox* point = AddCombo(dialog, "Point", QStringLiteral("&Point:"), Points,
                              Choice.Point < Points.size() ? Choice.Point : 0);
  QLineEdit* arc = AddEdit(dialog, "Arc", QStringLiteral("&Arc length of each branch:"),
                           QString::number(Choice.Arc));
  // Maps the two flags to the combo's rows: both give 0, unstable alone 1, anything else 2. The
  // way back excludes one row for each flag: row 1 yields Unstable true and Stable false, row 0
  // yields both true.
  const int branches = Choice.Unstable && Choice.Stable ? 0 : Choice.Unstable ? 1 : 2;
  QComboBox* branch = AddCombo(
      dialog, "Branches", QStringLiteral("&Manifolds:"),
      {QStringLiteral("Stable and unstable"), QStringLiteral("Unstable"), QStringLiteral("Stable")},
      branches);
  double value = Choice.Arc;
  dialog.Check = [&] { return ArcTextError(arc->text(), value); };
  if (dialog.exec() != QDialog::Accepted) return false;
  Choice.Point = point->currentIndex();
  Choice.Arc = value;
  Choice.Unstable = branch->currentIndex() != 2;
  Choice.Stable = branch->currentIndex() != 1;
  return true;
}
