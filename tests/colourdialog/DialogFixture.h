// A shown colour dialog on the offscreen platform, with helpers to type into its edits.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "ControlTestSupport.h"
#include "Dialogs.h"
#include "clrDlgFrm.h"

class ColourDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog.UpdateFromColor(255);
    ShowAndSettle(dialog);
    dialog.activateWindow();
    WaitUntil([&] { return dialog.isActiveWindow(); }, std::chrono::seconds(5));
    dialog.ResizeTimerTimer();  // the pages come back after the first size change
  }

  void ShowPage(QWidget* Page) {
    dialog.PageControl1->setCurrentWidget(Page);
    Settle();
  }

  // Types Text into Edit (replacing what it holds) and presses Enter there.
  void Confirm(QLineEdit* Edit, const QString& Text) {
    Edit->setFocus();
    Edit->setText(Text);
    QTest::keyClick(Edit, Qt::Key_Return);
  }

  // Confirm, expecting the error message box; returns its text.
  QString ConfirmRejected(QLineEdit* Edit, const QString& Text) {
    QString message;
    AnswerMessageBox(&message);
    Confirm(Edit, Text);
    WaitUntil([&] { return !message.isEmpty(); }, std::chrono::seconds(10));
    return message;
  }

  TclrDlg dialog;
};
