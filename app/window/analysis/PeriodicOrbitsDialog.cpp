/*
 * Fills six fields from a given search and reads them back into one when the user presses OK. The
 * six values keep one order throughout, the periods first and then the edges of X and Y, so names,
 * labels, starting texts, FEdits and the texts given to Parse are matched by index alone. accept
 * passes the fields' texts to Parse, and the dialog is accepted only if Parse returns no error.
 */
#include "PeriodicOrbitsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ErrorBox.h"
#include "MultiInputBox.h"
#include "NumberText.h"

namespace {

// These are the fields' object names; those of the four edges also open Parse's messages about
// unreadable numbers.
constexpr std::array<const char*, 6> kNames{"PeriodFrom", "PeriodTo", "XMin",
                                            "XMax",       "YMin",     "YMax"};
constexpr std::array<const char*, 6> kLabels{
    "Period &from:", "Period &to:", "X m&in:", "X m&ax:", "Y mi&n:", "Y ma&x:"};

QString PeriodError(const char* Which) {
  return QStringLiteral("The %1 period must be a whole number from 1 to %2.")
      .arg(QLatin1String(Which))
      .arg(TPeriodicOrbitsDialog::MaxPeriod);
}

// The window's edges as the user reads and types numbers (15 significant digits).
QString EdgeText(TKvR Value) { return RealToText15(static_cast<double>(Value)); }

}  // namespace

TPeriodicOrbitsDialog::TPeriodicOrbitsDialog(QWidget* Parent, const Analysis::TOrbitSearch& Initial)
    : QDialog(Parent), FSearch(Initial) {
  setObjectName(QStringLiteral("PeriodicOrbitsDialog"));
  setWindowTitle(QStringLiteral("Periodic orbits"));
  auto* form = new QFormLayout;
  const std::array<QString, 6> values{QString::number(Initial.PeriodMin),
                                      QString::number(Initial.PeriodMax),
                                      EdgeText(Initial.XMin),
                                      EdgeText(Initial.XMax),
                                      EdgeText(Initial.YMin),
                                      EdgeText(Initial.YMax)};
  for (std::size_t i = 0; i < FEdits.size(); ++i) {
    FEdits[i] = new QLineEdit(values[i], this);
    FEdits[i]->setObjectName(QString::fromLatin1(kNames[i]));
    FEdits[i]->setMinimumWidth(FEdits[i]->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
    auto* label = new QLabel(QString::fromLatin1(kLabels[i]), this);
    // The buddy lets the label's & key move the focus to the field. The six keys (f, t, i, a, n,
    // x) differ, so none is ambiguous among the fields.
    label->setBuddy(FEdits[i]);
    form->addRow(label, FEdits[i]);
  }
  auto* note = new QLabel(
      QStringLiteral("Symmetric orbits with a point on a symmetry curve inside the window."), this);
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPeriodicOrbitsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPeriodicOrbitsDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons);
}

QString TPeriodicOrbitsDialog::Parse(const std::array<QString, 6>& Texts,
                                     Analysis::TOrbitSearch& Search) {
  // The checks stop at the first failure, and Search is written after the last of them, so on an
  // error it keeps its old values.
  int from = 0, to = 0;
  if (!TMultiInputBox::TextToInt32(Texts[0].trimmed(), from) || from < 1 || from > MaxPeriod)
    return PeriodError("first");
  if (!TMultiInputBox::TextToInt32(Texts[1].trimmed(), to) || to < 1 || to > MaxPeriod)
    return PeriodError("last");
  if (from > to) return QStringLiteral("The first period must not be greater than the last.");
  std::array<TKvR, 4> edges{};
  for (std::size_t i = 0; i < edges.size(); ++i) {
    try {
      // The edges follow the two periods: edges[0] comes from Texts[2] (XMin) and edges[3] from
      // Texts[5] (YMax).
      edges[i] = TextToReal(Texts[i + 2]);
    } catch (const ERealConversion& error) {
      return QStringLiteral("%1: %2").arg(QString::fromLatin1(kNames[i + 2]),
                                          QString::fromUtf8(error.what()));
    }
  }
  // Written as !(a < b) so that equal edges fail, and a NaN too, since comparing with it gives
  // false.
  if (!(edges[0] < edges[1])) return QStringLiteral("XMin must be less than XMax.");
  if (!(edges[2] < edges[3])) return QStringLiteral("YMin must be less than YMax.");
  Search.PeriodMin = from;
  Search.PeriodMax = to;
  Search.XMin = edges[0];
  Search.XMax = edges[1];
  Search.YMin = edges[2];
  Search.YMax = edges[3];
  return QString();
}

void TPeriodicOrbitsDialog::accept() {
  std::array<QString, 6> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = FEdits[i]->text();
  // Parse writes into FSearch in place, so what it holds besides the periods and the window stays
  // as Initial gave it.
  const QString error = Parse(texts, FSearch);
  if (!error.isEmpty()) {
    ShowErrorBox(this, error);
    return;
  }
  QDialog::accept();
}
