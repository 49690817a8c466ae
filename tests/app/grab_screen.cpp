// Saves a picture of the whole screen of the current X display and prints how many distinct
// colours it holds and how many pixels are not black: "<colours> <non-black pixels>".
// Usage: grab_screen <file.png>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <unordered_set>

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: grab_screen <file.png>\n");
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]), "PNG")) return 1;
  std::unordered_set<QRgb> colours;
  long long nonBlack = 0;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = line[x] & 0xFFFFFFu;
      colours.insert(c);
      if (c != 0) ++nonBlack;
    }
  }
  std::printf("%zu %lld\n", colours.size(), nonBlack);
  return 0;
}
