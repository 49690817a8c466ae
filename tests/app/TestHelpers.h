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

// Calls Answer with the modal widget as soon as one is open (from a queued callback, so the
// call that opens it may block in its own loop). Answer must close the dialog.
inline void AnswerModal(std::function<void(QWidget*)> Answer, int Attempts = 500) {
  QTimer::singleShot(0, [Answer = std::move(Answer), Attempts]() mutable {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      Answer(modal);
    } else if (Attempts > 0) {
      AnswerModal(std::move(Answer), Attempts - 1);
    }
  });
}

// Answers the next input box with Text and the button named Button ("OK" or "Cancel").
inline void AnswerInputBox(const QString& Text, const char* Button = "OK") {
  AnswerModal([Text, Button](QWidget* Dialog) {
    auto* edit = Dialog->findChild<QLineEdit*>(QStringLiteral("Edit"));
    edit->setText(Text);
    Dialog->findChild<QPushButton*>(QString::fromLatin1(Button))->click();
  });
}

// Answers the next message box with its first button and stores its text.
inline void AnswerMessageBox(QString* Text) {
  AnswerModal([Text](QWidget* Dialog) {
    auto* box = qobject_cast<QMessageBox*>(Dialog);
    if (!box) return;
    if (Text) *Text = box->text();
    box->buttons().first()->click();
  });
}
