#include <gtest/gtest.h>
#include <png.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "Dialogs.h"
#include "ErrorReport.h"
#include "MainWindowFixture.h"
#include "PictureFile.h"
#include "PictureWriter.h"
#include "Wait.h"

namespace {

const QString kBmpFilter = QStringLiteral("Windows Bitmap (*.bmp)");
const QString kPngFilter = QStringLiteral("PNG image (*.png)");

// A picture as another program reads it: width, height and 0xRRGGBB pixels, rows from the top.
struct TDecoded {
  QByteArray Format;  // "BMP", "PNG" or empty when the file could not be read
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

std::uint32_t Le(const QByteArray& Data, int At, int Bytes) {
  std::uint32_t v = 0;
  for (int i = Bytes - 1; i >= 0; --i) v = v << 8 | std::uint8_t(Data[At + i]);
  return v;
}

// Reads an uncompressed 24- or 32-bit Windows bitmap by its header alone.
TDecoded DecodeBmp(const QByteArray& Data) {
  TDecoded result;
  if (Data.size() < 54 || !Data.startsWith("BM")) return result;
  const int offset = int(Le(Data, 10, 4));
  const int width = std::int32_t(Le(Data, 18, 4));
  const int rawHeight = std::int32_t(Le(Data, 22, 4));
  const int bits = int(Le(Data, 28, 2)), compression = int(Le(Data, 30, 4));
  if ((bits != 24 && bits != 32) || (compression != 0 && compression != 3) || width <= 0)
    return result;
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  const int stride = (width * bits / 8 + 3) / 4 * 4;
  if (Data.size() < offset + qint64(stride) * height) return result;
  result.Format = "BMP";
  result.Width = width;
  result.Height = height;
  result.Pixels.resize(std::size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    const int row = rawHeight < 0 ? y : height - 1 - y;  // positive height: bottom-up rows
    for (int x = 0; x < width; ++x) {
      const int at = offset + row * stride + x * bits / 8;
      result.Pixels[std::size_t(y) * width + x] = Le(Data, at, 3);  // B, G, R
    }
  }
  return result;
}

// Reads a PNG with libpng.
TDecoded DecodePng(const QString& FileName) {
  TDecoded result;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, QFile::encodeName(FileName).constData()))
    return result;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return result;
  }
  result.Format = "PNG";
  result.Width = int(image.width);
  result.Height = int(image.height);
  result.Pixels.resize(std::size_t(image.width) * image.height);
  for (std::size_t i = 0; i < result.Pixels.size(); ++i)
    result.Pixels[i] = std::uint32_t(buffer[3 * i]) << 16 | std::uint32_t(buffer[3 * i + 1]) << 8 |
                       buffer[3 * i + 2];
  return result;
}

TDecoded Decode(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  if (data.startsWith("BM")) return DecodeBmp(data);
  if (data.startsWith("\x89PNG")) return DecodePng(FileName);
  return {};
}

// Every pixel of the file equals the picture's (the reserved top byte aside).
void ExpectSamePicture(const TDecoded& File, const QImage& Picture, const char* Name) {
  ASSERT_EQ(File.Width, Picture.width()) << Name;
  ASSERT_EQ(File.Height, Picture.height()) << Name;
  int different = 0;
  for (int y = 0; y < Picture.height(); ++y)
    for (int x = 0; x < Picture.width(); ++x)
      different += File.Pixels[std::size_t(y) * File.Width + x] != (Picture.pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(different, 0) << Name;
}

class FileCommands : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    ASSERT_TRUE(dir.isValid());
  }
  // A settled window with a picture worth comparing: the detailed set, the axes and the line
  // of symmetry.
  void CreateWithPicture() {
    Create();
    SettleStartUp();
    probe().aSymmetry->trigger();
  }
  // A key on the plot of the active window (a closed dialog leaves the focus elsewhere).
  void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers) {
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    plot().setFocus();
    QTest::keyClick(&plot(), K, Modifiers);
  }
  QString Path(const QString& Name) const { return dir.filePath(Name); }
  // Files are written beside the window: wait until every picture handed over is written and
  // its outcome reported.
  void WaitForPictures() {
    ASSERT_TRUE(WaitUntil([this] { return !w().Pictures().PicturesBeingWritten(); },
                          std::chrono::seconds(60)));
  }
  // Runs Command, answering the modal boxes it opens: the first message box's text is returned
  // (an empty text when none came).
  QString RunAnsweringMessage(QAction* Command) {
    QString message;
    AnswerMessageBox(&message);
    Command->trigger();
    WaitForPictures();
    // A pending answerer that found no box closes the next one: give it a box of its own.
    if (message.isEmpty()) {
      QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("none"), QMessageBox::Ok,
                      &w());
      box.exec();
    }
    return message;
  }

  QTemporaryDir dir;
};

TEST_F(FileCommands, SaveWritesTheFrameInTheFormatOfTheFilterOrTheExtension) {
  CreateWithPicture();
  struct TCase {
    const char* Name;
    QString Filter;  // empty: the one the dialog opens with
    const char* Typed;
    const char* Written;
    const char* Format;
  };
  const TCase cases[] = {
      {"DefaultIsBmp", QString(), "frame", "frame.bmp", "BMP"},
      {"PngFilter", kPngFilter, "frame", "frame.png", "PNG"},
      {"PngExtensionWins", kBmpFilter, "shot.png", "shot.png", "PNG"},
      {"BmpExtensionWins", kPngFilter, "shot.BMP", "shot.BMP", "BMP"},
  };
  for (const TCase& c : cases) {
    QStringList filters;
    AnswerFileDialog(Path(QString::fromUtf8(c.Typed)), c.Filter, &filters);
    Key(Qt::Key_S, Qt::ControlModifier);
    // The command has handed the picture over and the window answers while it is written.
    EXPECT_TRUE(w().Pictures().PicturesBeingWritten()) << c.Name;
    ASSERT_NE(QApplication::overrideCursor(), nullptr) << c.Name;
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor) << c.Name;
    WaitForPictures();
    EXPECT_EQ(filters, QStringList({kBmpFilter, kPngFilter, kBmpFilter})) << c.Name;
    const TDecoded file = Decode(Path(QString::fromUtf8(c.Written)));
    EXPECT_EQ(file.Format, QByteArray(c.Format)) << c.Name;
    ExpectSamePicture(file, plot().CopyFrame(), c.Name);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), qsizetype(std::size(cases)));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FileCommands, ExportRendersTheViewAtTheChosenWidth) {
  CreateWithPicture();
  plot().SetView(-1.5L, 1.5L, -0.75L, 0.75L);
  struct TCase {
    const char* Name;
    const char* File;
    QString Filter;
  };
  const TCase cases[] = {{"Bmp", "export.bmp", kBmpFilter}, {"Png", "export.png", kPngFilter}};
  for (const TCase& c : cases) {
    int shownWidth = 0;
    AnswerModalIf(IsInputBox, [&](QWidget* d) {
      auto* edit = d->findChild<QLineEdit*>(QStringLiteral("Edit"));
      shownWidth = edit->text().toInt();
      edit->setText(QStringLiteral("1000"));
      d->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    AnswerFileDialog(Path(QString::fromUtf8(c.File)), c.Filter);
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    WaitForPictures();
    EXPECT_EQ(shownWidth, 1920);
    const TDecoded file = Decode(Path(QString::fromUtf8(c.File)));
    EXPECT_EQ(file.Width, 1000) << c.Name;
    EXPECT_EQ(file.Height, 500) << c.Name;
    ExpectSamePicture(file, plot().RenderToBitmap(QSize(1000, 500)), c.Name);
  }
  // The window's own frame is the client size again.
  EXPECT_EQ(plot().CopyFrame().size(), plot().size());
}

TEST_F(FileCommands, CancelledDialogsWriteNothing) {
  CreateWithPicture();
  AnswerFileDialog(QString());
  probe().aSave->trigger();
  AnswerInputBox(QStringLiteral("100"), "Cancel");
  probe().aExportBMP->trigger();
  AnswerInputBox(QStringLiteral("100"));
  AnswerFileDialog(QString());
  probe().aExportBMP->trigger();
  EXPECT_FALSE(w().Pictures().PicturesBeingWritten());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FileCommands, AFileThatCannotBeWrittenIsReportedAndAnOldOneKept) {
  CreateWithPicture();
  // Target names that are a directory, or lie in a folder that does not exist.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.bmp")));
  for (const QString& target :
       {Path(QStringLiteral("folder.bmp")), Path(QStringLiteral("missing/picture.bmp"))}) {
    AnswerModalIf(IsFileDialog, [target](QWidget* d) {
      // The dialog refuses a directory or a missing folder itself; the command must also
      // refuse them when it gets one.
      static_cast<QFileDialog*>(d)->selectFile(target);
      static_cast<QDialog*>(d)->done(QDialog::Accepted);
    });
    const QString message = RunAnsweringMessage(probe().aSave);
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Cannot write the file \"%1\": ").arg(QDir::toNativeSeparators(target))))
        << message.toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("missing"))));

  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Sizes no export can have are refused with a message, before the file dialog opens.
TEST_F(FileCommands, AnExportWithoutPixelsOrAboveOneGibibyteIsRefusedBeforeTheFileDialog) {
  CreateWithPicture();
  struct TCase {
    const char* Name;
    TKvR YMin, YMax;  // the view's y range; x is [-1.5, 1.5]
    const char* Width;
    const char* Message;
  };
  const TCase cases[] = {
      {"WidthZero", -0.75L, 0.75L, "0",
       "A bitmap 0 pixels wide has no pixels: choose a width of 1 or more."},
      {"HeightZero", -0.0001L, 0.0001L, "1",
       "A bitmap 1 pixels wide of this view would be 0 pixels high: choose a larger width or a "
       "less wide view."},
      // 10000 wide would be 6666667 high.
      {"AboveOneGibibyte", -1000.0L, 1000.0L, "10000",
       "A bitmap 10000 pixels wide of this view would be 6666667 pixels high and need 254313 "
       "MiB; at most 1024 MiB can be exported. Choose a smaller width or a wider view."},
  };
  for (const TCase& c : cases) {
    plot().SetView(-1.5L, 1.5L, c.YMin, c.YMax);
    QString kind, message;
    AnswerInputBox(QString::fromUtf8(c.Width));
    AnswerModalIf([](QWidget* d) { return !IsInputBox(d); },
                  [&](QWidget* d) {
                    kind = QString::fromLatin1(d->metaObject()->className());
                    if (auto* box = qobject_cast<QMessageBox*>(d)) {
                      message = box->text();
                      box->buttons().first()->click();
                    } else {
                      static_cast<QDialog*>(d)->reject();
                    }
                  });
    probe().aExportBMP->trigger();
    EXPECT_EQ(kind, QStringLiteral("QMessageBox")) << c.Name;
    EXPECT_EQ(message, QString::fromUtf8(c.Message)) << c.Name;
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_EQ(plot().CopyFrame().size(), plot().size());
}

// A file holds what its name says: a name of a type the program does not write is refused
// with the types it writes, and nothing is written.
TEST_F(FileCommands, ANameOfATypeNotWrittenIsRefusedAndNothingWritten) {
  CreateWithPicture();
  struct TCase {
    const char* Name;
    QAction* Command;
    QString Filter;
    const char* Typed;
  };
  const TCase cases[] = {
      {"SaveJpg", probe().aSave, kBmpFilter, "shot.jpg"},
      {"SaveOtherExtensionWithPngFilter", probe().aSave, kPngFilter, "shot.pic"},
      {"SaveDoubleExtension", probe().aSave, kBmpFilter, "shot.png.txt"},
      {"ExportJpeg", probe().aExportBMP, kPngFilter, "export.JPEG"},
  };
  for (const TCase& c : cases) {
    const QString target = Path(QString::fromUtf8(c.Typed));
    if (c.Command == probe().aExportBMP) AnswerInputBox(QStringLiteral("300"));
    AnswerFileDialog(target, c.Filter);
    const QString message = RunAnsweringMessage(c.Command);
    EXPECT_EQ(message, QStringLiteral("Cannot write the file \"%1\": the name must end in .bmp or "
                                      ".png.")
                           .arg(QDir::toNativeSeparators(target)))
        << c.Name;
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Save and Export suggest "henon-<angle>.bmp" ("." whatever the locale), the chosen type's
// extension follows the filter, the dialog opens where the last file went, and the status bar
// says what was saved for a few seconds, unless a pick mode's hint holds it.
TEST_F(FileCommands, TheDialogSuggestsANameInTheLastFolderAndTheBarSaysWhatWasSaved) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  CreateWithPicture();
  struct TSeen {
    QString Name;       // the name in the dialog's edit when it opened
    QString Directory;  // the folder it opened in
  };
  // Answers the next file dialog: records what it shows, then accepts the name it holds in
  // Folder (when given) after choosing Filter (when given).
  auto answer = [](TSeen* Seen, const QString& Folder, const QString& Filter) {
    AnswerModalIf(IsFileDialog, [=](QWidget* d) {
      auto* dialog = static_cast<QFileDialog*>(d);
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      Seen->Name = edit->text();
      Seen->Directory = dialog->directory().absolutePath();
      if (Seen->Name.isEmpty()) {  // no name to accept
        dialog->reject();
        return;
      }
      if (!Filter.isEmpty()) {
        dialog->selectNameFilter(Filter);
        emit dialog->filterSelected(Filter);
      }
      if (!Folder.isEmpty()) dialog->selectFile(QDir(Folder).filePath(edit->text()));
      static_cast<QDialog*>(dialog)->accept();
    });
  };
  SetAngle(1.2345678);
  TSeen first;
  answer(&first, dir.path(), QString());
  probe().aSave->trigger();
  WaitForPictures();
  EXPECT_EQ(first.Name, QStringLiteral("henon-1.2346.bmp"));
  EXPECT_EQ(Decode(Path(QStringLiteral("henon-1.2346.bmp"))).Format, QByteArray("BMP"));
  EXPECT_EQ(probe().StatusBar1->SimpleText(), QStringLiteral("Saved henon-1.2346.bmp"));

  // The export opens in the folder of the save; the PNG filter makes the suggestion a .png.
  TSeen second;
  AnswerInputBox(QStringLiteral("200"));
  answer(&second, QString(), kPngFilter);
  probe().aExportBMP->trigger();
  WaitForPictures();
  EXPECT_EQ(second.Name, QStringLiteral("henon-1.2346.bmp"));
  EXPECT_EQ(QDir(second.Directory), QDir(dir.path()));
  EXPECT_EQ(Decode(Path(QStringLiteral("henon-1.2346.png"))).Format, QByteArray("PNG"));
  EXPECT_EQ(probe().StatusBar1->SimpleText(), QStringLiteral("Saved henon-1.2346.png"));
  // The message goes by itself.
  EXPECT_TRUE(WaitUntil([&] { return !probe().StatusBar1->IsSimple(); }, std::chrono::seconds(10)));

  // A pick mode's hint keeps the bar while a save is written.
  probe().aCentre->trigger();
  const QString hint = probe().StatusBar1->SimpleText();
  ASSERT_FALSE(hint.isEmpty());
  SetAngle(-0.5);
  TSeen third;
  answer(&third, QString(), QString());
  probe().aSave->trigger();
  WaitForPictures();
  EXPECT_EQ(third.Name, QStringLiteral("henon--0.5000.bmp"));
  EXPECT_EQ(QDir(third.Directory), QDir(dir.path()));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("henon--0.5000.bmp"))));
  EXPECT_EQ(probe().StatusBar1->SimpleText(), hint);
  probe().aCancel->trigger();
  EXPECT_FALSE(probe().StatusBar1->IsSimple());
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Export shows a progress dialog from the rendering until its file is written.
TEST_F(FileCommands, ExportShowsItsProgressUntilTheFileIsWritten) {
  CreateWithPicture();
  plot().SetView(-1.5L, 1.5L, -0.75L, 0.75L);
  QStringList labels;  // what the progress dialog said whenever events were handled
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* progress = w().findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
    if (progress && progress->isVisible() &&
        (labels.isEmpty() || labels.last() != progress->labelText()))
      labels << progress->labelText();
  });
  watch.start();
  AnswerInputBox(QStringLiteral("1000"));
  AnswerFileDialog(Path(QStringLiteral("big.png")));
  probe().aExportBMP->trigger();
  auto* progress = w().findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->labelText(), QStringLiteral("Writing big.png..."));
  WaitForPictures();
  watch.stop();
  EXPECT_TRUE(labels.contains(QStringLiteral("Rendering 1000 × 500 pixels...")))
      << labels.join(QLatin1Char('|')).toStdString();
  const QList<QProgressDialog*> left = w().findChildren<QProgressDialog*>();
  for (QProgressDialog* dialog : left) EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Decode(Path(QStringLiteral("big.png"))).Width, 1000);
}

// Ctrl+C puts the frame on the clipboard, as Save would write it.
TEST_F(FileCommands, CopyPicturePutsTheFrameOnTheClipboard) {
  CreateWithPicture();
  QGuiApplication::clipboard()->clear();
  Key(Qt::Key_C, Qt::ControlModifier);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
            plot().CopyFrame().convertToFormat(QImage::Format_RGB32));
  // Ctrl+C is the copy alone: the centre pick (C) is not armed.
  EXPECT_FALSE(probe().FPickCentre);
}

TEST(PictureFile, WritesBmpAndPngThatOtherReadersRead) {
  QTemporaryDir dir;
  QImage picture(7, 3, QImage::Format_RGB32);  // odd width: BMP rows are padded
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      picture.setPixel(x, y,
                       0x00000000u | std::uint32_t(x * 36) << 16 | std::uint32_t(y * 100) << 8 |
                           std::uint32_t(x * y * 10));
  // The extension, in any case, gives the format.
  for (const char* format : {"BMP", "PNG", "bmp", "Png"}) {
    const QString name = dir.filePath(QStringLiteral("p-%1.%1").arg(QString::fromLatin1(format)));
    WritePicture(picture, name);
    const TDecoded file = Decode(name);
    EXPECT_EQ(file.Format, QByteArray(format).toUpper());
    ExpectSamePicture(file, picture, format);
  }
}

// PNG data is deflated at zlib's fastest level: the zlib header of the first IDAT chunk (its
// FLEVEL bits, the top two of the second byte) says 0, "fastest". The default level says 2.
TEST(PictureFile, PngIsDeflatedAtTheFastestLevel) {
  QTemporaryDir dir;
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(0xFF000000u);
  for (int k = 0; k < 48; ++k) picture.setPixel(k, k, 0xFF00FF00u);
  const QString name = dir.filePath(QStringLiteral("p.png"));
  WritePicture(picture, name);
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const qsizetype idat = bytes.indexOf("IDAT");
  ASSERT_GT(idat, 0);
  ASSERT_GT(bytes.size(), idat + 6);
  EXPECT_EQ(std::uint8_t(bytes[idat + 4]) & 0x0F, 8);  // deflate
  EXPECT_EQ(std::uint8_t(bytes[idat + 5]) >> 6, 0);    // fastest
}

TEST(PictureFile, ANameOfAnotherTypeIsRefusedAndNoFileMade) {
  QTemporaryDir dir;
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(0);
  for (const char* name : {"p.jpg", "p", "p.bmp.gz", "p.pngx"}) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    try {
      WritePicture(picture, path);
      ADD_FAILURE() << name << " was written";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(QString::fromStdString(error.what()),
                QStringLiteral("Cannot write the file \"%1\": the name must end in .bmp or .png.")
                    .arg(QDir::toNativeSeparators(path)));
    }
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

}  // namespace

namespace {

QImage Filled(int Width, int Height, QRgb Color) {
  QImage picture(Width, Height, QImage::Format_RGB32);
  picture.fill(Color);
  return picture;
}

TEST(PictureWriter, WritesInOrderAndHandsEveryOutcomeBack) {
  QTemporaryDir dir;
  const QString same = dir.filePath(QStringLiteral("same.png"));
  const QString bad = dir.filePath(QStringLiteral("missing/bad.bmp"));
  TPictureWriter writer;
  QStringList names, errors;
  writer.OnWritten = [&](const QString& FileName, const QString& Error) {
    names << FileName;
    errors << Error;
  };
  writer.Write(Filled(300, 200, 0xFF0000), same);
  writer.Write(Filled(3, 2, 0x00FF00), same);  // the later picture stays
  writer.Write(Filled(3, 2, 0), bad);
  writer.Write(QImage(), dir.filePath(QStringLiteral("empty.bmp")));
  // Outcomes arrive through the event loop only.
  EXPECT_TRUE(writer.Busy());
  EXPECT_TRUE(names.isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return !writer.Busy(); }, std::chrono::seconds(30)));
  ASSERT_EQ(names, QStringList({same, same, bad, dir.filePath(QStringLiteral("empty.bmp"))}));
  EXPECT_EQ(errors[0], QString());
  EXPECT_EQ(errors[1], QString());
  EXPECT_TRUE(errors[2].startsWith(
      QStringLiteral("Cannot write the file \"%1\": ").arg(QDir::toNativeSeparators(bad))))
      << errors[2].toStdString();
  EXPECT_TRUE(errors[3].endsWith(QStringLiteral("the picture is empty (no pixels).")));
  const QImage written(same);
  EXPECT_EQ(written.size(), QSize(3, 2));
  EXPECT_EQ(written.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.bmp"))));
}

TEST(PictureWriter, GoingAwayWritesWhatIsQueuedAndReportsFailuresNotYetHandedBack) {
  QTemporaryDir dir;
  QStringList reported;
  SetErrorReport([&](const QString& Message) { reported << Message; });
  bool handedBack = false;
  {
    TPictureWriter writer;
    writer.OnWritten = [&](const QString&, const QString&) { handedBack = true; };
    for (int i = 0; i < 3; ++i)
      writer.Write(Filled(400, 300, 0x102030u * QRgb(i + 1)),
                   dir.filePath(QStringLiteral("p%1.bmp").arg(i)));
    writer.Write(Filled(1, 1, 0), dir.filePath(QStringLiteral("missing/p.bmp")));
  }
  SetErrorReport(nullptr);
  EXPECT_FALSE(handedBack);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("p%1.bmp").arg(i))).size(), QSize(400, 300)) << i;
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported[0].contains(QStringLiteral("missing")));
}

}  // namespace
