// TStatusBar: the main window's status bar, 19 pixels high. Five panels side by side, 100, 200,
// 100, 100 and 50 pixels wide from the left edge, with a divider line between neighbours; each
// panel paints its text within its own width (elided when it does not fit). A progress bar lies
// over panel 2 while a computation runs, in a normal or an error look. In the single-message
// mode one text covers the whole bar and the panels are hidden.
//
// The bar keeps its own message: the temporary messages Qt sends to a main window's status bar
// (the empty status tips of menus and actions) leave it unchanged.
#pragma once

#include <QStatusBar>
#include <QString>
#include <array>

class QProgressBar;

class TStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  static constexpr int kPanelCount = 5;
  static constexpr int kHeight = 19;

  explicit TStatusBar(QWidget* Parent = nullptr);

  // Panel is 0..4.
  void SetPanelText(int Panel, const QString& Text);
  QString PanelText(int Panel) const { return FPanelTexts.at(std::size_t(Panel)); }
  // The panel's place in the bar (the last column of panels 0-3 holds the divider).
  static QRect PanelRect(int Panel);

  // A non-empty Text covers the panels with one message; an empty one shows the panels again.
  void SetSimpleText(const QString& Text);
  QString SimpleText() const { return FSimpleText; }
  bool IsSimple() const { return !FSimpleText.isEmpty(); }

  // The bar over panel 2: normal look, 0 of 100, panel 2 without text.
  void ShowProgress();
  // Hides the bar; panel 2 reads "Done".
  void HideProgress();
  // The bar's error look, painted at once.
  void SetProgressError();
  bool ProgressShown() const { return FProgressShown; }
  bool ProgressError() const { return FProgressError; }
  QProgressBar* ProgressBar() const { return FProgressBar; }

  // Panel 3 reads "Low-res" or nothing. AtOnce repaints the panel now; otherwise it is painted
  // with the next paint of the bar. Nothing happens when the panel already agrees.
  void SetLowResIndicator(bool LowRes, bool AtOnce);

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  void UpdateProgressVisibility();

  std::array<QString, kPanelCount> FPanelTexts;
  QString FSimpleText;
  QProgressBar* FProgressBar = nullptr;
  bool FProgressShown = false;
  bool FProgressError = false;
};
