/*
 * Opens the About box and the keyboard shortcut list from a real main window and checks what they
 * show. Because both dialogs are modal, a test first registers an answerer with AnswerModalIf and
 * only then triggers the command. The answerer copies what it needs into locals and closes the
 * dialog, and the checks run once trigger() has returned. The URL handler and the application icon
 * are process-wide, so the tests that set them also reset them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

#include "ApplicationIcon.h"
#include "Dialogs.h"
#include "FileVersion.h"
#include "MainWindowFixture.h"

namespace {

// Stands for the desktop's default handler of web addresses.
class TUrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Repeats are kept, so comparing with a one-element list also shows that the link opened exactly
  // once.
  QList<QUrl> Opened;

 public slots:
  // QDesktopServices calls this by its name through the meta-object, so it must stay a slot taking
  // a single QUrl.
  void Open(const QUrl& Url) { Opened << Url; }
};

TEST_F(MainWindow, AboutShowsTheProgramsVersionTheMakerAndAWorkingLink) {
  Create();
  SettleStartUp();
  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
  QString title, instruction, content;
  // The buttons belong to the box, so only their count is used once it has closed.
  QList<QAbstractButton*> buttons;
  bool closeButton = false;
  AnswerModalIf(IsMessageBox, [&](QWidget* d) {
    auto* box = static_cast<QMessageBox*>(d);
    title = box->windowTitle();
    instruction = box->text();
    content = box->informativeText();
    buttons = box->buttons();
    closeButton = box->button(QMessageBox::Close) != nullptr;
    // The link opens without closing the box.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    // The label is looked up by the object name Qt itself gives the informative text.
    ASSERT_NE(label, nullptr);
    emit label->linkActivated(QStringLiteral("https://quadrelle.org"));
    EXPECT_TRUE(box->isVisible());
    box->button(QMessageBox::Close)->click();
  });
  // Reached by position, which pins About as the second entry of the last menu.
  QAction* about = w().menuBar()->actions().last()->menu()->actions()[1];
  ASSERT_EQ(about, probe().aAbout);
  about->trigger();
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

  // Read from the running test executable, which must therefore carry the version expected here.
  const QString version = QString::fromStdString(
      FileVersionString(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
  EXPECT_EQ(version, QStringLiteral("1.0.0.0"));
  EXPECT_EQ(title, QStringLiteral("About Quadrelle"));
  EXPECT_TRUE(instruction.contains(QStringLiteral(">Quadrelle<"))) << instruction.toStdString();
  EXPECT_EQ(content, QStringLiteral("File Version: 1.0.0.0<br><br>Copyright \u00A9 2026 The "
                                    "Quadrelle developers<br><br><a "
                                    "href=\"https://quadrelle.org\">https://quadrelle.org</a>"));
  EXPECT_EQ(buttons.size(), 1);
  EXPECT_TRUE(closeButton);
  EXPECT_EQ(catcher.Opened, QList<QUrl>{QUrl(QStringLiteral("https://quadrelle.org"))});
}

// The program sets the application's icon at start-up; the About box shows it.
TEST_F(MainWindow, AboutShowsTheApplicationsIcon) {
  // Must be set before the box opens; the null icon set afterwards undoes it for later tests.
  QApplication::setWindowIcon(ApplicationIcon());
  Create();
  SettleStartUp();
  QImage shown;
  AnswerModalIf(IsMessageBox, [&](QWidget* d) {
    auto* box = static_cast<QMessageBox*>(d);
    shown = box->iconPixmap().toImage();
    box->button(QMessageBox::Close)->click();
  });
  probe().aAbout->trigger();
  QApplication::setWindowIcon(QIcon());

  const QImage expected = ApplicationIcon().pixmap(48, 48).toImage();
  ASSERT_FALSE(shown.isNull());
  // QImage equality compares size and format too, hence the common format on both sides.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
            expected.convertToFormat(QImage::Format_ARGB32));
}

// The list is made from the window's own commands: every command with a shortcut is in it, with
// its menu, its caption as the menu shows it and its keys; Escape, on no menu, comes last.
TEST_F(MainWindow, KeyboardShortcutsListEveryCommandWithItsKeys) {
  Create();
  SettleStartUp();
  const QList<TfrmMain::TShortcutRow> rows = w().ShortcutRows();
  auto find = [&](const QString& command) {
    for (const auto& row : rows)
      if (row.Command == command) return row;
    // An unlisted command yields an empty row, whose empty Shortcuts cannot match the non-empty
    // keys expected below.
    return TfrmMain::TShortcutRow{};
  };
  for (const QAction* action : w().findChildren<QAction*>()) {
    // Actions that merely open a submenu are not commands.
    if (action->shortcuts().isEmpty() || action->menu()) continue;
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts())
      keys << key.toString(QKeySequence::NativeText);
    EXPECT_EQ(find(VisibleCaption(action->text())).Shortcuts, keys.join(QStringLiteral(", ")))
        << VisibleCaption(action->text()).toStdString();
  }
  EXPECT_EQ(find(QStringLiteral("Save...")).Menu, QStringLiteral("Image"));
  EXPECT_EQ(find(QStringLiteral("Save...")).Shortcuts, QStringLiteral("Ctrl+S"));
  // Two keys on one command are joined in order: "-" and "Ctrl+-" give "-, Ctrl+-".
  EXPECT_EQ(find(QStringLiteral("Zoom out")).Shortcuts, QStringLiteral("-, Ctrl+-"));
  EXPECT_EQ(find(QStringLiteral("About")).Menu, QStringLiteral("Help"));
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.last().Command, QStringLiteral("Cancel"));
  EXPECT_EQ(rows.last().Menu, QString());
  EXPECT_EQ(rows.last().Shortcuts, QStringLiteral("Esc"));

  // The dialog shows the rows.
  int shown = -1;
  // If no such dialog opens, shown stays -1, which no row count equals.
  AnswerModalIf([](QWidget* d) { return d->objectName() == QStringLiteral("KeyboardShortcuts"); },
                [&](QWidget* d) {
                  shown = d->findChild<QTableWidget*>()->rowCount();
                  static_cast<QDialog*>(d)->reject();
                });
  probe().aShortcuts->trigger();
  EXPECT_EQ(shown, rows.size());
}

}  // namespace

#include "test_mainWinHelp.moc"
