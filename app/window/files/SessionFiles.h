// TSessionFiles: the window's sessions, Image → Open session, Save session and Recent
// sessions. A session is read and checked whole before the window shows it; the file shown
// names the window's title and heads the recent sessions (kept in the settings).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class IWindowServices;

class TSessionFiles : public QObject {
 public:
  explicit TSessionFiles(IWindowServices& Window);

  // The commands, at the end of Image (after a separator), and the menu of recent sessions.
  void CreateActions(QMenu* Image);

  // Reads FileName and shows it: on success the window takes the session, its title the file's
  // name and the recent sessions it first; the refusal otherwise (naming the file and the
  // field), with nothing of the window changed.
  QString OpenSessionFile(const QString& FileName);
  // Writes the current session; the error naming the file, or an empty string.
  QString SaveSessionFile(const QString& FileName);
  // `quadrelle FILE.quadrelle`: opens the session; a refused one is reported on standard
  // error and in an error box once the window is up, and the window stays as it started.
  void OpenSessionAtStart(const QString& FileName);
  // The recent sessions' files, most recent first.
  QStringList RecentSessions() const;

  void aSaveSessionExecute();
  void aOpenSessionExecute();

 private:
  friend class TMainWindowProbe;

  void UpdateRecentSessionsMenu();
  void AddRecentSession(const QString& FileName);
  void RemoveRecentSession(const QString& FileName);
  void SetSessionFile(const QString& FileName);

  IWindowServices& FWindow;
  QAction* aOpenSession = nullptr;
  QAction* aSaveSession = nullptr;
  QMenu* FRecentSessionsMenu = nullptr;
  // The folder of the last session file chosen, and the session file shown.
  QString FSessionFolder;
  QString FSessionFile;
};
