// PNG files of opaque pictures, written by the program's own encoder: other readers (libpng,
// pngcheck, Python's PIL) open them and read the picture's pixels back.
#include <gtest/gtest.h>
#include <png.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "PictureFile.h"

namespace {

// The RGB pixels of a PNG file as libpng reads them (0x00RRGGBB), empty when it cannot.
std::vector<std::uint32_t> ReadWithLibpng(const QString& FileName, int& Width, int& Height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, QFile::encodeName(FileName).constData())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  Width = int(image.width);
  Height = int(image.height);
  std::vector<std::uint32_t> pixels(std::size_t(Width) * std::size_t(Height));
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = std::uint32_t(buffer[3 * i]) << 16 | std::uint32_t(buffer[3 * i + 1]) << 8 |
                buffer[3 * i + 2];
  return pixels;
}

// Runs Program with Arguments; its exit code and output, or −1 when it cannot be started.
int RunTool(const QString& Program, const QStringList& Arguments, QByteArray* Output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(Program, Arguments);
  if (!process.waitForFinished(60000)) return -1;
  if (Output) *Output = process.readAll();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

struct TPictureCase {
  const char* Name;
  int Width, Height;
  bool Dots;  // black with scattered dots, as a render is; else every pixel random
};

// Every pixel comes back, whatever the top byte of the picture's words (ignored); the files
// pass pngcheck and PIL reads the same pixels.
TEST(PictureFile, PngOfAnOpaquePictureIsReadBackByOtherReaders) {
  const TPictureCase cases[] = {{"one pixel", 1, 1, false},
                                {"odd width", 7, 3, false},
                                {"wide", 1001, 5, false},
                                {"a render's size", 1920, 1080, true},
                                // Bands of rows, each deflated into several chunks.
                                {"several bands", 1500, 2000, false},
                                {"a tall column", 1, 1000000, true}};
  const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
  const QString python = QStringLiteral("/usr/bin/python3");
  std::mt19937 random(3);
  QTemporaryDir dir;
  for (const TPictureCase& c : cases) {
    QImage picture(c.Width, c.Height, QImage::Format_RGB32);
    picture.fill(0xFF000000u);
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        if (!c.Dots || random() % 5 == 0) picture.setPixel(x, y, random());
    const QString name = dir.filePath(QStringLiteral("%1.png").arg(c.Width));
    WritePicture(picture, name);

    int width = 0, height = 0;
    const std::vector<std::uint32_t> read = ReadWithLibpng(name, width, height);
    ASSERT_EQ(width, c.Width) << c.Name;
    ASSERT_EQ(height, c.Height) << c.Name;
    std::size_t differing = 0;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        differing += read[std::size_t(y) * c.Width + x] != (picture.pixel(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0u) << c.Name;

    if (!pngcheck.isEmpty()) {
      QByteArray output;
      EXPECT_EQ(RunTool(pngcheck, {name}, &output), 0) << c.Name << ": " << output.constData();
    }
    // PIL's RGB bytes of the file against the picture's.
    QByteArray expected;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        const QRgb p = picture.pixel(x, y);
        expected.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
      }
    QFile rgb(dir.filePath(QStringLiteral("%1.rgb").arg(c.Width)));
    ASSERT_TRUE(rgb.open(QIODevice::WriteOnly));
    rgb.write(expected);
    rgb.close();
    const QString script = QStringLiteral(
        "import sys\n"
        "try:\n"
        "    from PIL import Image\n"
        "except ImportError:\n"
        "    sys.exit(77)\n"
        "image = Image.open(sys.argv[1])\n"
        "sys.exit(0 if image.mode == 'RGB' and image.tobytes() == open(sys.argv[2], 'rb').read()"
        " else 1)\n");
    const int pil = RunTool(python, {QStringLiteral("-c"), script, name, rgb.fileName()});
    if (pil != 77 && pil != -1) {
      EXPECT_EQ(pil, 0) << c.Name << ": PIL reads other pixels";
    }
  }
}

// A stop while the rows are deflated ends the write between two bands: the target keeps its
// bytes and no temporary file is left. The flag is raised 100 ms into a write that takes
// seconds (48 MiB of random pixels at zlib's fastest level).
TEST(PictureFile, AStopWhileAPngIsWrittenLeavesTheTargetAsItWas) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("picture.png"));
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("as it was");
  }
  QImage picture(4096, 4096, QImage::Format_RGB32);
  std::mt19937 random(5);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) line[x] = random();
  }
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  EXPECT_THROW(WritePicture(picture, target, &stop), EWriteStopped);
  stopper.join();
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("as it was"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')),
            QStringLiteral("picture.png"));
}

}  // namespace
