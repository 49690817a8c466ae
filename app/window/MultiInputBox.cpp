/*
 * Asks for one value in a modal dialog. BuildDialog creates the window and places its controls by
 * hand from top to bottom; InputText and InputInteger fill in the edit, run the dialog and write
 * Value only after "OK". For integers a key filter blocks unwanted typing, while
 * IntegerTextAccepted checks the whole text after each change and switches "OK" on or off. Both
 * the check and the final reading go through TextToInt32, so they agree on what an integer is.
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
  // Returning true stops the key before the edit sees it. Only key presses are examined: pasted
  // text gets past this filter and is judged by the check on textChanged.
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
  // Owns the whole dialog: the other pointers refer to its child widgets and are valid only as
  // long as it lives.
  std::unique_ptr<QDialog> FWindow;
  QWidget* FBand = nullptr;
  QLabel* FLabel = nullptr;
  QLineEdit* FEdit = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
};

// Keys: Tab goes edit → "OK" → "Cancel"; Enter presses the focused button, elsewhere "OK" (when
// enabled); Esc presses "Cancel".
// A non-empty unit stands right of the edit, which gives it the room.
TInputDialog BuildDialog(QWidget* Owner, const QString& Caption, const QString& Prompt,
                         const QString& unit = QString()) {
  TInputDialog d;
  d.FWindow = std::make_unique<QDialog>(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                   Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                   Qt::WindowCloseButtonHint);
  QDialog* w = d.FWindow.get();
  w->setObjectName(QStringLiteral("MultiInputBox"));
  w->setWindowTitle(Caption);
  w->setModal(true);
  const int clientWidth = kDialogWidth;

  d.FBand = new QWidget(w);
  d.FBand->setObjectName(QStringLiteral("Band"));
  // Without this the band would not paint its background, and the white set below would not show.
  d.FBand->setAutoFillBackground(true);
  QPalette bandPalette = d.FBand->palette();
  bandPalette.setColor(QPalette::Window, Qt::white);
  d.FBand->setPalette(bandPalette);

  d.FLabel = new QLabel(Prompt, w);
  d.FLabel->setObjectName(QStringLiteral("Prompt"));
  d.FLabel->setWordWrap(true);
  const int labelWidth = clientWidth - 16;
  // The height the wrapped prompt needs at this width. The edit, the buttons, the band and the
  // window's height all follow from it, so a longer prompt moves everything down.
  d.FLabel->setGeometry(8, 8, labelWidth, d.FLabel->heightForWidth(labelWidth));

  d.FEdit = new QLineEdit(w);
  d.FEdit->setObjectName(QStringLiteral("Edit"));
  int editWidth = clientWidth - 16;
  if (!unit.isEmpty()) {
    auto* unitLabel = new QLabel(unit, w);
    unitLabel->setObjectName(QStringLiteral("Unit"));
    const int unitWidth = unitLabel->sizeHint().width();
    // A unit 50 pixels wide leaves the edit 496 − 56 = 440; the unit then starts at 454 and ends
    // at 504, 8 pixels from the window's edge.
    editWidth -= unitWidth + 6;
    unitLabel->setGeometry(8 + editWidth + 6, d.FLabel->y() + d.FLabel->height() + 8, unitWidth,
                           d.FEdit->sizeHint().height());
  }
  d.FEdit->setGeometry(8, d.FLabel->y() + d.FLabel->height() + 8, editWidth,
                       d.FEdit->sizeHint().height());

  // Both buttons take Enter while they have the focus; "OK" takes it everywhere else.
  d.FOK = new QPushButton(QStringLiteral("OK"), w);
  d.FOK->setObjectName(QStringLiteral("OK"));
  d.FOK->setAutoDefault(true);
  d.FOK->setDefault(true);
  QObject::connect(d.FOK, &QPushButton::clicked, w, &QDialog::accept);

  d.FCancel = new QPushButton(QStringLiteral("Cancel"), w);
  d.FCancel->setObjectName(QStringLiteral("Cancel"));
  d.FCancel->setAutoDefault(true);
  QObject::connect(d.FCancel, &QPushButton::clicked, w, &QDialog::reject);

  // The buttons are placed from the right: "Cancel" at x = 512 − 75 − 8 = 429, then "OK" at 429 −
  // 75 − 4 = 350.
  d.FCancel->setGeometry(clientWidth - kButtonWidth - 8, d.FEdit->y() + d.FEdit->height() + 16,
                         kButtonWidth, kButtonHeight);
  d.FOK->setGeometry(d.FCancel->x() - kButtonWidth - 4, d.FCancel->y(), kButtonWidth,
                     kButtonHeight);
  QWidget::setTabOrder(d.FEdit, d.FOK);
  QWidget::setTabOrder(d.FOK, d.FCancel);

  const int clientHeight = d.FOK->y() + d.FOK->height() + 8;
  // The band ends 8 pixels above the buttons, halfway through the 16 pixels between them and the
  // edit.
  d.FBand->setGeometry(0, 0, clientWidth, d.FOK->y() - 8);
  // Keeps the band beneath the prompt and the edit, which it would otherwise cover.
  d.FBand->lower();
  w->setFixedSize(clientWidth, clientHeight);
  // Without an owner no position is set here.
  if (Owner) {
    const QPoint centre = Owner->frameGeometry().center();
    w->move(centre.x() - clientWidth / 2, centre.y() - clientHeight / 2);
  }
  d.FEdit->setFocus();
  return d;
}

}  // namespace

// Value is written only on success, so a caller's number survives a bad text.
bool TMultiInputBox::TextToInt32(const QString& Text, int& Value) {
  const std::string ascii = Text.toStdString();
  const char* first = ascii.data();
  const char* last = ascii.data() + ascii.size();
  if (first != last && *first == '+') ++first;  // from_chars reads a minus sign only
  // After a skipped plus another sign is refused: "+5" is read as 5, but "++5" and "+-5" fail, as
  // do "" and "+".
  if (first == last || *first == '+' || (*first == '-' && first != ascii.data())) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(first, last, v, 10);
  // 2147483648 fails by overflow and "12a" because the reading stops before the end. A leading
  // space fails too, since from_chars skips none.
  if (ec != std::errc() || end != last) return false;
  Value = v;
  return true;
}

bool TMultiInputBox::IntegerTextAccepted(const QString& Text, int Min, int Max) {
  int v = 0;
  return TextToInt32(Text, v) && Min <= v && v <= Max;
}

bool TMultiInputBox::InputText(QWidget* Owner, const QString& Caption, const QString& Prompt,
                               QString& Value, const QString& unit) {
  TInputDialog d = BuildDialog(Owner, Caption, Prompt, unit);
  d.FEdit->setText(Value);
  d.FEdit->selectAll();
  // Any text is accepted here, an empty one included; checking it is the caller's task.
  if (d.FWindow->exec() != QDialog::Accepted) return false;
  Value = d.FEdit->text();
  return true;
}

bool TMultiInputBox::InputInteger(QWidget* Owner, const QString& Caption, const QString& Prompt,
                                  int Min, int Max, int& Value) {
  TInputDialog d = BuildDialog(Owner, Caption, Prompt);
  // A child of the edit, so it is destroyed together with the dialog.
  auto* filter = new TDigitsOnlyFilter(d.FEdit);
  d.FEdit->installEventFilter(filter);
  d.FEdit->setText(QString::number(Value));
  d.FEdit->selectAll();
  // Attached only now: the initial text is not validated, so "OK" starts enabled.
  QPushButton* ok = d.FOK;
  // Disabling "OK" also keeps Enter in the edit from accepting a text out of bounds.
  QObject::connect(d.FEdit, &QLineEdit::textChanged, ok, [ok, Min, Max](const QString& Text) {
    ok->setEnabled(IntegerTextAccepted(Text, Min, Max));
  });
  if (d.FWindow->exec() != QDialog::Accepted) return false;
  int v = 0;
  if (!TextToInt32(d.FEdit->text(), v))
    return false;  // unreachable: a disabled "OK" cannot be pressed
  Value = v;
  return true;
}
