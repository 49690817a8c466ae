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
  QList<QUrl> Opened;

 public slots:
  void Open(const QUrl& Url) { Opened << Url; }
};

TEST_F(MainWindow, AboutShowsTheProgramsVersionTheMakerAndAWorkingLink) {
  Create();
  SettleStartUp();
  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
  QString title, instruction, content;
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
    ASSERT_NE(label, nullptr);
    emit label->linkActivated(QStringLiteral("https://quadrelle.org"));
    EXPECT_TRUE(box->isVisible());
    box->button(QMessageBox::Close)->click();
  });
  QAction* about = w().menuBar()->actions()[5]->menu()->actions()[0];
  ASSERT_EQ(about, probe().aAbout);
  about->trigger();
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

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
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
            expected.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace

#include "test_mainWinHelp.moc"
