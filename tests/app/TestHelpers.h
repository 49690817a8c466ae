// Helpers of the GUI tests: waiting with the event loop running, and answering modal dialogs.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs the event loop until Condition holds or TimeoutMs passed; returns Condition().
inline bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!Condition()) {
    if (clock.elapsed() > TimeoutMs) return Condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(1);
  }
  return true;
}

// Calls Answer with the modal widget as soon as one is open that Wanted accepts (from a
// queued callback, so the call that opens it may block in its own loop). Answer must close
// the dialog.
inline void AnswerModalIf(std::function<bool(QWidget*)> Wanted, std::function<void(QWidget*)> Answer,
                          int Attempts = 2000) {
  QTimer::singleShot(Attempts == 2000 ? 0 : 5, [Wanted = std::move(Wanted), Answer = std::move(Answer),
                                                Attempts]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && Wanted(modal))
      Answer(modal);
    else if (Attempts > 0)
      AnswerModalIf(std::move(Wanted), std::move(Answer), Attempts - 1);
  });
}

inline bool IsInputBox(QWidget* Modal) { return Modal->objectName() == QStringLiteral("MultiInputBox"); }
inline bool IsMessageBox(QWidget* Modal) { return qobject_cast<QMessageBox*>(Modal) != nullptr; }

// Answers the next modal widget, whatever it is.
inline void AnswerModal(std::function<void(QWidget*)> Answer) {
  AnswerModalIf([](QWidget*) { return true; }, std::move(Answer));
}

// Answers the next input box with Text and the button named Button ("OK" or "Cancel").
inline void AnswerInputBox(const QString& Text, const char* Button = "OK") {
  AnswerModalIf(IsInputBox, [Text, Button](QWidget* Dialog) {
    auto* edit = Dialog->findChild<QLineEdit*>(QStringLiteral("Edit"));
    edit->setText(Text);
    Dialog->findChild<QPushButton*>(QString::fromLatin1(Button))->click();
  });
}

// Answers the next message box with its first button and stores its text.
inline void AnswerMessageBox(QString* Text) {
  AnswerModalIf(IsMessageBox, [Text](QWidget* Dialog) {
    auto* box = static_cast<QMessageBox*>(Dialog);
    if (Text) *Text = box->text();
    box->buttons().first()->click();
  });
}
