/*
 * Turns typed numbers into a view or an angle. The dialog offers the view in two forms, and accept
 * reads the fields of the chosen form and passes them to ViewOfCentre or ViewOfEdges. ViewOfEdges
 * ends in ViewOfCentre too, so both forms share the same final checks and the picture's shape.
 * Failures reach the user as exceptions caught in accept, which leaves the dialog open.
 * AngleOfText stands apart from the dialog and reads an angle or its cosine.
 */
#include "GoToDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "NumberText.h"

namespace {

bool Finite(TKvR V) { return std::isfinite(V); }

// Every digit the view's extended numbers hold.
QString Text(TKvR V) {
  // The longest result, a sign, 21 digits, a point and an exponent such as e-4932, takes 29
  // characters.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", V);
  QString text = QString::fromLatin1(buffer);
  const QString point = QLocale().decimalPoint();
  if (point != QStringLiteral(".")) text.replace(u'.', point);
  return text;
}

}  // namespace

std::optional<MainPicture::TView> ViewOfCentre(TKvR X, TKvR Y, TKvR Width, QSize Size) {
  // The negated test refuses NaN as well as zero and negative widths; an empty Size would divide
  // by zero below.
  if (!(Width > 0) || Size.isEmpty()) return std::nullopt;
  // Width 4 at 800 × 600 pixels gives height 3, so about (0, 0) the view is −2..2 by −1.5..1.5.
  const TKvR height = Width * Size.height() / Size.width();
  const MainPicture::TView view{X - Width / 2, X + Width / 2, Y - height / 2, Y + height / 2};
  for (TKvR edge : view)
    if (!Finite(edge)) return std::nullopt;
  // A width too small for the precision at this centre rounds two opposite edges to the same
  // number; such a view is refused.
  if (!(view[0] < view[1] && view[2] < view[3])) return std::nullopt;
  return view;
}

std::optional<MainPicture::TView> ViewOfEdges(const MainPicture::TView& Edges, QSize Size) {
  for (TKvR edge : Edges)
    if (!Finite(edge)) return std::nullopt;
  if (!(Edges[0] < Edges[1] && Edges[2] < Edges[3]) || Size.isEmpty()) return std::nullopt;
  const TKvR width = Edges[1] - Edges[0], height = Edges[3] - Edges[2];
  // The cast avoids integer division, in which 800 / 600 would be 1.
  const TKvR shape = static_cast<TKvR>(Size.width()) / Size.height();
  // Edges 0..1 by 0..1 at 800 × 600: the shape is 4/3, so the width grows to 1.333 and the height
  // stays 1.
  const TKvR fitted = std::max(width, height * shape);
  return ViewOfCentre((Edges[0] + Edges[1]) / 2, (Edges[2] + Edges[3]) / 2, fitted, Size);
}

TGoToDialog::TGoToDialog(QWidget* Parent, const MainPicture::TView& View, QSize Size)
    : QDialog(Parent), FSize(Size), FView(View) {
  setObjectName(QStringLiteral("GoToDialog"));
  setWindowTitle(QStringLiteral("Go to"));
  auto* layout = new QVBoxLayout(this);
  ByCentre = new QRadioButton(QStringLiteral("&Centre and width"), this);
  ByEdges = new QRadioButton(QStringLiteral("&Edges"), this);
  ByCentre->setChecked(true);
  auto edit = [this](const QString& Name, TKvR Value) {
    auto* field = new QLineEdit(Text(Value), this);
    field->setObjectName(Name);
    field->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 28);
    return field;
  };
  CentreX = edit(QStringLiteral("CentreX"), (View[0] + View[1]) / 2);
  CentreY = edit(QStringLiteral("CentreY"), (View[2] + View[3]) / 2);
  Width = edit(QStringLiteral("Width"), View[1] - View[0]);
  const char* names[4] = {"XMin", "XMax", "YMin", "YMax"};
  // The names follow the order of a TView, XMIN, XMAX, YMIN, YMAX; accept reads the fields back by
  // the same index.
  for (int i = 0; i < 4; ++i) Edges[i] = edit(QString::fromLatin1(names[i]), View[std::size_t(i)]);
  auto* centre = new QFormLayout();
  centre->addRow(QStringLiteral("x:"), CentreX);
  centre->addRow(QStringLiteral("y:"), CentreY);
  centre->addRow(QStringLiteral("Width:"), Width);
  auto* edges = new QFormLayout();
  edges->addRow(QStringLiteral("Left x:"), Edges[0]);
  edges->addRow(QStringLiteral("Right x:"), Edges[1]);
  edges->addRow(QStringLiteral("Bottom y:"), Edges[2]);
  edges->addRow(QStringLiteral("Top y:"), Edges[3]);
  layout->addWidget(ByCentre);
  layout->addLayout(centre);
  layout->addWidget(ByEdges);
  layout->addLayout(edges);
  auto enable = [this] {
    for (QLineEdit* field : {CentreX, CentreY, Width}) field->setEnabled(ByCentre->isChecked());
    for (QLineEdit* field : Edges) field->setEnabled(ByEdges->isChecked());
  };
  // One connection is enough: radio buttons of one parent exclude each other, so choosing either
  // toggles ByCentre.
  connect(ByCentre, &QRadioButton::toggled, this, enable);
  // The first check was set before the connection existed, so the fields are brought in line once
  // by hand.
  enable();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TGoToDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TGoToDialog::reject);
  layout->addWidget(buttons);
}

void TGoToDialog::accept() {
  try {
    std::optional<MainPicture::TView> view;
    if (ByCentre->isChecked()) {
      view = ViewOfCentre(TextToReal(CentreX->text()), TextToReal(CentreY->text()),
                          TextToReal(Width->text()), FSize);
      if (!view) throw std::invalid_argument("The width must be above zero.");
    } else {
      MainPicture::TView edges;
      for (int i = 0; i < 4; ++i) edges[std::size_t(i)] = TextToReal(Edges[i]->text());
      view = ViewOfEdges(edges, FSize);
      if (!view) throw std::invalid_argument("The left edge must lie left of the right one, the "
                                             "bottom below the top.");
    }
    // Reached only with a valid view; after an error FView keeps its old value and the typed texts
    // stay for correction.
    FView = *view;
    QDialog::accept();
  } catch (const std::exception& Error) {
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                          QString::fromStdString(Error.what()));
  }
}

// "cos α = 0.5" loses "cos", "α" and "=" in turn, and acos(0.5) gives 1.0472. The α and the "="
// are optional, so "cos 0.5" means the same.
double AngleOfText(const QString& Text) {
  QString text = Text.trimmed();
  if (!text.startsWith(QStringLiteral("cos"), Qt::CaseInsensitive))
    return static_cast<double>(TextToReal(Text));
  text = text.mid(3).trimmed();
  if (text.startsWith(QStringLiteral("α"))) text = text.mid(1).trimmed();
  if (text.startsWith(QLatin1Char('='))) text = text.mid(1);
  const long double cosine = TextToReal(text);
  // The negated form refuses NaN too, for which both comparisons are false.
  if (!(cosine >= -1 && cosine <= 1))
    throw std::invalid_argument("The cosine of the angle must lie between −1 and 1.");
  return static_cast<double>(std::acos(cosine));
}
