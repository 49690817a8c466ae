// The colour selector dialog: six pages that reach the same colour (a saturation/value map,
// a hue/saturation map, three HSV strips, numeric coordinates with a hex code, the named
// colours and a screen picker) beside a swatch with a read-out and OK / Cancel.
//
// CurrentHSV is the one source of truth; every change ends in UpdateFromHSV, which
// refreshes only the visible page, the swatch and the read-out. Typed coordinates outside
// their ranges are brought into them before use (the hue modulo 360 into [0, 360), the
// others clamped to [0, 1]), so that no byte conversion wraps into an unrelated colour.
#pragma once

#include <QDialog>
#include <QTimer>
#include <vector>

#include "ColorModels.h"

class QAction;
class QCommandLinkButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class TBlinkLabel;
class TColorContainer;
class THSColorMap;
class THueSelector;
class TSVColorMap;
class TSaturationSelector;
class TValueSelector;

class TclrDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TclrDlg(QWidget* parent = nullptr);

  THSV CurrentHSV{};
  bool NamedColorsFilled = false;
  QString FilterText;

  // The form's components.
  QTabWidget* PageControl1;
  QWidget* tsHSliderSVMap;
  THueSelector* svMapHueSelector;
  TSVColorMap* SVColorMap;
  QWidget* tsHSMapVSlider;
  THSColorMap* HSMap;
  QSlider* tbValue;
  QWidget* tsHSVSliders;
  THueSelector* HueSelector;
  TSaturationSelector* SaturationSelector;
  TValueSelector* ValueSelector;
  QWidget* tsCoords;
  QLineEdit* eHue;
  QLineEdit* eSat;
  QLineEdit* eVal;
  QLineEdit* eRed;
  QLineEdit* eGreen;
  QLineEdit* eBlue;
  QLineEdit* eHex;
  QWidget* tsNamedColors;
  QListWidget* lbNamedColors;
  QWidget* tsScreenPick;
  QCommandLinkButton* btnPick;
  TBlinkLabel* lblUnpick;
  QTabWidget* PageControl2;
  QWidget* TabSheet3;
  TColorContainer* cc;
  QLabel* lblH;
  QLabel* lblS;
  QLabel* lblV;
  QLabel* lblR;
  QLabel* lblG;
  QLabel* lblB;
  QLabel* lblConfirmEdit;
  QLineEdit* eNamedColorFilter;
  QAction* eNamedColorFilterButton;  // the cross at the filter's right end
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QTimer ResizeTimer;
  QTimer PickerTimer;
  QAction* aFixColour;

  // Operations.
  void UpdateFromHSV(const THSV& hsv);
  void UpdateFromColor(TColor color);
  void UpdateFromCurrent() { UpdateFromHSV(CurrentHSV); }
  void FillNamedColors();
  // "0.0" and "0.000" in the user's locale.
  static QString FormatHue(double value);
  static QString FormatCoordinate(double value);
  // The named-colour list's column count (0: one ordinary column).
  int NamedColorColumns() const { return FNamedColumns; }

  // Event handlers. The key handlers get the edit that has the key; they act on Enter only
  // and throw the conversion errors of the typed text (the dialog reports them in a message
  // box and changes nothing).
  void FormCreate();
  void UpdateFromHSVControl(QObject* sender);
  void svMapHueSelectorChange(QObject* sender);
  void tbValueChange();
  void PageControl1Change();
  void eCoordEnter();
  void eCoordExit();
  void eHueSatOrValKeyDown(QLineEdit* sender, int key);
  void eRedGreenOrBlueKeyDown(QLineEdit* sender, int key);
  void eHexKeyDown(QLineEdit* sender, int key);
  void tsNamedColorsShow();
  void eNamedColorFilterChange();
  void eNamedColorFilterRightButtonClick();
  void lbNamedColorsClick();
  void FormResize();
  void ResizeTimerTimer();
  void BeginPicker();
  void PickerTimerTimer();
  void aFixColourExecute();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TAnchored {
    QWidget* Control;
    QRect Design;
    Qt::Edges Anchors;
  };
  void CreatePages();
  void CreateCoordinatesPage();
  void CreateSideAndButtons();
  void Anchor(QWidget* control, const QRect& design, Qt::Edges anchors);
  void ApplyAnchors();
  void SetNamedColorColumns(int columns);

  std::vector<TAnchored> FAnchored;
  std::vector<QLineEdit*> FCoordEdits;
  std::vector<void (TclrDlg::*)(QLineEdit*, int)> FKeyDown;  // the key handler of each edit
  int FNamedColumns = 3;
  int FNamedItemWidth = 150;  // width of one name in the list
};
