// The main window's help command: the About box.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

#include "AboutInfo.h"
#include "FileVersion.h"
#include "mainWin.h"

namespace {

// The four version numbers of the running program file.
QString ProgramVersionText() {
  // The path goes through encodeName first, so FileVersionString receives it in the encoding Qt
  // uses for file names on this platform.
  return QString::fromStdString(
      FileVersionString(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
}

}  // namespace

void TfrmMain::aAboutExecute() {
  const QString website = QString::fromUtf8(QUADRELLE_WEBSITE_TEXT);
  QMessageBox box(this);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setWindowTitle(QStringLiteral("About Quadrelle"));
  // The title is escaped because the box shows rich text: a "<" or "&" in it would otherwise be
  // read as markup.
  box.setText(QStringLiteral("<big><b>%1</b></big>").arg(windowTitle().toHtmlEscaped()));
  box.setTextFormat(Qt::RichText);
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
    // A QLabel that opens links itself does not emit linkActivated, so this must be off for the
    // handler below to run.
    content->setOpenExternalLinks(false);
    connect(content, &QLabel::linkActivated, &box,
            [](const QString& Link) { QDesktopServices::openUrl(QUrl(Link)); });
  }
  box.exec();
}
