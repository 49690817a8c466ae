/*
 * Opens, saves and remembers session files for the main window. Opening reads and checks a scene
 * before handing it to the window; saving writes the window's current scene. Both end in
 * SetSessionFile, which records the file and its folder, sets the title and puts the file at the
 * head of the recent list, from which the menu is rebuilt. Errors come back as text, empty on
 * success, and the command handlers throw a non-empty one. CreateActions has to run before a
 * session is opened or saved, because the rebuild uses the menu made there.
 */
#include "SessionFiles.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

#include "OrbitGen.h"
#include "SceneRender.h"
#include "SessionFile.h"
#include "WindowServices.h"

namespace {

const QString kSessionFilter = QStringLiteral("Quadrelle session (*.quadrelle)");
const QString kRecentKey = QStringLiteral("sessions/recent");
const QString kFolderKey = QStringLiteral("sessions/folder");
constexpr int kMaxRecent = 8;

// The program's settings (an INI file in the user's configuration folder; tests point
// QSettings at a folder of their own).
std::unique_ptr<QSettings> Settings() {
  // Each call makes a new QSettings; when it is destroyed, at the end of the calling statement,
  // changed values are written out, and the next call reads them back.
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("quadrelle"), QStringLiteral("quadrelle"));
}

// Recent entries are compared as plain strings, so a file needs one spelling: in /home/a, both
// s.quadrelle and /home/a/s.quadrelle give the latter.
QString AbsoluteName(const QString& FileName) { return QFileInfo(FileName).absoluteFilePath(); }

}  // namespace

TSessionFiles::TSessionFiles(IWindowServices& Window) : FWindow(Window) {}

// ---- Files ---------------------------------------------------------------------------------

QString TSessionFiles::OpenSessionFile(const QString& FileName) {
  TScene session;
  QString error = ReadSessionFile(FileName, session);
  if (error.isEmpty()) {
    error = SessionShowRefusal(session);
    if (error.isEmpty()) error = PickedOrbitsRefusal(session);
    // Both values go in through one arg call, so a %2 in the path is not filled with the error
    // text.
    if (!error.isEmpty())
      error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(FileName), error);
  }
  if (!error.isEmpty()) return error;
  // The window is changed only from here on; a refusal above leaves its scene, title and recent
  // list as they were.
  FWindow.OpenScene(session, QStringLiteral("Open session"));
  SetSessionFile(FileName);
  return QString();
}

void TSessionFiles::OpenSessionAtStart(const QString& FileName) {
  const QString error = OpenSessionFile(FileName);
  if (error.isEmpty()) return;
  std::fprintf(stderr, "quadrelle: %s\n", error.toLocal8Bit().constData());
  std::fflush(stderr);
  // The zero timer fires once the event loop runs, so the error box opens after start-up. The text
  // is captured by value because this function has returned by then.
  QTimer::singleShot(0, this, [this, error] { FWindow.ReportError(error); });
}

QString TSessionFiles::SaveSessionFile(const QString& FileName) {
  // A window started without a seed draws its colours anew for each set: from now on they
  // come from one seed, which the session keeps.
  if (!OrbitColourSeed()) SetOrbitColourSeed(std::random_device()());
  // CurrentScene is called after the seed is set, so that the written scene can keep it. A failed
  // write leaves the title, folder and recent list alone.
  const QString error = WriteSessionFile(FileName, FWindow.CurrentScene());
  if (error.isEmpty()) SetSessionFile(FileName);
  return error;
}

void TSessionFiles::SetSessionFile(const QString& FileName) {
  FSessionFile = AbsoluteName(FileName);
  FSessionFolder = QFileInfo(FSessionFile).absolutePath();
  Settings()->setValue(kFolderKey, FSessionFolder);
  FWindow.Window().setWindowTitle(QStringLiteral("%1 — %2").arg(
      QFileInfo(FSessionFile).fileName(), QGuiApplication::applicationDisplayName()));
  AddRecentSession(FSessionFile);
}

void TSessionFiles::aSaveSessionExecute() {
  QFileDialog dialog(&FWindow.Window(), QGuiApplication::applicationDisplayName());
  dialog.setObjectName(QStringLiteral("SaveSessionDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(kSessionFilter);
  dialog.setDefaultSuffix(SessionSuffix);
  // A folder used in this run wins over the one in the settings; with neither, the dialog keeps
  // its own default.
  const QString folder =
      FSessionFolder.isEmpty() ? Settings()->value(kFolderKey).toString() : FSessionFolder;
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (!FSessionFile.isEmpty()) dialog.selectFile(QFileInfo(FSessionFile).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString error = SaveSessionFile(SessionFileName(dialog.selectedFiles().first()));
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
  FWindow.ShowTimedMessage(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(FSessionFile)));
}

void TSessionFiles::aOpenSessionExecute() {
  QFileDialog dialog(&FWindow.Window(), QGuiApplication::applicationDisplayName());
  dialog.setObjectName(QStringLiteral("OpenSessionDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(kSessionFilter);
  const QString folder =
      FSessionFolder.isEmpty() ? Settings()->value(kFolderKey).toString() : FSessionFolder;
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString error = OpenSessionFile(dialog.selectedFiles().first());
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

// ---- Recent sessions -----------------------------------------------------------------------

QStringList TSessionFiles::RecentSessions() const {
  return Settings()->value(kRecentKey).toStringList().mid(0, kMaxRecent);
}

void TSessionFiles::AddRecentSession(const QString& FileName) {
  QStringList recent = RecentSessions();
  // Removing before prepending moves a known file up instead of listing it twice: A, B, C with C
  // opened again becomes C, A, B. A ninth file makes the list nine long, and the cut below drops
  // the last.
  recent.removeAll(FileName);
  recent.prepend(FileName);
  Settings()->setValue(kRecentKey, recent.mid(0, kMaxRecent));
  UpdateRecentSessionsMenu();
}

void TSessionFiles::RemoveRecentSession(const QString& FileName) {
  QStringList recent = RecentSessions();
  recent.removeAll(FileName);
  Settings()->setValue(kRecentKey, recent);
  UpdateRecentSessionsMenu();
}

void TSessionFiles::UpdateRecentSessionsMenu() {
  QMenu& menu = *FRecentSessionsMenu;
  menu.clear();
  const QStringList recent = RecentSessions();
  for (int k = 0; k < recent.size(); ++k) {
    const QString file = recent[k];
    // The path is filled in last, so a % in it is not taken for a placeholder. Its & signs are
    // doubled because a menu takes a single one as a key mark: a&b in first place becomes "&1
    // a&&b".
    QAction* item = menu.addAction(QStringLiteral("&%1 %2").arg(k + 1).arg(
        QDir::toNativeSeparators(file).replace(QLatin1Char('&'), QStringLiteral("&&"))));
    item->setData(file);
    connect(item, &QAction::triggered, this, [this, file] {
      FWindow.RunCommand([this, file] {
        const QString error = OpenSessionFile(file);
        if (error.isEmpty()) return;
        // A file that no longer opens leaves the list.
        RemoveRecentSession(file);
        throw std::runtime_error(error.toStdString());
      });
    });
  }
  menu.setEnabled(!recent.isEmpty());
}

void TSessionFiles::CreateActions(QMenu* Image) {
  const QString image = QStringLiteral("Image");
  aOpenSession = FWindow.MakeAction("aOpenSession", image, QStringLiteral("&Open session..."));
  aOpenSession->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  aSaveSession = FWindow.MakeAction("aSaveSession", image, QStringLiteral("Save sessio&n..."));
  for (const auto& [action, handler] :
       {std::pair{aOpenSession, &TSessionFiles::aOpenSessionExecute},
        std::pair{aSaveSession, &TSessionFiles::aSaveSessionExecute}})
    connect(action, &QAction::triggered, this, [this, handler = handler] {
      // handler is copied into both lambdas, since the loop variable is gone when the action
      // fires.
      FWindow.RunCommand([this, handler] { (this->*handler)(); });
    });
  Image->addSeparator();
  Image->addActions({aOpenSession, aSaveSession});
  FRecentSessionsMenu = Image->addMenu(QStringLiteral("&Recent sessions"));
  FRecentSessionsMenu->setObjectName(QStringLiteral("RecentSessions"));
  UpdateRecentSessionsMenu();
}
