// Answering modal dialogs in GUI tests: a queued callback finds the active modal widget,
// fills it in and presses its button.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Calls Answer with the modal widget as soon as one is open that Wanted accepts (from a
// queued callback, so the call that opens it may block in its own loop). Answer must close
// the dialog.
inline void AnswerModalIf(std::function<bool(QWidget*)> Wanted,
                          std::function<void(QWidget*)> Answer, int Attempts = 2000) {
  QTimer::singleShot(Attempts == 2000 ? 0 : 5,
                     [Wanted = std::move(Wanted), Answer = std::move(Answer), Attempts]() mutable {
                       QWidget* modal = QApplication::activeModalWidget();
                       if (modal && modal->isVisible() && Wanted(modal))
                         Answer(modal);
                       else if (Attempts > 0)
                         AnswerModalIf(std::move(Wanted), std::move(Answer), Attempts - 1);
                     });
}

inline bool IsInputBox(QWidget* modal) {
  return modal->objectName() == QStringLiteral("MultiInputBox");
}
inline bool IsMessageBox(QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; }

// Answers the next modal widget, whatever it is.
inline void AnswerModal(std::function<void(QWidget*)> Answer) {
  AnswerModalIf([](QWidget*) { return true; }, std::move(Answer));
}

// Answers the next input box with Text and the button named Button ("OK" or "Cancel").
inline void AnswerInputBox(const QString& text, const char* button = "OK") {
  AnswerModalIf(IsInputBox, [text, button](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit"));
    edit->setText(text);
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
  });
}

// Answers the next message box with its first button and stores its text.
inline void AnswerMessageBox(QString* text) {
  AnswerModalIf(IsMessageBox, [text](QWidget* dialog) {
    auto* box = static_cast<QMessageBox*>(dialog);
    if (text) *text = box->text();
    box->buttons().first()->click();
  });
}

inline bool IsFileDialog(QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; }

// Answers the next file dialog: chooses the name filter Filter (when not empty), enters
// FileName and accepts; with an empty FileName cancels. Filters, when given, receives the
// dialog's filters and the one selected when it opened.
inline void AnswerFileDialog(const QString& fileName, const QString& filter = QString(),
                             QStringList* filters = nullptr) {
  AnswerModalIf(IsFileDialog, [fileName, filter, filters](QWidget* modal) {
    auto* dialog = static_cast<QFileDialog*>(modal);
    if (filters) *filters = dialog->nameFilters() << dialog->selectedNameFilter();
    if (fileName.isEmpty()) {
      dialog->reject();
      return;
    }
    if (!filter.isEmpty()) {
      dialog->selectNameFilter(filter);
      emit dialog->filterSelected(filter);
    }
    dialog->selectFile(fileName);
    static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks and suffix
  });
}
