/*
 * Paints a status bar of six panels, or one single message in their place. Setters store a panel's
 * text and ask for a repaint only when it changed; paintEvent then draws from the stored texts.
 * PanelRect computes the layout anew at each call from the texts, the decimals of the coordinates
 * and whether progress is shown, so these must be up to date before anything is placed or
 * repainted. The progress bar is a child widget laid over panel 2, which shows the outcome as text
 * once the bar is hidden.
 */
#include "StatusBar.h"

#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "NumberText.h"

namespace {

// The widths of panels 0-4; panel 5 takes the rest of the bar.
constexpr std::array<int, TStatusBar::kPanelCount - 1> kPanelWidths = {100, 200, 100, 100, 50};
constexpr int kMemoryPanel = 0;
constexpr int kCoordinatesPanel = 1;
constexpr int kProgressPanel = 2;
constexpr int kLowResPanel = 3;
constexpr int kMapPanel = 5;
constexpr int kMapPanelMinWidth = 50;
constexpr int kTextMargin = 3;  // between a panel's text and its edges

const QString kLowResText = QStringLiteral("Low-res");

// Done leaves the switch and shares the final return, so a value outside the list gives a text
// too.
QString OutcomeText(TStatusBar::TOutcome outcome) {
  switch (outcome) {
    case TStatusBar::TOutcome::Aborted:
      return QStringLiteral("Aborted");
    case TStatusBar::TOutcome::OutOfMemory:
      return QStringLiteral("Stopped: not enough memory");
    case TStatusBar::TOutcome::Cleared:
      return QStringLiteral("Cleared");
    case TStatusBar::TOutcome::Done:
      break;
  }
  return QStringLiteral("Done");
}
const QColor kProgressErrorColor(0xD0, 0x20, 0x20);

}  // namespace

TStatusBar::TStatusBar(QWidget* Parent) : QStatusBar(Parent) {
  setObjectName(QStringLiteral("StatusBar1"));
  setFixedHeight(kHeight);
  setSizeGripEnabled(false);
  FProgressBar = new QProgressBar(this);
  FProgressBar->setObjectName(QStringLiteral("ProgressBar1"));
  FProgressBar->setTextVisible(false);
  PlaceProgressBar();
  FProgressBar->hide();
}

// Adds up the widths from the left. With four decimals and a short outcome, panel 5 starts at 100
// + 200 + 100 + 100 + 50 = 550: a bar of 900 pixels leaves it 350, a bar of 500 still gives it the
// minimum of 50.
QRect TStatusBar::PanelRect(int Panel) const {
  int left = 0, width = 0;
  for (int i = 0; i <= Panel; ++i) {
    left += width;
    if (i == kMapPanel) {
      width = std::max(kMapPanelMinWidth, this->width() - left);
    } else {
      // The coordinates' extra is doubled below because the panel holds two numbers: six decimals
      // with digits 7 pixels wide add 2 · 2 · 7 = 28, making 228.
      width = kPanelWidths.at(std::size_t(i));
      // Panel 2 widens for an outcome that does not fit (its margins and divider included).
      if (i == kProgressPanel && !FProgressShown)
        width = std::max(width, fontMetrics().horizontalAdvance(FPanelTexts[kProgressPanel]) +
                                    2 * kTextMargin + 2);
      // The coordinates' panel widens by their decimals beyond four.
      if (i == kCoordinatesPanel)
        width += 2 * (FCoordinateDecimals - 4) * fontMetrics().horizontalAdvance(QLatin1Char('0'));
    }
  }
  return QRect(left, 0, width, kHeight);
}

void TStatusBar::PlaceProgressBar() {
  // Over panel 2, inside its divider and one pixel off the bar's top and bottom (150 × 17 at
  // design time; the panel is narrower).
  const QRect panel = PanelRect(kProgressPanel);
  // One pixel narrower than the panel, which leaves the divider at its right edge visible.
  FProgressBar->setGeometry(panel.left(), 1, panel.width() - 1, kHeight - 2);
}

void TStatusBar::SetMemory(std::uint64_t megabytes, int workers) {
  SetPanelText(kMemoryPanel, QStringLiteral("%1 MB (%2)").arg(megabytes).arg(workers));
}

void TStatusBar::SetCoordinates(long double x, long double y, long double PixelSize) {
  const int decimals = DecimalsForPixel(PixelSize);
  // A new count of decimals moves the panels to the right, so the progress bar is placed again and
  // the whole bar repainted; SetPanelText alone would repaint just the coordinates.
  if (decimals != FCoordinateDecimals) {
    FCoordinateDecimals = decimals;
    PlaceProgressBar();
    update();
  }
  // Extended precision only where a double's digits run out.
  auto text = [decimals](long double v) {
    return decimals <= 15 ? RealToTextFixed(static_cast<double>(v), decimals)
                          : RealToTextFixed(v, decimals);
  };
  SetPanelText(kCoordinatesPanel, QStringLiteral("(%1, %2)").arg(text(x), text(y)));
}

void TStatusBar::SetMap(double angle, int length) {
  const double degrees = angle * 180 / std::numbers::pi;
  // A cosine below the angle's own precision is zero.
  double cosine = std::cos(angle);
  // At π/2 std::cos returns about 6e-17, which is shown as 0.
  if (std::fabs(cosine) < 1e-15) cosine = 0;
  SetPanelText(kMapPanel, QStringLiteral("α = %1 rad (%2°), cos α = %3, orbit length %4")
                              .arg(RealToText15(angle), RealToText15(degrees),
                                   RealToText15(cosine), QLocale().toString(length)));
}

void TStatusBar::SetPanelText(int Panel, const QString& Text) {
  QString& text = FPanelTexts.at(std::size_t(Panel));
  // An unchanged text costs no repaint, so callers may set the same value often.
  if (text == Text) return;
  text = Text;
  // Panel 2's width follows its text, and the panels right of it move with it.
  if (!IsSimple()) {
    // While the single message shows, the text is only stored; it appears when the panels are
    // painted again.
    update(Panel == kProgressPanel ? rect() : PanelRect(Panel));
  }
}

void TStatusBar::SetSimpleText(const QString& Text) {
  if (FSimpleText == Text) return;
  FSimpleText = Text;
  // The progress bar is a widget of its own and would lie over the message unless hidden.
  UpdateProgressVisibility();
  update();
}

void TStatusBar::ShowProgress() {
  FPanelTexts[kProgressPanel].clear();  // covered by the bar
  // Set before PlaceProgressBar, since PanelRect reads it: panel 2 goes back to its fixed width
  // under the bar.
  FProgressShown = true;
  FProgressError = false;
  // Removes the error colour a previous run may have left.
  FProgressBar->setPalette(palette());
  FProgressBar->setRange(0, 100);
  FProgressBar->setValue(0);
  PlaceProgressBar();
  UpdateProgressVisibility();
  update();
}

void TStatusBar::SetProgress(int position, int maximum) {
  // The maximum goes first because QProgressBar ignores a value beyond its range: 150 of 200 would
  // be lost while the maximum is still 100.
  FProgressBar->setMaximum(maximum);
  FProgressBar->setValue(position);
}

void TStatusBar::HideProgress(TOutcome outcome) {
  // Cleared before the text is set, so that PanelRect can widen panel 2 to fit the outcome.
  FProgressShown = false;
  UpdateProgressVisibility();
  SetPanelText(kProgressPanel, OutcomeText(outcome));
}

void TStatusBar::SetProgressError() {
  FProgressError = true;
  QPalette error = FProgressBar->palette();
  error.setColor(QPalette::Highlight, kProgressErrorColor);
  FProgressBar->setPalette(error);
  // Painted at once instead of at the next pass of the event loop, so the colour shows even if the
  // caller keeps the thread busy.
  FProgressBar->repaint();
}

void TStatusBar::SetLowResIndicator(bool LowRes, bool AtOnce) {
  SetIndicator(LowRes ? kLowResText : QString(), AtOnce);
}

// Shares panel 3 with the low-resolution mark; whichever was set last is shown.
void TStatusBar::SetDeepIndicator(int Length, bool AtOnce) {
  SetIndicator(QStringLiteral("Deep %1").arg(QLocale().toString(Length)), AtOnce);
}

void TStatusBar::SetIndicator(const QString& Text, bool AtOnce) {
  if (PanelText(kLowResPanel) == Text) return;
  SetPanelText(kLowResPanel, Text);
  // SetPanelText has only scheduled a repaint; this one is done before the call returns.
  if (AtOnce && !IsSimple()) repaint(PanelRect(kLowResPanel));
}

void TStatusBar::UpdateProgressVisibility() {
  FProgressBar->setVisible(FProgressShown && !IsSimple());
}

void TStatusBar::paintEvent(QPaintEvent*) {
  // Qt's own temporary message (QStatusBar::showMessage) is never painted: the bar shows its
  // panels or its single message only.
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics = fontMetrics();
  if (IsSimple()) {
    const QRect area = rect().adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(FSimpleText, Qt::ElideRight, area.width()));
    return;
  }
  for (int i = 0; i < kPanelCount; ++i) {
    const QRect panel = PanelRect(i);
    const bool divided = i + 1 < kPanelCount;
    // The divider takes one more pixel on the right: panel 0, 100 pixels wide, keeps 93 for its
    // text and has its divider at x = 99.
    const QRect area = panel.adjusted(kTextMargin, 0, -kTextMargin - (divided ? 1 : 0), 0);
    const Qt::Alignment alignment = (i >= 4 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    painter.save();
    painter.setClipRect(area);
    painter.drawText(area, alignment,
                     metrics.elidedText(FPanelTexts[std::size_t(i)], Qt::ElideRight, area.width()));
    // Undoes the clipping, which would otherwise cut off the divider drawn next, outside the
    // text's area.
    painter.restore();
    if (divided) {
      painter.save();
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawLine(panel.right(), 2, panel.right(), kHeight - 3);
      painter.restore();
    }
  }
}
