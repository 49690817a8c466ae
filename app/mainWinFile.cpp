// The main window's file commands: saving the current frame and exporting a rendering of the
// view at a chosen width.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "MultiInputBox.h"
#include "PictureWriter.h"
#include "Size.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

namespace {

const QString kBmpFilter = QStringLiteral("Windows Bitmap (*.bmp)");
const QString kPngFilter = QStringLiteral("PNG image (*.png)");
// The largest rendering an export makes: 1 GiB of 32-bit pixels.
constexpr long double kMaxExportBytes = 1024.0L * 1024 * 1024;

// Wait cursor while a picture is rendered (the window does not answer meanwhile).
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

bool TfrmMain::ExecuteSaveDialog(QString& FileName, QByteArray& Format) {
  QFileDialog dialog(this, windowTitle());
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog of Qt itself: the same on every desktop, and its filter is known on return.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters({kBmpFilter, kPngFilter});
  dialog.selectNameFilter(kBmpFilter);
  dialog.setDefaultSuffix(QStringLiteral("bmp"));
  // A name without an extension gets the one of the chosen type.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& Filter) {
    dialog.setDefaultSuffix(Filter == kPngFilter ? QStringLiteral("png") : QStringLiteral("bmp"));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().first();
  const QString suffix = QFileInfo(FileName).suffix().toLower();
  if (suffix == QStringLiteral("png"))
    Format = "PNG";
  else if (suffix == QStringLiteral("bmp"))
    Format = "BMP";
  else
    Format = dialog.selectedNameFilter() == kPngFilter ? "PNG" : "BMP";
  return true;
}

void TfrmMain::WritePictureFile(const QImage& Picture, const QString& FileName,
                                const QByteArray& Format) {
  if (!FPictureWriter) {
    FPictureWriter = new TPictureWriter;
    FPictureWriter->OnWritten = [this](const QString&, const QString& Error) {
      PictureWritten(Error);
    };
  }
  FPictureWriter->Write(Picture, FileName, Format);
  if (!FWriteCursor) {
    // The arrow with the busy sign: the window answers while the file is written.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FWriteCursor = true;
  }
}

bool TfrmMain::PicturesBeingWritten() const { return FPictureWriter && FPictureWriter->Busy(); }

void TfrmMain::PictureWritten(const QString& Error) {
  if (FWriteCursor && !FPictureWriter->Busy()) {
    QApplication::restoreOverrideCursor();
    FWriteCursor = false;
  }
  if (!Error.isEmpty()) ReportError(Error);
}

void TfrmMain::aSaveExecute() {
  QString fileName;
  QByteArray format;
  if (!ExecuteSaveDialog(fileName, format)) return;
  const QImage frame = VisualizationControl2D1->CopyFrame();
  WritePictureFile(frame, fileName, format);
}

void TfrmMain::aExportBMPExecute() {
  int width = 1920;
  if (!TMultiInputBox::InputInteger(this, windowTitle(),
                                    QStringLiteral("Please enter the width of the bitmap:"), 0,
                                    10000, width))
    return;
  const TVisualizationControl2D& plot = *VisualizationControl2D1;
  const long double exactHeight =
      std::nearbyint(static_cast<long double>(width) * plot.ViewHeight / plot.ViewWidth);
  const long double bytes = static_cast<long double>(width) * exactHeight * 4;
  // The bound is checked before anything is asked of the user or allocated (a view made very
  // tall, or an empty one, gives heights no bitmap can have).
  if (!std::isfinite(exactHeight) || exactHeight < 0)
    throw std::runtime_error("The current view cannot be exported: its height is not a number.");
  if (bytes > kMaxExportBytes)
    throw std::runtime_error(
        QStringLiteral("A bitmap %1 pixels wide of this view would be %2 pixels high and need %3 "
                       "MiB; at most 1024 MiB can be exported. Choose a smaller width or a wider "
                       "view.")
            .arg(width)
            .arg(static_cast<double>(exactHeight), 0, 'f', 0)
            .arg(static_cast<double>(bytes / (1024 * 1024)), 0, 'f', 0)
            .toStdString());
  const int height = static_cast<int>(exactHeight);

  QString fileName;
  QByteArray format;
  if (!ExecuteSaveDialog(fileName, format)) return;
  QImage picture;
  {
    const TBusyCursor busy;
    const TKvSize size = MakeSize(width, height);
    picture = VisualizationControl2D1->RenderToBitmap(QSize(size.Width, size.Height));
  }
  WritePictureFile(picture, fileName, format);
}
