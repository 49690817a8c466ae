// The main window's help commands: the list of keyboard shortcuts and the About box.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "AboutInfo.h"
#include "FileVersion.h"
#include "mainWin.h"

namespace {

// The four version numbers of the running program file.
QString ProgramVersionText() {
  // The path goes through QFile::encodeName because FileVersionString takes an 8-bit string;
  // encodeName gives the form Qt itself uses for file names on the platform.
  return QString::fromStdString(
      FileVersionString(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
}

// A caption or menu title as the user reads it: without the access-key markers.
QString Readable(QString Text) { return Text.remove(QLatin1Char('&')); }

}  // namespace

// Builds the rows from the live menus, so captions that change at run time appear as they are now:
// after an angle change the undo row can read "Undo Set angle". Menu commands come first, in menu
// order, with or without a shortcut; the window's own actions follow if they have a shortcut and
// no row yet.
QList<TfrmMain::TShortcutRow> TfrmMain::ShortcutRows() const {
  QList<TShortcutRow> rows;
  // Remembers which actions have a row, so that the second loop does not list a menu command again
  // under an empty menu name.
  QList<const QAction*> listed;
  auto add = [&](const QString& menu, const QAction* action) {
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts())
      keys << key.toString(QKeySequence::NativeText);
    rows.append({menu, Readable(action->text()), keys.join(QStringLiteral(", "))});
    listed.append(action);
  };
  for (const QAction* menuAction : menuBar()->actions()) {
    const QMenu* menu = menuAction->menu();
    // An entry of the bar that opens no menu has no commands to list.
    if (!menu) continue;
    // Only one level is read: separators and entries that open a submenu get no row.
    for (const QAction* action : menu->actions())
      if (!action->isSeparator() && !action->menu()) add(Readable(menu->title()), action);
  }
  // Commands reached by their shortcut alone.
  for (const QAction* action : actions())
    if (!listed.contains(action) && !action->shortcuts().isEmpty()) add(QString(), action);
  return rows;
}

void TfrmMain::aShortcutsExecute() {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("KeyboardShortcuts"));
  dialog.setWindowTitle(QStringLiteral("Keyboard shortcuts"));
  const QList<TShortcutRow> rows = ShortcutRows();
  // The row count is fixed here, before the items are set. The table belongs to the dialog on the
  // stack and goes with it; setItem in turn hands each item to the table.
  auto* table = new QTableWidget(int(rows.size()), 3, &dialog);
  table->setHorizontalHeaderLabels(
      {QStringLiteral("Menu"), QStringLiteral("Command"), QStringLiteral("Shortcut")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  for (int i = 0; i < rows.size(); ++i) {
    table->setItem(i, 0, new QTableWidgetItem(rows[i].Menu));
    table->setItem(i, 1, new QTableWidgetItem(rows[i].Command));
    table->setItem(i, 2, new QTableWidgetItem(rows[i].Shortcuts));
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // The Close button has the reject role, so the button box emits rejected, not accepted.
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(table);
  layout->addWidget(buttons);
  // Measured after the columns were fitted to their contents. The height stops at 600: rows
  // totalling 300 give 420, while rows totalling 700 would give 820 and are cut to 600, leaving
  // the table to scroll.
  dialog.resize(table->horizontalHeader()->length() + 60,
                std::min(600, table->verticalHeader()->length() + 120));
  dialog.exec();
}

void TfrmMain::aAboutExecute() {
  const QString website = QString::fromUtf8(QUADRELLE_WEBSITE_TEXT);
  QMessageBox box(this);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setWindowTitle(QStringLiteral("About Quadrelle"));
  // The text is shown as rich text, so the name is escaped; a "<" or "&" in it would otherwise be
  // read as markup.
  box.setText(QStringLiteral("<big><b>%1</b></big>")
                  .arg(QGuiApplication::applicationDisplayName().toHtmlEscaped()));
  box.setTextFormat(Qt::RichText);
  // One arg call with all four values fills the places in a single pass, so a "%1" inside a value
  // is not replaced by a later one. The label searched for below is made by this call, so it has
  // to come first.
  box.setInformativeText(QStringLiteral("File Version: %1<br><br>%2<br><br><a href=\"%3\">%4</a>")
                             .arg(ProgramVersionText().toHtmlEscaped(),
                                  QString::fromUtf8(QUADRELLE_COPYRIGHT_TEXT).toHtmlEscaped(),
                                  website.toHtmlEscaped(), website.toHtmlEscaped()));
  const QIcon icon = windowIcon();
  if (!icon.isNull()) box.setIconPixmap(icon.pixmap(48, 48));
  box.setStandardButtons(QMessageBox::Close);
  box.setDefaultButton(QMessageBox::Close);
  // The link opens with the desktop's default handler; the box stays open.
  if (auto* content = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    content->setTextFormat(Qt::RichText);
    content->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With this on, QLabel would open the link itself and not emit linkActivated, and the handler
    // below would not run.
    content->setOpenExternalLinks(false);
    connect(content, &QLabel::linkActivated, &box,
            [](const QString& Link) { QDesktopServices::openUrl(QUrl(Link)); });
  }
  box.exec();
}
