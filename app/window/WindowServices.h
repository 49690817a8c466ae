// IWindowServices: what a family of the main window's commands (sessions, the orbit inspector,
// ...) asks of the window, and nothing more. A family owns its state and its commands, builds
// them into the menu the window gives it, and changes the scene shown only through OpenScene.
#pragma once

#include <QString>
#include <functional>

#include "Scene.h"

class QAction;
class QMainWindow;
class TJobBoard;
class TJobRunner;
class TStatusBar;
class TVisualizationControl2D;

class IWindowServices {
 public:
  // The window: the parent of the family's dialogs, docks and commands.
  virtual QMainWindow& Window() = 0;
  // A command of the window's (parented to it, so that Undo, Redo and the list of shortcuts
  // see it) named Name, of Category ("Image", "View", ...), with Caption.
  virtual QAction* MakeAction(const char* Name, const QString& Category,
                              const QString& Caption) = 0;
  // Runs a command of the user: a pending close is given up, and an exception it raises is
  // shown by the standard error report.
  virtual void RunCommand(const std::function<void()>& Command) = 0;
  // The standard error report.
  virtual void ReportError(const QString& Message) = 0;
  // Text on the status bar for a few seconds.
  virtual void ShowTimedMessage(const QString& Text) = 0;
  // The board of the window's background work.
  virtual TJobBoard& Board() = 0;
  // The plot: its view and frame, its renderings at other sizes.
  virtual TVisualizationControl2D& Plot() = 0;
  // The plot is drawn again soon (several requests before it is give one drawing).
  virtual void Invalidate() = 0;
  // The status bar, its progress bar among its panels.
  virtual TStatusBar& Status() = 0;
  // The progress bar of a computation of the board: shown, and gone once none computes.
  virtual void ShowProgress() = 0;
  virtual void HideProgress() = 0;
  // Runner computes on the board, an exception it raises shown by the standard error report.
  void Enlist(TJobRunner& Runner);

  // The scene the window shows.
  virtual TScene CurrentScene() const = 0;
  // The window shows Scene (checked already) as its commands would set each part, and the
  // document records it as the step StepName.
  virtual void OpenScene(const TScene& Scene, const QString& StepName) = 0;

 protected:
  ~IWindowServices() = default;
};
