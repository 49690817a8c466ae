// The application's error box: how an error that a command of the user's ran into reaches
// the user, from whichever window. Widgets level, for the dialogs and the main window alike.
#pragma once

#include <QString>

class QWidget;

// Shows message in a modal message box over parent (null: no parent window) and returns when
// the user has closed it: titled with the application's display name (its name unless a
// display name is set), an error icon and an OK button.
void ShowErrorBox(QWidget* parent, const QString& message);
