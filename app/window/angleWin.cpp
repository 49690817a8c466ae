#include "angleWin.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "HenonMap.h"

namespace {
constexpr long double kPi80 = std::numbers::pi_v<long double>;
constexpr int kMinDegrees = 0;
constexpr int kMaxDegrees = 180;
constexpr int kTipAim = 24;  // the tip's top lies this far above the thumb (or higher: see below)
constexpr int kTipGap = 2;   // at least this far between the tip's bottom and the thumb
}  // namespace

TfrmAngle::TfrmAngle(QWidget* Parent, IAngleTarget* Target)
    : QWidget(Parent, Qt::Tool), FTarget(Target) {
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
  TrackBar1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);  // fills the height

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
  connect(TrackBar1, &QSlider::sliderPressed, this, &TfrmAngle::ShowPositionTip);
  connect(TrackBar1, &QSlider::sliderMoved, this, &TfrmAngle::ShowPositionTip);
  connect(TrackBar1, &QSlider::sliderReleased, this, [this] { FPositionTip->hide(); });
  TrackBar1->installEventFilter(this);

  // Qt's own tooltip places itself below the point it is given (by the height of the mouse
  // cursor), which puts it onto the thumb; this tip is placed exactly.
  FPositionTip = new QLabel(this, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
  FPositionTip->setObjectName(QStringLiteral("PositionTip"));
  FPositionTip->setPalette(QToolTip::palette());
  FPositionTip->setFont(QToolTip::font());
  FPositionTip->setForegroundRole(QPalette::ToolTipText);
  FPositionTip->setBackgroundRole(QPalette::ToolTipBase);
  FPositionTip->setAutoFillBackground(true);
  FPositionTip->setFrameStyle(QFrame::Box | QFrame::Plain);
  FPositionTip->setMargin(2);
  FPositionTip->setAlignment(Qt::AlignCenter);
}

double TfrmAngle::HundredthsToAngle(int Hundredths) {
  const volatile long double radians = static_cast<long double>(Hundredths) * kPi80 / 18000.0L;
  return static_cast<double>(radians);
}

double TfrmAngle::SelectedAngle() const {
  return FFine == 0 ? DegreesToAngle(TrackBar1->value())
                    : HundredthsToAngle(100 * TrackBar1->value() + FFine);
}

void TfrmAngle::ShowSelected() {
  if (FFine == 0) {
    Panel1->setText(QStringLiteral("%1\u00B0").arg(TrackBar1->value()));
    return;
  }
  const int hundredths = 100 * TrackBar1->value() + FFine;
  Panel1->setText(QStringLiteral("%1\u00B0").arg(QString::number(hundredths / 100.0, 'f', 2)));
}

void TfrmAngle::StepFine(int Hundredths) {
  const int total = std::clamp(100 * TrackBar1->value() + FFine + Hundredths, 100 * kMinDegrees,
                               100 * kMaxDegrees);
  {
    const QSignalBlocker quiet(TrackBar1);
    TrackBar1->setValue(total / 100);
  }
  FFine = total - 100 * TrackBar1->value();
  if (FTarget) FTarget->PreviewAngle(SelectedAngle());
  ShowSelected();
  ApplyAngle.stop();
  ApplyAngle.start();
}

double TfrmAngle::DegreesToAngle(int Degrees) {
  const volatile long double radians = static_cast<long double>(Degrees) * kPi80 / 180.0L;
  return static_cast<double>(radians);
}

long double TfrmAngle::AngleToWholeDegrees(double Angle) {
  const volatile long double degrees = static_cast<long double>(Angle) * 180.0L / kPi80;
  return std::nearbyintl(degrees);
}

void TfrmAngle::FormShow() {
  // Clamped before the conversion to int, so any finite angle gives a position in range.
  const long double degrees = AngleToWholeDegrees(GetAngle());
  const long double clamped = std::fmin(std::fmax(degrees, kMinDegrees), kMaxDegrees);
  {
    // Showing the nearest degree is no choice of the user's: the angle stays as it is (a typed
    // 1 rad is not turned into 57°) until the user moves the slider.
    const QSignalBlocker quiet(TrackBar1);
    TrackBar1->setValue(static_cast<int>(clamped));
  }
  FFine = 0;
  const long double shown = AngleToWholeDegrees(GetAngle()) + 0.0L;  // + 0 turns -0 into 0
  Panel1->setText(
      QStringLiteral("%1\u00B0").arg(QString::number(static_cast<double>(shown), 'f', 0)));
}

void TfrmAngle::TrackBar1Change() {
  FFine = 0;
  if (FTarget) FTarget->PreviewAngle(DegreesToAngle(TrackBar1->value()));
  Panel1->setText(QStringLiteral("%1\u00B0").arg(TrackBar1->value()));
  ApplyAngle.stop();
  ApplyAngle.start();
}

void TfrmAngle::ApplyAngleTimer() {
  ApplyAngle.stop();
  if (FTarget) FTarget->CommitAngle(SelectedAngle());
}

bool TfrmAngle::eventFilter(QObject* Watched, QEvent* Event) {
  // Shift with the arrow keys or the wheel: hundredths of a degree.
  if (Watched == TrackBar1 && Event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->modifiers() & Qt::ShiftModifier) {
      const int step = key->key() == Qt::Key_Right || key->key() == Qt::Key_Up     ? 1
                       : key->key() == Qt::Key_Left || key->key() == Qt::Key_Down ? -1
                                                                                 : 0;
      if (step != 0) {
        StepFine(step);
        return true;
      }
    }
  } else if (Watched == TrackBar1 && Event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(Event);
    if (wheel->modifiers() & Qt::ShiftModifier) {
      // Shift may turn the wheel sideways on some platforms.
      const QPoint delta = wheel->angleDelta();
      const int notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
      if (notches != 0) StepFine(notches);
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TfrmAngle::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // A spontaneous show (the window system restoring the window) is not a new show.
  if (!Event->spontaneous()) FormShow();
  if (OnVisibilityChange) OnVisibilityChange();
}

void TfrmAngle::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  FPositionTip->hide();
  if (OnVisibilityChange) OnVisibilityChange();
}

void TfrmAngle::ShowPositionTip() {
  QStyleOptionSlider option;
  option.initFrom(TrackBar1);
  option.orientation = Qt::Horizontal;
  option.minimum = TrackBar1->minimum();
  option.maximum = TrackBar1->maximum();
  option.tickPosition = TrackBar1->tickPosition();
  option.tickInterval = TrackBar1->tickInterval();
  option.sliderPosition = TrackBar1->sliderPosition();
  option.sliderValue = TrackBar1->sliderPosition();
  const QRect handle = TrackBar1->style()->subControlRect(QStyle::CC_Slider, &option,
                                                          QStyle::SC_SliderHandle, TrackBar1);
  FPositionTip->setText(QString::number(TrackBar1->sliderPosition()));
  FPositionTip->adjustSize();
  FPositionTip->show();  // its frame (if the window system gives it one) is known from now on
  const QSize tip = FPositionTip->frameGeometry().size();
  const QPoint thumbTop = TrackBar1->mapToGlobal(QPoint(handle.center().x(), handle.top()));
  QPoint place(thumbTop.x() - tip.width() / 2,
               thumbTop.y() - std::max(kTipAim, tip.height() + kTipGap));
  // Below the thumb only where the screen ends above it.
  if (const QScreen* screen = TrackBar1->screen(); screen && place.y() < screen->geometry().top())
    place.setY(TrackBar1->mapToGlobal(QPoint(0, handle.bottom())).y() + kTipGap + 1);
  FPositionTip->move(place);
  FPositionTip->raise();
}
