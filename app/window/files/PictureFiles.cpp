#include "PictureFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "HenonMap.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "PictureFile.h"
#include "PictureWriter.h"
#include "Size.h"
#include "VisualizationControl2D.h"
#include "WindowServices.h"

namespace {

const QString kBmpFilter = QStringLiteral("Windows Bitmap (*.bmp)");
const QString kPngFilter = QStringLiteral("PNG image (*.png)");

QString SuffixOfFilter(const QString& Filter) {
  return Filter == kPngFilter ? QStringLiteral("png") : QStringLiteral("bmp");
}

// Wait cursor while a picture is rendered (the window does not answer meanwhile).
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

TPictureFiles::TPictureFiles(IWindowServices& Window) : FWindow(Window) {}

TPictureFiles::~TPictureFiles() {
  delete FPictureWriter;
  FPictureWriter = nullptr;
  if (FWriteCursor) QApplication::restoreOverrideCursor();
}

void TPictureFiles::CreateActions(QMenu* Image) {
  const QString image = QStringLiteral("Image");
  aSave = FWindow.MakeAction("aSave", image, QStringLiteral("&Save..."));
  aSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  aExportBMP = FWindow.MakeAction("aExportBMP", image, QStringLiteral("&Export as BMP..."));
  aExportBMP->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  aCopyPicture = FWindow.MakeAction("aCopyPicture", image, QStringLiteral("&Copy picture"));
  aCopyPicture->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  for (const auto& [action, handler] :
       {std::pair{aSave, &TPictureFiles::aSaveExecute},
        std::pair{aExportBMP, &TPictureFiles::aExportBMPExecute},
        std::pair{aCopyPicture, &TPictureFiles::aCopyPictureExecute}})
    connect(action, &QAction::triggered, this, [this, handler = handler] {
      FWindow.RunCommand([this, handler] { (this->*handler)(); });
    });
  Image->addActions({aSave, aExportBMP, aCopyPicture});
}

QString TPictureFiles::SuggestedPictureName() {
  return QStringLiteral("henon-%1.bmp").arg(QString::number(GetAngle(), 'f', 4));
}

bool TPictureFiles::ExecuteSaveDialog(QString& FileName) {
  QFileDialog dialog(&FWindow.Window(), QGuiApplication::applicationDisplayName());
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog of Qt itself: the same on every desktop, and its filter is known on return.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters({kBmpFilter, kPngFilter});
  dialog.selectNameFilter(kBmpFilter);
  dialog.setDefaultSuffix(QStringLiteral("bmp"));
  if (!FFolder.isEmpty()) dialog.setDirectory(FFolder);
  dialog.selectFile(SuggestedPictureName());
  // A name without an extension gets the one of the chosen type; a name of the other type
  // written so far (the suggested one, say) takes the chosen type's extension.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& Filter) {
    const QString suffix = SuffixOfFilter(Filter);
    dialog.setDefaultSuffix(suffix);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) return;
    const QString name = edit->text();
    if (PictureFormatOf(name).isEmpty()) return;
    const qsizetype oldSuffix = QFileInfo(name).suffix().size();
    edit->setText(name.left(name.size() - oldSuffix) + suffix);
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().first();
  FFolder = QFileInfo(FileName).absolutePath();
  // Only what the name says is written: a name of another type is refused before the picture
  // is made.
  const QString error = PictureNameError(FileName);
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
  return true;
}

void TPictureFiles::WritePictureFile(const QImage& Picture, const QString& FileName) {
  if (!FPictureWriter) {
    FPictureWriter = new TPictureWriter;
    FPictureWriter->OnWritten = [this](const QString& Written, const QString& Error) {
      PictureWritten(Written, Error);
    };
  }
  FPictureWriter->Write(Picture, FileName);
  if (!FWriteCursor) {
    // The arrow with the busy sign: the window answers while the file is written.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FWriteCursor = true;
  }
}

bool TPictureFiles::PicturesBeingWritten() const {
  return FPictureWriter && FPictureWriter->Busy();
}

void TPictureFiles::PictureWritten(const QString& FileName, const QString& Error) {
  if (!FPictureWriter->Busy()) {
    if (FWriteCursor) {
      QApplication::restoreOverrideCursor();
      FWriteCursor = false;
    }
    if (FExportProgress) {
      FExportProgress->hide();
      FExportProgress->deleteLater();
      FExportProgress = nullptr;
    }
  }
  if (!Error.isEmpty())
    FWindow.ReportError(Error);
  else
    FWindow.ShowTimedMessage(QStringLiteral("Saved %1").arg(QFileInfo(FileName).fileName()));
}

void TPictureFiles::aSaveExecute() {
  QString fileName;
  if (!ExecuteSaveDialog(fileName)) return;
  WritePictureFile(FWindow.Plot().CopyFrame(), fileName);
}

void TPictureFiles::aExportBMPExecute() {
  int width = 1920;
  if (!TMultiInputBox::InputInteger(&FWindow.Window(), QGuiApplication::applicationDisplayName(),
                                    QStringLiteral("Please enter the width of the bitmap:"), 0,
                                    10000, width))
    return;
  const TVisualizationControl2D& plot = FWindow.Plot();
  const long double exactHeight =
      std::nearbyint(static_cast<long double>(width) * plot.ViewHeight / plot.ViewWidth);
  const long double bytes = static_cast<long double>(width) * exactHeight * 4;
  // The size is checked before anything is asked of the user or allocated (a view made very
  // tall, or an empty one, gives heights no bitmap can have).
  if (!std::isfinite(exactHeight) || exactHeight < 0)
    throw std::runtime_error("The current view cannot be exported: its height is not a number.");
  if (bytes > static_cast<long double>(SceneLimits::MaxPictureBytes))
    throw std::runtime_error(
        QStringLiteral("A bitmap %1 pixels wide of this view would be %2 pixels high and need %3 "
                       "MiB; at most %4 MiB can be exported. Choose a smaller width or a wider "
                       "view.")
            .arg(width)
            .arg(static_cast<double>(exactHeight), 0, 'f', 0)
            .arg(static_cast<double>(bytes / (1024 * 1024)), 0, 'f', 0)
            .arg(SceneLimits::MaxPictureBytes >> 20)
            .toStdString());
  const int height = static_cast<int>(exactHeight);
  if (width == 0)
    throw std::runtime_error("A bitmap 0 pixels wide has no pixels: choose a width of 1 or more.");
  if (height == 0)
    throw std::runtime_error(
        QStringLiteral("A bitmap %1 pixels wide of this view would be 0 pixels high: choose a "
                       "larger width or a less wide view.")
            .arg(width)
            .toStdString());

  QString fileName;
  if (!ExecuteSaveDialog(fileName)) return;
  // Shown while the picture is rendered and until its file is written (the window answers
  // while it is written). The outcome of an earlier export may close it meanwhile: each step
  // makes it anew when it is gone.
  auto showProgress = [this](const QString& Label) {
    if (!FExportProgress) {
      FExportProgress = new QProgressDialog(&FWindow.Window());
      FExportProgress->setObjectName(QStringLiteral("ExportProgress"));
      FExportProgress->setWindowTitle(QGuiApplication::applicationDisplayName());
      FExportProgress->setCancelButton(nullptr);
      FExportProgress->setRange(0, 0);  // busy: the steps take no measure of themselves
      FExportProgress->setMinimumDuration(0);
    }
    FExportProgress->setLabelText(Label);
    FExportProgress->show();
  };
  showProgress(QStringLiteral("Rendering %1 × %2 pixels...").arg(width).arg(height));
  // Shown before the rendering holds the window up: the window system is given a moment to
  // map it.
  QElapsedTimer shown;
  shown.start();
  do {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  } while (FExportProgress && FExportProgress->windowHandle() &&
           !FExportProgress->windowHandle()->isExposed() && shown.elapsed() < 250);
  QImage picture;
  try {
    const TBusyCursor busy;
    const TKvSize size = MakeSize(width, height);
    picture = FWindow.Plot().RenderToBitmap(QSize(size.Width, size.Height));
  } catch (...) {
    if (FExportProgress && !PicturesBeingWritten()) {
      FExportProgress->hide();
      FExportProgress->deleteLater();
      FExportProgress = nullptr;
    }
    throw;
  }
  showProgress(QStringLiteral("Writing %1...").arg(QFileInfo(fileName).fileName()));
  WritePictureFile(picture, fileName);
}

void TPictureFiles::aCopyPictureExecute() {
  const QImage frame = FWindow.Plot().CopyFrame();
  if (frame.isNull()) throw std::runtime_error("There is no picture to copy.");
  QGuiApplication::clipboard()->setImage(frame);
}
