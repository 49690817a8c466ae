// The angle selector: a tool window with a slider for the angle in whole degrees, 0..180.
// Every slider change previews the angle at once; one second after the slider last moved the
// angle is committed. With Shift, the arrow keys and the wheel on the slider step the angle by
// a hundredth of a degree (the panel then shows two decimals); a move of the slider itself
// goes back to whole degrees.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

// What the selector drives (the main window).
class IAngleTarget {
 public:
  // New angle in radians: clear the sets, compute the quick set only.
  virtual void PreviewAngle(double Value) = 0;
  // New angle in radians: clear the sets, compute both sets.
  virtual void CommitAngle(double Value) = 0;

 protected:
  ~IAngleTarget() = default;
};

class TfrmAngle : public QWidget {
  Q_OBJECT

 public:
  // Created hidden; Parent is the main window, Target receives the angle operations.
  TfrmAngle(QWidget* Parent, IAngleTarget* Target);

  // Puts the slider on the current angle in whole degrees (a move previews it, as a user's
  // move would) and shows the angle on the panel. Runs on every show.
  void FormShow();
  // The slider's change handler (also for changes made by code).
  void TrackBar1Change();
  // ApplyAngle fired: commit the slider's angle.
  void ApplyAngleTimer();

  // Fired after the window was shown or hidden (keeps the command's check mark).
  std::function<void()> OnVisibilityChange;

  QSlider* TrackBar1 = nullptr;  // 416 × 40 at the design size
  QLabel* Panel1 = nullptr;
  QTimer ApplyAngle;  // 1000 ms after the last slider change

  // Position · π / 180 in extended precision, rounded to double.
  static double DegreesToAngle(int Degrees);
  // Hundredths · π / 18000 in extended precision, rounded to double.
  static double HundredthsToAngle(int Hundredths);
  // Steps the angle by Hundredths of a degree from the slider's position and the fine steps
  // taken since, within 0..180°: previewed at once, committed as a slider change is.
  void StepFine(int Hundredths);
  // The hundredths of a degree beyond the slider's whole degrees (−99..99).
  int Fine() const { return FFine; }
  // The integer nearest to Angle · 180 / π in extended precision (ties to even).
  static long double AngleToWholeDegrees(double Angle);

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  // While the thumb is dragged: the position in a tip above the thumb.
  void ShowPositionTip();

  IAngleTarget* FTarget;
  QLabel* FPositionTip = nullptr;  // a tooltip window of its own, placed by ShowPositionTip
  int FFine = 0;
  // The angle the slider and the fine steps give.
  double SelectedAngle() const;
  void ShowSelected();
};
