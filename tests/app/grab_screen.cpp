// Saves a picture of the whole screen of the current X display and prints how many distinct
// colours it holds, how many pixels are not black, and how sharp the picture is at a device
// pixel ratio of 2: "<colours> <non-black pixels> <mixed blocks per mille>". The last is the
// share of the 2 x 2 pixel blocks holding some colour that are not of one colour, at the
// alignment of the blocks that gives the least share: a picture drawn at half the screen's
// resolution and scaled up has almost none at its own alignment; one drawn at the screen's
// resolution has many at every alignment.
// Usage: grab_screen <file.png>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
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
  long long leastMixed = 1000;
  for (int phaseY = 0; phaseY < 2; ++phaseY)
    for (int phaseX = 0; phaseX < 2; ++phaseX) {
      long long coloured = 0, mixed = 0;
      for (int y = phaseY; y + 1 < image.height(); y += 2) {
        const QRgb* top = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
        for (int x = phaseX; x + 1 < image.width(); x += 2) {
          const QRgb a = top[x] & 0xFFFFFFu, b = top[x + 1] & 0xFFFFFFu, c = bottom[x] & 0xFFFFFFu,
                     d = bottom[x + 1] & 0xFFFFFFu;
          if ((a | b | c | d) == 0) continue;
          ++coloured;
          if (a != b || a != c || a != d) ++mixed;
        }
      }
      if (coloured > 0) leastMixed = std::min(leastMixed, mixed * 1000 / coloured);
    }
  std::printf("%zu %lld %lld\n", colours.size(), nonBlack, leastMixed);
  return 0;
}
