/*
 * Asks the user for a line of text or an integer in a modal dialog laid out by hand in pixels.
 * Both entry points build the same dialog, preset and select its text, run it, and write the
 * caller's Value only after OK, so a cancelled dialog leaves Value as it was. The integer variant
 * adds two layers: a key filter that swallows typed non-digits, and a check of the whole text on
 * every change that decides whether OK is enabled.
 */
#include "MultiInputBox.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <charconv>
#include <memory>
#include <string>

namespace {

constexpr int kDialogWidth = 512;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// Swallows typed characters other than the digits 0-9; editing keys and shortcuts
// (whose text is empty or a control character) pass.
class TDigitsOnlyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true keeps the key press from the edit. Only key presses are examined, so pasted
  // text passes here and is judged by the textChanged check. A typed minus sign is swallowed too.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(Event)->text();
      for (QChar c : text)
        if (c.isPrint() && !(c >= u'0' && c <= u'9')) return true;
    }
    return QObject::eventFilter(Watched, Event);
  }
};

// The open dialog and its controls.
struct TInputDialog {
  // Owns the dialog; the raw pointers below are its child widgets and die with it, so they must
  // not be deleted or used after Window is gone.
  std::unique_ptr<QDialog> Window;
  QWidget* Band = nullptr;
  QLabel* Label = nullptr;
  QLineEdit* Edit = nullptr;
  QPushButton* OK = nullptr;
  QPushButton* Cancel = nullptr;
};

TInputDialog BuildDialog(QWidget* Owner, const QString& Caption, const QString& Prompt) {
  TInputDialog d;
  d.Window = std::make_unique<QDialog>(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                                                  Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QDialog* w = d.Window.get();
  w->setObjectName(QStringLiteral("MultiInputBox"));
  w->setWindowTitle(Caption);
  w->setModal(true);
  const int clientWidth = kDialogWidth;

  d.Band = new QWidget(w);
  d.Band->setObjectName(QStringLiteral("Band"));
  d.Band->setAutoFillBackground(true);
  QPalette bandPalette = d.Band->palette();
  bandPalette.setColor(QPalette::Window, Qt::white);
  d.Band->setPalette(bandPalette);

  d.Label = new QLabel(Prompt, w);
  d.Label->setObjectName(QStringLiteral("Prompt"));
  d.Label->setWordWrap(true);
  const int labelWidth = clientWidth - 16;
  // The height is that of the prompt wrapped at 496 pixels (512 - 16). Everything below is placed
  // relative to it, so a long prompt makes the dialog taller.
  d.Label->setGeometry(8, 8, labelWidth, d.Label->heightForWidth(labelWidth));

  d.Edit = new QLineEdit(w);
  d.Edit->setObjectName(QStringLiteral("Edit"));
  d.Edit->setGeometry(8, d.Label->y() + d.Label->height() + 8, clientWidth - 16, d.Edit->sizeHint().height());

  d.Cancel = new QPushButton(QStringLiteral("Cancel"), w);
  d.Cancel->setObjectName(QStringLiteral("Cancel"));
  // An auto-default button becomes the default when it gets the focus; switching that off keeps
  // Enter meaning OK.
  d.Cancel->setAutoDefault(false);
  d.Cancel->setGeometry(clientWidth - kButtonWidth - 8, d.Edit->y() + d.Edit->height() + 16, kButtonWidth,
                        kButtonHeight);
  QObject::connect(d.Cancel, &QPushButton::clicked, w, &QDialog::reject);

  d.OK = new QPushButton(QStringLiteral("OK"), w);
  d.OK->setObjectName(QStringLiteral("OK"));
  d.OK->setDefault(true);
  // Placed leftwards from Cancel: that one starts at 512 - 75 - 8 = 429, so OK starts at 429 - 75
  // - 4 = 350.
  d.OK->setGeometry(d.Cancel->x() - kButtonWidth - 4, d.Cancel->y(), kButtonWidth, kButtonHeight);
  QObject::connect(d.OK, &QPushButton::clicked, w, &QDialog::accept);

  const int clientHeight = d.OK->y() + d.OK->height() + 8;
  // The white band ends 8 pixels above the buttons and is lowered so that it lies behind the label
  // and the edit.
  d.Band->setGeometry(0, 0, clientWidth, d.OK->y() - 8);
  d.Band->lower();
  w->setFixedSize(clientWidth, clientHeight);
  if (Owner) {
    const QPoint centre = Owner->frameGeometry().center();
    w->move(centre.x() - clientWidth / 2, centre.y() - clientHeight / 2);
  }
  d.Edit->setFocus();
  return d;
}

}  // namespace

// Accepts only a complete decimal number with an optional sign; Value is left alone on failure.
// "+5" gives 5, while an empty text, "12a" and "2147483648" (out of range) are refused.
bool TMultiInputBox::TextToInt32(const QString& Text, int& Value) {
  const std::string ascii = Text.toStdString();
  const char* first = ascii.data();
  const char* last = ascii.data() + ascii.size();
  if (first != last && *first == '+') ++first;  // from_chars reads a minus sign only
  // A minus is allowed only as the very first character. Without this test "+-5" would lose its
  // plus above and be read as -5.
  if (first == last || *first == '+' || (*first == '-' && first != ascii.data())) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(first, last, v, 10);
  if (ec != std::errc() || end != last) return false;
  Value = v;
  return true;
}

// Both bounds are inclusive.
bool TMultiInputBox::IntegerTextAccepted(const QString& Text, int Min, int Max) {
  int v = 0;
  return TextToInt32(Text, v) && Min <= v && v <= Max;
}

bool TMultiInputBox::InputText(QWidget* Owner, const QString& Caption, const QString& Prompt, QString& Value) {
  TInputDialog d = BuildDialog(Owner, Caption, Prompt);
  d.Edit->setText(Value);
  d.Edit->selectAll();
  if (d.Window->exec() != QDialog::Accepted) return false;
  Value = d.Edit->text();
  return true;
}

bool TMultiInputBox::InputInteger(QWidget* Owner, const QString& Caption, const QString& Prompt, int Min, int Max,
                                  int& Value) {
  TInputDialog d = BuildDialog(Owner, Caption, Prompt);
  // The edit is the filter's parent and deletes it.
  auto* filter = new TDigitsOnlyFilter(d.Edit);
  d.Edit->installEventFilter(filter);
  d.Edit->setText(QString::number(Value));
  d.Edit->selectAll();
  // Attached only now: the initial text is not validated, so "OK" starts enabled.
  QPushButton* ok = d.OK;
  QObject::connect(d.Edit, &QLineEdit::textChanged, ok,
                   [ok, Min, Max](const QString& Text) { ok->setEnabled(IntegerTextAccepted(Text, Min, Max)); });
  if (d.Window->exec() != QDialog::Accepted) return false;
  int v = 0;
  if (!TextToInt32(d.Edit->text(), v)) return false;  // unreachable: a disabled "OK" cannot be pressed
  Value = v;
  return true;
}
