/*
 * Paints a status bar by hand from stored texts and lays a real progress bar over one of its
 * panels. The setters store the new state and ask for a repaint of the area it touches, and
 * paintEvent draws either the single message or the panels. A non-empty FSimpleText is what
 * selects the message, so panel texts and progress can change beneath it and appear once it is
 * cleared.
 */
#include "StatusBar.h"

#include <QPainter>
#include <QProgressBar>

namespace {

constexpr std::array<int, TStatusBar::kPanelCount> kPanelWidths = {100, 200, 100, 100, 50};
constexpr int kProgressPanel = 2;
constexpr int kLowResPanel = 3;
constexpr int kTextMargin = 3;  // between a panel's text and its edges

const QString kLowResText = QStringLiteral("Low-res");
const QString kDoneText = QStringLiteral("Done");
const QColor kProgressErrorColor(0xD0, 0x20, 0x20);

}  // namespace

TStatusBar::TStatusBar(QWidget* Parent) : QStatusBar(Parent) {
  setObjectName(QStringLiteral("StatusBar1"));
  setFixedHeight(kHeight);
  setSizeGripEnabled(false);
  FProgressBar = new QProgressBar(this);
  FProgressBar->setObjectName(QStringLiteral("ProgressBar1"));
  FProgressBar->setTextVisible(false);
  // Over panel 2, inside its divider and one pixel off the bar's top and bottom (150 × 17 at
  // design time; the panel is narrower).
  const QRect panel = PanelRect(kProgressPanel);
  // Placed by coordinates and not through addWidget. Panel 2 starts at 100 + 200 = 300, so the bar
  // covers x 300 to 398 and leaves the divider at 399 free.
  FProgressBar->setGeometry(panel.left(), 1, panel.width() - 1, kHeight - 2);
  FProgressBar->hide();
}

QRect TStatusBar::PanelRect(int Panel) {
  int left = 0;
  // Sums the widths to the left: panel 3 starts at 100 + 200 + 100 = 400. An index outside the
  // table makes at() throw.
  for (int i = 0; i < Panel; ++i) left += kPanelWidths.at(std::size_t(i));
  return QRect(left, 0, kPanelWidths.at(std::size_t(Panel)), kHeight);
}

void TStatusBar::SetPanelText(int Panel, const QString& Text) {
  QString& text = FPanelTexts.at(std::size_t(Panel));
  if (text == Text) return;
  text = Text;
  // Under a single message the text is only stored; SetSimpleText repaints the whole bar when the
  // message goes.
  if (!IsSimple()) update(PanelRect(Panel));
}

void TStatusBar::SetSimpleText(const QString& Text) {
  if (FSimpleText == Text) return;
  FSimpleText = Text;
  UpdateProgressVisibility();
  update();
}

void TStatusBar::ShowProgress() {
  FPanelTexts[kProgressPanel].clear();  // covered by the bar
  FProgressShown = true;
  FProgressError = false;
  // Takes back the red highlight that SetProgressError may have left from an earlier run.
  FProgressBar->setPalette(palette());
  FProgressBar->setRange(0, 100);
  FProgressBar->setValue(0);
  UpdateProgressVisibility();
  update(PanelRect(kProgressPanel));
}

void TStatusBar::HideProgress() {
  FProgressShown = false;
  // FProgressError is left as it is; the next ShowProgress clears it.
  UpdateProgressVisibility();
  SetPanelText(kProgressPanel, kDoneText);
}

void TStatusBar::SetProgressError() {
  FProgressError = true;
  QPalette error = FProgressBar->palette();
  error.setColor(QPalette::Highlight, kProgressErrorColor);
  FProgressBar->setPalette(error);
  // repaint paints before it returns, so the red look appears even if the caller does not get back
  // to the event loop soon.
  FProgressBar->repaint();
}

void TStatusBar::SetLowResIndicator(bool LowRes, bool AtOnce) {
  // The panel's text is itself the state: the inner comparison tells whether the indicator is on
  // now.
  if ((PanelText(kLowResPanel) == kLowResText) == LowRes) return;
  SetPanelText(kLowResPanel, LowRes ? kLowResText : QString());
  if (AtOnce && !IsSimple()) repaint(PanelRect(kLowResPanel));
}

void TStatusBar::UpdateProgressVisibility() {
  // The progress bar is a child widget and would lie over the single message, so it is shown only
  // when both conditions hold.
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
    // One more pixel is kept off the right where a divider follows: panel 0 spans x 0 to 99, its
    // text 3 to 95 and its divider stands at 99.
    const QRect area = panel.adjusted(kTextMargin, 0, -kTextMargin - (divided ? 1 : 0), 0);
    const Qt::Alignment alignment =
        (i == kPanelCount - 1 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    painter.save();
    // Clipped as well as elided, so no glyph reaches into a neighbouring panel; save and restore
    // confine the clip to this panel.
    painter.setClipRect(area);
    painter.drawText(area, alignment,
                     metrics.elidedText(FPanelTexts[std::size_t(i)], Qt::ElideRight, area.width()));
    painter.restore();
    if (divided) {
      painter.save();
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawLine(panel.right(), 2, panel.right(), kHeight - 3);
      painter.restore();
    }
  }
}
