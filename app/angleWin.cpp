/*
 * Lets the user choose the map's angle in whole degrees with a slider, in two stages. A change of
 * position goes to the target at once as a preview and restarts a one-second timer; when the timer
 * runs out, the position is committed. Showing the window works the other way, moving the slider
 * to the current angle. Without a target the slider and its label still work, but nothing is
 * previewed or committed.
 */
#include "angleWin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <cmath>
#include <numbers>

#include "HenonMap.h"

namespace {
constexpr long double kPi80 = std::numbers::pi_v<long double>;
constexpr int kMinDegrees = 0;
constexpr int kMaxDegrees = 180;
}  // namespace

TfrmAngle::TfrmAngle(QWidget* Parent, IAngleTarget* Target) : QWidget(Parent, Qt::Tool), FTarget(Target) {
  setObjectName(QStringLiteral("frmAngle"));
  setWindowTitle(QStringLiteral("Angle"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);

  TrackBar1 = new QSlider(Qt::Horizontal, this);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setRange(kMinDegrees, kMaxDegrees);
  TrackBar1->setTickInterval(5);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setPageStep(5);

  Panel1 = new QLabel(QStringLiteral("0"), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFixedWidth(45);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(TrackBar1, 1);
  layout->addWidget(Panel1);
  resize(461, 40);

  ApplyAngle.setInterval(1000);
  connect(&ApplyAngle, &QTimer::timeout, this, &TfrmAngle::ApplyAngleTimer);
  // valueChanged is emitted for every change of the position, by the user or by code, and
  // not when the position is set to the value it already has.
  connect(TrackBar1, &QSlider::valueChanged, this, &TfrmAngle::TrackBar1Change);
  // sliderMoved comes only while the handle is dragged, so keys and setValue show no tip.
  connect(TrackBar1, &QSlider::sliderMoved, this, &TfrmAngle::ShowPositionTip);
}

double TfrmAngle::DegreesToAngle(int Degrees) {
  // Worked out in long double and narrowed to double only on return: 90 gives 90 · π / 180 = π/2.
  const volatile long double radians = static_cast<long double>(Degrees) * kPi80 / 180.0L;
  return static_cast<double>(radians);
}

long double TfrmAngle::AngleToWholeDegrees(double Angle) {
  const volatile long double degrees = static_cast<long double>(Angle) * 180.0L / kPi80;
  // Rounds in the current rounding mode: 1 radian is 57.2958 degrees and gives 57.
  return std::nearbyintl(degrees);
}

// Opening the window can itself change the angle. With the slider at 0 and an angle of 1 radian,
// setValue(57) previews 57 degrees, about 0.9948 radians, and starts the timer for a commit. If
// the slider already stands at 57, neither happens.
void TfrmAngle::FormShow() {
  // Clamped before the conversion to int, so any finite angle gives a position in range.
  const long double degrees = AngleToWholeDegrees(GetAngle());
  const long double clamped = std::fmin(std::fmax(degrees, kMinDegrees), kMaxDegrees);
  TrackBar1->setValue(static_cast<int>(clamped));  // a move runs TrackBar1Change now
  // Read again, since the preview above may have changed the angle.
  const long double shown = AngleToWholeDegrees(GetAngle()) + 0.0L;  // + 0 turns -0 into 0
  Panel1->setText(QStringLiteral("%1\u00B0").arg(QString::number(static_cast<double>(shown), 'f', 0)));
}

void TfrmAngle::TrackBar1Change() {
  if (FTarget) FTarget->PreviewAngle(DegreesToAngle(TrackBar1->value()));
  Panel1->setText(QStringLiteral("%1\u00B0").arg(TrackBar1->value()));
  // Restarting moves the commit to one second after the last change, so a drag gives many previews
  // but no commit until it pauses.
  ApplyAngle.stop();
  ApplyAngle.start();
}

void TfrmAngle::ApplyAngleTimer() {
  // Stopped first, so one pause gives one commit and the timer does not fire again for the same
  // position.
  ApplyAngle.stop();
  if (FTarget) FTarget->CommitAngle(DegreesToAngle(TrackBar1->value()));
}

void TfrmAngle::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // A spontaneous show (the window system restoring the window) is not a new show.
  if (!Event->spontaneous()) FormShow();
  if (OnVisibilityChange) OnVisibilityChange();
}

void TfrmAngle::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  // The timer is not stopped here, so a change made just before hiding is still committed.
  if (OnVisibilityChange) OnVisibilityChange();
}

void TfrmAngle::ShowPositionTip() {
  QStyleOptionSlider option;
  // QSlider's initStyleOption is protected, so the option is filled by hand for the style to
  // locate the handle.
  option.initFrom(TrackBar1);
  option.orientation = Qt::Horizontal;
  option.minimum = TrackBar1->minimum();
  option.maximum = TrackBar1->maximum();
  option.sliderPosition = TrackBar1->sliderPosition();
  option.sliderValue = TrackBar1->sliderPosition();
  const QRect handle =
      TrackBar1->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, TrackBar1);
  // The tip is placed 24 pixels above the handle's top, in the global coordinates QToolTip
  // expects.
  const QPoint above = TrackBar1->mapToGlobal(QPoint(handle.center().x(), handle.top() - 24));
  QToolTip::showText(above, QString::number(TrackBar1->sliderPosition()), TrackBar1);
}
