// TStatusBar: the main window's status bar, 19 pixels high. Panels side by side from the left
// edge, with a divider line between neighbours: 0 memory and live workers (100 pixels wide),
// 1 the coordinates under the mouse (200, wider by the decimals a deep zoom needs), 2 the progress bar while a computation runs, else the
// outcome of the last one (100, wider when the outcome's text needs it), 3 "Low-res" (100),
// 4 empty (50), 5 the map's angle and the detailed set's orbit length (the rest of the bar).
// Each panel paints its text within its own width (elided when it does not fit). The progress
// bar has a normal and an error look. In the single-message mode one text covers the whole bar
// and the panels are hidden.
//
// The window drives the bar through the operations below only; no panel is addressed by number
// from outside.
//
// The bar keeps its own message: the temporary messages Qt sends to a main window's status bar
// (the empty status tips of menus and actions) leave it unchanged.
#pragma once

#include <QStatusBar>
#include <QString>
#include <array>
#include <cstdint>

class QProgressBar;

class TStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  static constexpr int kPanelCount = 6;
  static constexpr int kHeight = 19;

  // How the last computation ended, shown in panel 2 until the next one starts.
  enum class TOutcome { Done, Aborted, OutOfMemory, Cleared };

  explicit TStatusBar(QWidget* Parent = nullptr);

  // Panel 0: "<Megabytes> MB (<Workers>)".
  void SetMemory(std::uint64_t megabytes, int workers);
  // Panel 1: "(<X>, <Y>)" in the locale's format, with the decimals that tell apart
  // neighbouring pixels PixelSize apart (four at least).
  void SetCoordinates(long double x, long double y, long double PixelSize = 1e-4L);
  // Panel 5: the angle in radians (up to 15 significant digits, as it reads back), in degrees,
  // its cosine, and the detailed set's orbit length.
  void SetMap(double angle, int length);

  // Panel is 0..5; the text as the panel shows it.
  QString PanelText(int Panel) const { return FPanelTexts.at(std::size_t(Panel)); }
  // The panel's place in the bar (the last column of panels 0-4 holds the divider).
  QRect PanelRect(int Panel) const;

  // A non-empty Text covers the panels with one message; an empty one shows the panels again.
  void SetSimpleText(const QString& Text);
  QString SimpleText() const { return FSimpleText; }
  bool IsSimple() const { return !FSimpleText.isEmpty(); }

  // The bar over panel 2: normal look, 0 of 100, panel 2 without text.
  void ShowProgress();
  // The bar shows position of maximum.
  void SetProgress(int position, int maximum);
  // Hides the bar; panel 2 tells the outcome: "Done", "Aborted", "Stopped: not enough memory"
  // or "Cleared".
  void HideProgress(TOutcome outcome = TOutcome::Done);

  // The bar's error look, painted at once.
  void SetProgressError();
  bool ProgressShown() const { return FProgressShown; }
  bool ProgressError() const { return FProgressError; }
  QProgressBar* ProgressBar() const { return FProgressBar; }

  // Panel 3 reads "Low-res" or nothing. AtOnce repaints the panel now; otherwise it is painted
  // with the next paint of the bar. Nothing happens when the panel already agrees.
  void SetLowResIndicator(bool LowRes, bool AtOnce);
  // Panel 3 reads "Deep": the detailed picture is a deep one, recomputed after each move.
  // "Deep <length>": the streamed picture of that orbit length is shown.
  void SetDeepIndicator(int Length, bool AtOnce);

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  void SetPanelText(int Panel, const QString& Text);
  void SetIndicator(const QString& Text, bool AtOnce);
  void UpdateProgressVisibility();
  void PlaceProgressBar();

  std::array<QString, kPanelCount> FPanelTexts;
  QString FSimpleText;
  QProgressBar* FProgressBar = nullptr;
  bool FProgressShown = false;
  bool FProgressError = false;
  int FCoordinateDecimals = 4;  // of panel 1's text
};
