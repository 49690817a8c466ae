/*
 * Builds the colour selector window in code and keeps its pages, swatch and read-outs on one
 * colour. Changes arrive through OnChange callbacks, Qt signals and an event filter on the edits,
 * and flow into UpdateFromHSV, which stores the triple in CurrentHSV and refreshes the page in
 * view and the swatch. Pages out of view are left as they are; when one is opened it is set up
 * from the swatch. One timer samples the screen for the picker, another brings the pages back
 * after a resize.
 */
#include "clrDlgFrm.h"

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <exception>

#include "BaseN.h"
#include "BlinkLabel.h"
#include "ColorContainer.h"
#include "ColorHex.h"
#include "ControlHelpers.h"
#include "ErrorBox.h"
#include "HSColorMap.h"
#include "HueSelector.h"
#include "NamedColors.h"
#include "NumberText.h"
#include "SVColorMap.h"
#include "SaturationSelector.h"
#include "Timers.h"
#include "ValueSelector.h"

namespace {

constexpr int kDesignWidth = 718;  // client size of the form as designed
constexpr int kDesignHeight = 256;
constexpr int kPagesDesignWidth = 534;  // the page control's width at the design size
constexpr int kStripDesignWidth = 492;  // the HSV strips' width at the design size
constexpr int kItemHeight = 24;         // named-colour list
constexpr int kColumnWidth = 150;       // list width per column
const QString kTabStyle = QStringLiteral("QTabBar::tab { padding: 4px 5px; }");

QFont PixelFont(const char* family, int pixels, bool bold = false) {
  QFont font{QString::fromLatin1(family)};
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QLabel* MakeLabel(const QString& text, QWidget* parent, const QPoint& at, const QFont& font) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->adjustSize();
  label->move(at);
  return label;
}

// Limits typing to a number of characters: a change the user makes (typing, pasting,
// dropping) is refused when it leaves the text longer than that. The dialog writes longer
// texts itself ("1.000" into an edit of four); they stay as written (QLineEdit's own maximum
// would cut them) and count as acceptable, which matters: the edit undoes a refused change
// only when the text before it was acceptable. The edit marks its text modified before it
// validates a change of the user's, and setText clears the mark.
class TTypingLimit : public QValidator {
 public:
  enum TCounted { kAllCharacters, kHexDigits };

  TTypingLimit(int maxLength, TCounted counted, QLineEdit* edit)
      : QValidator(edit), FMaxLength(maxLength), FCounted(counted), FEdit(edit) {}

  State validate(QString& input, int&) const override {
    // Text written by setText is accepted whatever its length. When the user then edits "1.000" in
    // an edit of four, deleting one character leaves four and passes, while overtyping one leaves
    // five and is refused.
    if (!FEdit->isModified()) return Acceptable;
    return Counted(input) <= FMaxLength ? Acceptable : Invalid;
  }

 private:
  // The hex edit counts only the digits: HexToColor drops the "#" or "$" in front of them.
  qsizetype Counted(const QString& text) const {
    if (FCounted == kAllCharacters) return text.size();
    // "#FF8000" counts six and so just fits a limit of 6.
    return std::count_if(text.begin(), text.end(), [](QChar c) {
      return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
  }

  int FMaxLength;
  TCounted FCounted;
  const QLineEdit* FEdit;
};

// Draws a named colour: background, the name, and a 20 x 20 swatch outlined in the text
// colour at the item's left end.
class TNamedColorDelegate : public QStyledItemDelegate {
 public:
  // Keeps a reference to the width, not a copy: SetNamedColorColumns changes the dialog's
  // FNamedItemWidth, and the next sizeHint returns the new number. The int must exist for as long
  // as the delegate is in use.
  TNamedColorDelegate(const int& itemWidth, QObject* parent)
      : QStyledItemDelegate(parent), FItemWidth(itemWidth) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(FItemWidth, kItemHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect r = option.rect;
    const int h = r.height();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    const QColor back = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // The view uses the same painter for other items, so the changed pen must be undone by restore
    // below.
    painter->save();
    painter->fillRect(r, back);
    painter->setPen(text);
    const QString name = index.data().toString();
    painter->drawText(QRect(QPoint(r.left() + h + 4, r.top()), r.bottomRight()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    const QRect swatch(r.left() + 2, r.top() + 2, h - 4, h - 4);
    if (!swatch.isEmpty()) {
      // A name that WebColorToColor rejects with EConvertError keeps the plain background inside
      // the outline; let out, the error would cross Qt's paint code and skip restore.
      try {
        painter->fillRect(swatch, ToQColor(WebColorToColor(name.toStdString())));
      } catch (const EConvertError&) {
      }
      // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
      // so a 19 x 19 rectangle outlines the 20 x 20 swatch.
      painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

 private:
  const int& FItemWidth;
};

// The filter's cross in the three states of its button, drawn for screens of device pixel
// ratio 1 to 3 so that the icon stays sharp: the 16-pixel picture at ratio 1, the same
// drawing at 1.25, 1.5, 2 and 3 times the pixels.
QIcon CrossIcon() {
  auto cross = [](const QColor& color, double ratio) {
    QPixmap pixmap(qRound(16 * ratio), qRound(16 * ratio));
    // Set before the painter is opened, so that the coordinates below count in units of the
    // 16-pixel picture at every ratio; at 1.25 the pixmap has 20 pixels and 4.5 lands on 5.625.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return pixmap;
  };
  QIcon icon;
  for (double ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
    icon.addPixmap(cross(QColor(0xFF, 0x45, 0x00), ratio), QIcon::Normal);
    icon.addPixmap(cross(QColor(0x90, 0x90, 0x90), ratio), QIcon::Disabled);
    icon.addPixmap(cross(QColor(0xE0, 0x00, 0x00), ratio), QIcon::Active);
    icon.addPixmap(cross(QColor(0xE0, 0x00, 0x00), ratio), QIcon::Selected);
  }
  return icon;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

double UnitRange(double value) { return std::clamp(value, 0.0, 1.0); }

// [0, 360): whole turns removed.
double HueRange(double value) {
  // fmod keeps the sign of its first argument: 725 gives 5, but -30 stays -30 and needs a turn
  // added to become 330.
  double h = std::fmod(value, 360.0);
  if (h < 0) h += 360.0;
  // A tiny negative remainder such as -1e-20 plus 360 rounds to exactly 360, which lies outside
  // the range and is the same hue as 0.
  return h >= 360.0 ? 0.0 : h;
}

double TypedReal(const QLineEdit* edit) { return double(TextToReal(edit->text())); }

}  // namespace

TclrDlg::TclrDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("clrDlg"));
  setWindowTitle(QStringLiteral("Colour Selector"));
  setFont(PixelFont("Segoe UI", 11));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);  // the button-face colour
  // No control exists yet, but Qt holds back a hidden window's resize event until it is shown, so
  // resizeEvent and FormResize, which use PageControl1, run after the pages are built.
  resize(kDesignWidth, kDesignHeight);
  // An outer size of 400 x 292 with a sizeable frame of 8 pixels and a 31-pixel caption.
  setMinimumSize(400 - 16, 292 - 39);

  CreatePages();
  CreateSideAndButtons();

  ResizeTimer.setInterval(200);
  connect(&ResizeTimer, &QTimer::timeout, this, &TclrDlg::ResizeTimerTimer);
  PickerTimer.setInterval(100);
  connect(&PickerTimer, &QTimer::timeout, this, &TclrDlg::PickerTimerTimer);

  aFixColour = new QAction(QStringLiteral("Fix Colour"), this);
  aFixColour->setObjectName(QStringLiteral("aFixColour"));
  const QString hint =
      QStringLiteral("Stops the sampling of the desktop and fixes the current colour.");
  aFixColour->setToolTip(hint);
  aFixColour->setStatusTip(hint);
  aFixColour->setShortcut(QKeySequence(Qt::Key_F9));
  aFixColour->setShortcutContext(Qt::WindowShortcut);
  // The shortcut works only once the action belongs to a widget. With the window context F9 is
  // heard while the dialog is the active window, whichever page is in front.
  addAction(aFixColour);
  connect(aFixColour, &QAction::triggered, this, &TclrDlg::aFixColourExecute);

  // Connected after all controls exist: adding the first tab already emits currentChanged, and
  // PageControl1Change needs the swatch, the filter and the read-outs that CreateSideAndButtons
  // makes.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TclrDlg::PageControl1Change);
  FormCreate();
}

// Places a control and records its design rectangle, from which ApplyAnchors computes later
// geometries. The list holds plain pointers, so a control registered here must stay alive while
// the dialog can be resized.
void TclrDlg::Anchor(QWidget* control, const QRect& design, Qt::Edges anchors) {
  control->setGeometry(design);
  FAnchored.push_back(TAnchored{control, design, anchors});
}

// Works each geometry out afresh from the design rectangle, not from the current one, so repeated
// resizing adds up no errors. Two opposite anchors stretch the control, a right or bottom anchor
// alone moves it, and a left or top one alone leaves it in place. In a client area 818 wide dw is
// 100: PageControl1 grows from 534 to 634, and btnOK moves from 548 to 648.
void TclrDlg::ApplyAnchors() {
  const int dw = width() - kDesignWidth, dh = height() - kDesignHeight;
  for (const TAnchored& a : FAnchored) {
    QRect r = a.Design;
    if (a.Anchors & Qt::RightEdge) {
      if (a.Anchors & Qt::LeftEdge)
        r.setWidth(std::max(0, r.width() + dw));
      else
        r.moveLeft(r.left() + dw);
    }
    if (a.Anchors & Qt::BottomEdge) {
      if (a.Anchors & Qt::TopEdge)
        r.setHeight(std::max(0, r.height() + dh));
      else
        r.moveTop(r.top() + dh);
    }
    a.Control->setGeometry(r);
  }
}

void TclrDlg::CreatePages() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  Anchor(PageControl1, QRect(8, 8, kPagesDesignWidth, 201),
         Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
  // The six captions fit the page control's width with the tighter tab padding of the
  // original platform; this platform's default padding would push the last tab out of sight.
  PageControl1->tabBar()->setStyleSheet(kTabStyle);
  auto page = [this](const char* Name, const char* Caption) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(Name));
    PageControl1->addTab(sheet, QString::fromUtf8(Caption));
    return sheet;
  };

  // SV Map: the hue strip above the map.
  tsHSliderSVMap = page("tsHSliderSVMap", "SV Map");
  svMapHueSelector = new THueSelector(tsHSliderSVMap);
  svMapHueSelector->setObjectName(QStringLiteral("svMapHueSelector"));
  svMapHueSelector->setFixedHeight(14);
  svMapHueSelector->SetHSV(THSV{0, 1, 1});
  svMapHueSelector->OnChange = [this](QObject* s) { svMapHueSelectorChange(s); };
  SVColorMap = new TSVColorMap(tsHSliderSVMap);
  SVColorMap->setObjectName(QStringLiteral("SVColorMap"));
  SVColorMap->OnChange = [this](QObject* s) { UpdateFromHSVControl(s); };
  auto* svLayout = new QVBoxLayout(tsHSliderSVMap);
  svLayout->setContentsMargins(0, 0, 0, 0);
  svLayout->setSpacing(0);
  svLayout->addWidget(svMapHueSelector);
  svLayout->addWidget(SVColorMap, 1);

  // HS Map: the map left of the value slider (value 1 at the top).
  tsHSMapVSlider = page("tsHSMapVSlider", "HS Map");
  HSMap = new THSColorMap(tsHSMapVSlider);
  HSMap->setObjectName(QStringLiteral("HSMap"));
  HSMap->OnChange = [this](QObject* s) { UpdateFromHSVControl(s); };
  tbValue = new QSlider(Qt::Vertical, tsHSMapVSlider);
  tbValue->setObjectName(QStringLiteral("tbValue"));
  tbValue->setRange(0, 100);
  tbValue->setInvertedAppearance(true);  // position 0 at the top
  // With the controls turned round as well, Page Up lowers the position, which raises the value
  // and moves the handle up.
  tbValue->setInvertedControls(true);
  tbValue->setTickPosition(QSlider::NoTicks);
  tbValue->setToolTip(QStringLiteral("Value"));
  tbValue->setFixedWidth(25);
  connect(tbValue, &QSlider::valueChanged, this, [this] { tbValueChange(); });
  auto* hsLayout = new QHBoxLayout(tsHSMapVSlider);
  hsLayout->setContentsMargins(0, 0, 0, 0);
  hsLayout->setSpacing(0);
  hsLayout->addWidget(HSMap, 1);
  hsLayout->addWidget(tbValue);

  // HSV Sliders: three strips, anchored left, top and right (their width follows the page).
  tsHSVSliders = page("tsHSVSliders", "HSV Sliders");
  HueSelector = new THueSelector(tsHSVSliders);
  SaturationSelector = new TSaturationSelector(tsHSVSliders);
  ValueSelector = new TValueSelector(tsHSVSliders);
  HueSelector->setObjectName(QStringLiteral("HueSelector"));
  SaturationSelector->setObjectName(QStringLiteral("SaturationSelector"));
  ValueSelector->setObjectName(QStringLiteral("ValueSelector"));
  HueSelector->SetHSV(THSV{0, 1, 1});
  SaturationSelector->SetHSV(THSV{0, 1, 1});
  ValueSelector->SetHSV(THSV{1, 1, 0});
  int top = 16;
  for (TColorStrip* strip :
       {static_cast<TColorStrip*>(HueSelector), static_cast<TColorStrip*>(SaturationSelector),
        static_cast<TColorStrip*>(ValueSelector)}) {
    strip->setGeometry(16, top, kStripDesignWidth, 40);
    strip->OnChange = [this](QObject* s) { UpdateFromHSVControl(s); };
    top += 46;
  }
  tsHSVSliders->installEventFilter(this);

  CreateCoordinatesPage();

  // Named Colours.
  tsNamedColors = page("tsNamedColors", "Named Colours");
  lbNamedColors = new QListWidget(tsNamedColors);
  lbNamedColors->setObjectName(QStringLiteral("lbNamedColors"));
  lbNamedColors->setFrameShape(QFrame::NoFrame);
  lbNamedColors->setSelectionMode(QAbstractItemView::SingleSelection);
  lbNamedColors->setSortingEnabled(true);
  lbNamedColors->setUniformItemSizes(true);
  lbNamedColors->setItemDelegate(new TNamedColorDelegate(FNamedItemWidth, lbNamedColors));
  auto* namedLayout = new QVBoxLayout(tsNamedColors);
  namedLayout->setContentsMargins(0, 0, 0, 0);
  namedLayout->addWidget(lbNamedColors);
  // Two signals for one handler: the first also follows the arrow keys, the second catches a click
  // on the item already selected, which changes no selection. A click on another item runs the
  // handler twice with the same colour.
  connect(lbNamedColors, &QListWidget::itemSelectionChanged, this, &TclrDlg::lbNamedColorsClick);
  connect(lbNamedColors, &QListWidget::itemClicked, this, &TclrDlg::lbNamedColorsClick);
  lbNamedColors->installEventFilter(this);
  tsNamedColors->installEventFilter(this);
  SetNamedColorColumns(3);

  // Screen-O-Picker.
  tsScreenPick = page("tsScreenPick", "Screen-O-Picker");
  btnPick = new QCommandLinkButton(QStringLiteral("Pick a Colour"),
                                   QStringLiteral("Select the colour of any pixel on the screen."),
                                   tsScreenPick);
  btnPick->setObjectName(QStringLiteral("btnPick"));
  btnPick->setGeometry(40, 56, 337, 57);
  // With the focus the button takes Enter, as OK and Cancel do, instead of passing it on to
  // the default button.
  btnPick->setAutoDefault(true);
  connect(btnPick, &QCommandLinkButton::clicked, this, &TclrDlg::BeginPicker);
  lblUnpick = new TBlinkLabel(tsScreenPick);
  lblUnpick->setObjectName(QStringLiteral("lblUnpick"));
  QFont bold = font();
  bold.setBold(true);
  lblUnpick->setFont(bold);
  lblUnpick->setText(QStringLiteral("Press F9 to fix the current colour."));
  lblUnpick->adjustSize();
  lblUnpick->move(72, 88);
  lblUnpick->hide();
  tsScreenPick->installEventFilter(this);
}

void TclrDlg::CreateCoordinatesPage() {
  tsCoords = new QWidget;
  tsCoords->setObjectName(QStringLiteral("tsCoords"));
  PageControl1->addTab(tsCoords, QStringLiteral("HSV and RGB coordinates"));
  const QFont caption = PixelFont("Tahoma", 11);
  const QFont heading = PixelFont("Tahoma", 11, true);
  MakeLabel(QStringLiteral("HSV Coordinates"), tsCoords, QPoint(68, 19), heading);
  MakeLabel(QStringLiteral("RGB Coordinates"), tsCoords, QPoint(220, 19), heading);

  // One row for each edit: where its pointer is stored, its look, its limit and the handler that
  // Enter calls. eventFilter looks the edit up in FCoordEdits and calls the handler at the same
  // index in FKeyDown, so the loop below must append to both lists together.
  struct TCoordEdit {
    QLineEdit** Edit;
    const char* Name;
    QPoint At;
    int MaxLength;
    TTypingLimit::TCounted Counted;
    const char* Caption;
    void (TclrDlg::*KeyDown)(QLineEdit*, int);
  };
  constexpr auto kAll = TTypingLimit::kAllCharacters;
  constexpr auto kHex = TTypingLimit::kHexDigits;
  const TCoordEdit coordEdits[] = {
      {&eHue, "eHue", {68, 42}, 4, kAll, "&Hue/\u00B0:", &TclrDlg::eHueSatOrValKeyDown},
      {&eSat, "eSat", {68, 69}, 4, kAll, "&Saturation:", &TclrDlg::eHueSatOrValKeyDown},
      {&eVal, "eVal", {68, 96}, 4, kAll, "&Value:", &TclrDlg::eHueSatOrValKeyDown},
      {&eRed, "eRed", {220, 42}, 4, kAll, "&Red:", &TclrDlg::eRedGreenOrBlueKeyDown},
      {&eGreen, "eGreen", {220, 69}, 4, kAll, "&Green:", &TclrDlg::eRedGreenOrBlueKeyDown},
      {&eBlue, "eBlue", {221, 96}, 4, kAll, "&Blue:", &TclrDlg::eRedGreenOrBlueKeyDown},
      {&eHex, "eHex", {220, 138}, 6, kHex, "He&x:", &TclrDlg::eHexKeyDown}};
  for (const TCoordEdit& field : coordEdits) {
    auto* edit = new QLineEdit(tsCoords);
    edit->setObjectName(QString::fromLatin1(field.Name));
    edit->setGeometry(QRect(field.At, QSize(77, 21)));
    edit->setValidator(new TTypingLimit(field.MaxLength, field.Counted, edit));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    auto* label = new QLabel(QString::fromUtf8(field.Caption), tsCoords);
    label->setFont(caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(field.At.x() - 4 - 64, field.At.y(), 64, 21);
    label->setBuddy(edit);
    edit->installEventFilter(this);
    FCoordEdits.push_back(edit);
    FKeyDown.push_back(field.KeyDown);
    *field.Edit = edit;
  }
}

void TclrDlg::CreateSideAndButtons() {
  PageControl2 = new QTabWidget(this);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  Anchor(PageControl2, QRect(548, 8, 155, 201), Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
  PageControl2->tabBar()->setStyleSheet(kTabStyle);
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
  PageControl2->addTab(TabSheet3, QStringLiteral("Colour Data"));
  cc = new TColorContainer(TabSheet3);
  cc->setObjectName(QStringLiteral("cc"));
  cc->setGeometry(16, 19, 113, 71);
  cc->SetBorderColor(0);
  const QFont heading = PixelFont("Tahoma", 11, true);
  MakeLabel(QStringLiteral("HSV"), TabSheet3, QPoint(20, 96), heading);
  MakeLabel(QStringLiteral("RGB"), TabSheet3, QPoint(84, 96), heading);
  auto readOut = [this](const char* Name, const char* Hint, int X, int Y) {
    auto* label = new QLabel(QStringLiteral("0"), TabSheet3);
    label->setObjectName(QString::fromLatin1(Name));
    label->setToolTip(QString::fromLatin1(Hint));
    label->setGeometry(X, Y, 60, 16);
    return label;
  };
  lblH = readOut("lblH", "Hue", 20, 112);
  lblS = readOut("lblS", "Saturation", 20, 128);
  lblV = readOut("lblV", "Value", 20, 145);
  lblR = readOut("lblR", "Red", 84, 112);
  lblG = readOut("lblG", "Green", 84, 128);
  lblB = readOut("lblB", "Blue", 84, 145);

  lblConfirmEdit = new QLabel(QStringLiteral("Confirm the new value with Enter."), this);
  lblConfirmEdit->setObjectName(QStringLiteral("lblConfirmEdit"));
  Anchor(lblConfirmEdit, QRect(8, 215, std::max(179, lblConfirmEdit->sizeHint().width()), 17),
         Qt::LeftEdge | Qt::BottomEdge);
  lblConfirmEdit->hide();

  eNamedColorFilter = new QLineEdit(this);
  eNamedColorFilter->setObjectName(QStringLiteral("eNamedColorFilter"));
  eNamedColorFilter->setPlaceholderText(QStringLiteral("Filter"));
  // Takes the same place as lblConfirmEdit: the filter is shown on the Named Colours page, the
  // label while a coordinate edit has the focus.
  Anchor(eNamedColorFilter, QRect(8, 215, 121, 21), Qt::LeftEdge | Qt::BottomEdge);
  eNamedColorFilterButton = eNamedColorFilter->addAction(CrossIcon(), QLineEdit::TrailingPosition);
  eNamedColorFilterButton->setVisible(false);
  connect(eNamedColorFilter, &QLineEdit::textChanged, this, &TclrDlg::eNamedColorFilterChange);
  connect(eNamedColorFilterButton, &QAction::triggered, this,
          &TclrDlg::eNamedColorFilterRightButtonClick);
  eNamedColorFilter->hide();

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  Anchor(btnOK, QRect(548, 222, 75, 25), Qt::RightEdge | Qt::BottomEdge);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  Anchor(btnCancel, QRect(629, 222, 75, 25), Qt::RightEdge | Qt::BottomEdge);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Synchronisation ------------------------------------------------------------------------

QString TclrDlg::FormatHue(double value) { return RealToTextFixed(value, 1); }

// Three decimals make texts such as "1.000", one character longer than TTypingLimit lets the user
// type into these edits.
QString TclrDlg::FormatCoordinate(double value) { return RealToTextFixed(value, 3); }

// Brings the window to the given triple. Only controls of the page in view are written; the others
// catch up through PageControl1Change when their page opens. The Named Colours and Screen-O-Picker
// pages have no branch here, so with them in front just the swatch and the read-outs change.
void TclrDlg::UpdateFromHSV(const THSV& hsv) {
  CurrentHSV = hsv;
  QWidget* page = PageControl1->currentWidget();
  if (page == tsHSliderSVMap) {
    svMapHueSelector->SetHue(CurrentHSV.H);
    SVColorMap->SetHSV(CurrentHSV);
  } else if (page == tsHSMapVSlider) {
    // The map comes first: moving the slider calls tbValueChange, which takes hue and saturation
    // from the map and would otherwise bring the old ones back.
    HSMap->SetHSV(CurrentHSV);
    // A changed position calls tbValueChange at once, which runs this synchronisation again
    // with the value quantised to hundredths; the steps below then read that triple.
    const double position = std::nearbyint(100 - 100 * CurrentHSV.V);
    // V = 0.333 gives 66.7, rounded to 67; the nested run stores V = 0.33, arrives at 67 again and
    // ends there, as an unchanged position emits nothing. The clamp keeps the conversion to int
    // within range for a far-off value, and the slider itself limits -1 and 101 to 0 and 100.
    tbValue->setValue(std::isnan(position) ? 0 : int(std::clamp(position, -1.0, 101.0)));
  } else if (page == tsHSVSliders) {
    HueSelector->SetHSV(CurrentHSV);
    SaturationSelector->SetHSV(CurrentHSV);
    ValueSelector->SetHSV(CurrentHSV);
  } else if (page == tsCoords) {
    eHue->setText(FormatHue(CurrentHSV.H));
    eSat->setText(FormatCoordinate(CurrentHSV.S));
    eVal->setText(FormatCoordinate(CurrentHSV.V));
    const TRGB rgb = HSVToRGB(CurrentHSV);
    eRed->setText(FormatCoordinate(rgb.R));
    eGreen->setText(FormatCoordinate(rgb.G));
    eBlue->setText(FormatCoordinate(rgb.B));
    eHex->setText(QString::fromStdString(ColorToHex(HSVToColor(CurrentHSV))));
  }
  // The swatch is more than a display: PageControl1Change reads the colour back from it, and
  // TTessvoldColorDialog::Execute takes its result from it, so it must follow a change of
  // CurrentHSV.
  cc->SetColor(HSVToColor(CurrentHSV));
  lblH->setText(FormatHue(CurrentHSV.H));
  lblS->setText(FormatCoordinate(CurrentHSV.S));
  lblV->setText(FormatCoordinate(CurrentHSV.V));
  const TRGB rgb = HSVToRGB(CurrentHSV);
  lblR->setText(FormatCoordinate(rgb.R));
  lblG->setText(FormatCoordinate(rgb.G));
  lblB->setText(FormatCoordinate(rgb.B));
}

void TclrDlg::UpdateFromColor(TColor color) { UpdateFromHSV(RGBToHSV(ColorToRGBRec(color))); }

// ---- Handlers ------------------------------------------------------------------------------

void TclrDlg::FormCreate() {
  NamedColorsFilled = false;
  FilterText.clear();
}

void TclrDlg::UpdateFromHSVControl(QObject* sender) {
  if (auto* control = qobject_cast<IHSVControl*>(sender)) UpdateFromHSV(control->GetHSV());
}

void TclrDlg::svMapHueSelectorChange(QObject*) { SVColorMap->SetHue(svMapHueSelector->Hue()); }

// Position 25 gives the value 0.75. Hue and saturation come from the map beside the slider, and
// dividing by 100.0 keeps the hundredths that an integer division would drop.
void TclrDlg::tbValueChange() {
  UpdateFromHSV(THSV{HSMap->Hue(), HSMap->Saturation(), (100 - tbValue->value()) / 100.0});
}

void TclrDlg::PageControl1Change() {
  // The current widget is already the new page, so this fills its controls. The triple is derived
  // afresh from the swatch, so CurrentHSV then holds what a TColor can express; a grey, for one,
  // no longer tells which hue was set.
  UpdateFromColor(cc->Color());
  QWidget* page = PageControl1->currentWidget();
  eNamedColorFilter->setVisible(page == tsNamedColors);
  if (page == tsScreenPick) CenterInParent(*lblUnpick);
  if (page == tsNamedColors) SetNamedColorColumns(lbNamedColors->width() / kColumnWidth);
}

// While a coordinate edit has the focus Enter confirms its number, so OK gives up the default role
// until eCoordExit returns it. The focus also leaves when another window becomes active and comes
// back with this one, which runs the pair again.
void TclrDlg::eCoordEnter() {
  lblConfirmEdit->show();
  btnOK->setDefault(false);
}

void TclrDlg::eCoordExit() {
  btnOK->setDefault(true);
  lblConfirmEdit->hide();
}

void TclrDlg::eHueSatOrValKeyDown(QLineEdit* sender, int key) {
  if (!IsEnter(key)) return;
  // Read before CurrentHSV is touched, so an exception from the conversion leaves the colour as it
  // was. A hue is then wrapped round, while saturation and value stop at their limits: 1.5 becomes
  // 1.
  const double typed = TypedReal(sender);
  if (sender == eHue)
    CurrentHSV.H = HueRange(typed);
  else if (sender == eSat)
    CurrentHSV.S = UnitRange(typed);
  else
    CurrentHSV.V = UnitRange(typed);
  UpdateFromCurrent();
}

void TclrDlg::eRedGreenOrBlueKeyDown(QLineEdit*, int key) {
  if (!IsEnter(key)) return;
  // All three texts are read, whichever edit got the Enter, since RGB converts to HSV only as a
  // whole. The other two count as displayed: a red of 0.3333 shown as "0.333" enters as 0.333.
  const double r = TypedReal(eRed);
  const double g = TypedReal(eGreen);
  const double b = TypedReal(eBlue);
  CurrentHSV = RGBToHSV(TRGB{UnitRange(r), UnitRange(g), UnitRange(b)});
  UpdateFromCurrent();
}

void TclrDlg::eHexKeyDown(QLineEdit*, int key) {
  if (!IsEnter(key)) return;
  UpdateFromColor(HexToColor(eHex->text().toStdString()));
}

void TclrDlg::tsNamedColorsShow() {
  if (!NamedColorsFilled) FillNamedColors();
}

void TclrDlg::FillNamedColors() {
  lbNamedColors->setUpdatesEnabled(false);
  lbNamedColors->clear();
  for (const TNamedColor& entry : NamedColors) {
    const QString name = QString::fromLatin1(entry.Name.data(), qsizetype(entry.Name.size()));
    // An empty filter passes every name; otherwise the text must occur somewhere in the name in
    // the same case, so "blue" does not find "Blue".
    if (FilterText.isEmpty() || name.contains(FilterText, Qt::CaseSensitive))
      lbNamedColors->addItem(name);
  }
  lbNamedColors->setUpdatesEnabled(true);
  NamedColorsFilled = true;
}

void TclrDlg::eNamedColorFilterChange() {
  eNamedColorFilterButton->setVisible(!eNamedColorFilter->text().isEmpty());
  FilterText = eNamedColorFilter->text();
  FillNamedColors();
}

// Clearing emits textChanged, so eNamedColorFilterChange then hides the cross and lists the names
// in full.
void TclrDlg::eNamedColorFilterRightButtonClick() { eNamedColorFilter->clear(); }

void TclrDlg::lbNamedColorsClick() {
  const QList<QListWidgetItem*> selected = lbNamedColors->selectedItems();
  if (selected.isEmpty()) return;
  UpdateFromColor(WebColorToColor(selected.first()->text().toStdString()));
}

// Apart from CreatePages, callers pass the list's width divided by 150 and rounded down: 540 gives
// 3 columns, 140 gives 0 and so the ordinary list. The item width is rounded down too: a viewport
// of 500 gives three columns of 166, which together still fit. FNamedItemWidth must be set before
// the layout is redone, because the delegate's sizeHint reads it then.
void TclrDlg::SetNamedColorColumns(int columns) {
  FNamedColumns = columns;
  const int width = lbNamedColors->viewport()->width();
  // columns > 0: the names run down one column and on into the next (scrolling
  // sideways), each column the list's width divided by the count; 0: one ordinary column.
  FNamedItemWidth = columns > 0 ? std::max(1, width / columns) : std::max(1, width);
  lbNamedColors->setFlow(QListView::TopToBottom);
  lbNamedColors->setWrapping(columns > 0);
  lbNamedColors->setGridSize(columns > 0 ? QSize(FNamedItemWidth, kItemHeight) : QSize());
  lbNamedColors->setHorizontalScrollBarPolicy(columns > 0 ? Qt::ScrollBarAsNeeded
                                                          : Qt::ScrollBarAlwaysOff);
  // The view cannot notice that the width behind the delegate's reference has changed, so the
  // layout is asked for explicitly.
  lbNamedColors->doItemsLayout();
}

// ---- Screen picker -------------------------------------------------------------------------

void TclrDlg::BeginPicker() {
  // Takes a sample every 100 ms until aFixColourExecute stops the timer and puts the button back
  // in place of the blinking label.
  PickerTimer.start();
  btnPick->hide();
  lblUnpick->show();
  lblUnpick->SetBlink(true);
}

void TclrDlg::PickerTimerTimer() {
  const QPoint at = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) return;
  // grabWindow counts from the screen's own corner, while the cursor position is global: on a
  // second screen starting at x = 1920, a cursor at x = 2000 becomes 80.
  const QPoint local = at - screen->geometry().topLeft();
  const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
  // A grab that delivers nothing leaves the last colour standing until the next tick. With a
  // higher device pixel ratio the picture can hold more than one pixel, and the first is taken.
  if (pixel.width() < 1 || pixel.height() < 1) return;
  UpdateFromColor(FromQColor(pixel.pixelColor(0, 0)));
}

void TclrDlg::aFixColourExecute() {
  // F9 also works when no sampling runs; stopping an idle timer does nothing, and the button is
  // simply shown.
  PickerTimer.stop();
  lblUnpick->SetBlink(false);
  lblUnpick->hide();
  btnPick->show();
}

// ---- Resizing ------------------------------------------------------------------------------

void TclrDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ApplyAnchors();
  FormResize();
}

void TclrDlg::FormResize() {
  // The pages stay out of sight while the window is being resized. Each resize event starts the
  // 200 ms anew, so ResizeTimerTimer shows them once no event has come for that long.
  PageControl1->hide();
  RestartTimer(ResizeTimer);
  QWidget* page = PageControl1->currentWidget();
  if (page == tsScreenPick) CenterInParent(*lblUnpick);
  if (page == tsNamedColors) SetNamedColorColumns(lbNamedColors->width() / kColumnWidth);
}

void TclrDlg::ResizeTimerTimer() {
  // A QTimer repeats by default, so the first tick has to end it.
  ResizeTimer.stop();
  PageControl1->show();
}

// ---- Edits and page sizes ------------------------------------------------------------------

bool TclrDlg::eventFilter(QObject* watched, QEvent* event) {
  // A resize is only observed here: returning false lets the event go on to the watched widget,
  // which still needs it for its own layout.
  if (event->type() == QEvent::Resize) {
    QWidget* page = PageControl1->currentWidget();
    if (watched == tsHSVSliders) {
      // Anchored left and right, the strips grow and shrink with the page control from their
      // design width at its design width. (The page inside it is wider than in the design,
      // so keeping the design's distance to the page's right edge would make them wider.)
      const int width = std::max(0, kStripDesignWidth + PageControl1->width() - kPagesDesignWidth);
      for (QWidget* strip :
           {static_cast<QWidget*>(HueSelector), static_cast<QWidget*>(SaturationSelector),
            static_cast<QWidget*>(ValueSelector)})
        strip->resize(width, strip->height());
    } else if (watched == tsScreenPick && page == tsScreenPick) {
      CenterInParent(*lblUnpick);
    } else if (watched == lbNamedColors && page == tsNamedColors) {
      SetNamedColorColumns(lbNamedColors->width() / kColumnWidth);
    }
    return false;
  }
  if (watched == tsNamedColors && event->type() == QEvent::Show) tsNamedColorsShow();
  // The position found here also selects the handler in FKeyDown, which was filled in the same
  // order.
  const auto edit = std::find(FCoordEdits.begin(), FCoordEdits.end(), watched);
  if (edit == FCoordEdits.end()) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
      eCoordEnter();
      break;
    case QEvent::FocusOut:
      eCoordExit();
      break;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (!IsEnter(key)) break;
      // An exception must not travel through Qt's event dispatch, so a handler's error ends here
      // as a message; after a failed conversion the typed text is still in the edit and can be
      // corrected.
      try {
        (this->*FKeyDown[std::size_t(edit - FCoordEdits.begin())])(*edit, key);
      } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
      }
      return true;  // Enter confirms the value; it never reaches the dialog's buttons
    }
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}
