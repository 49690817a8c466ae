/*
 * Turns per-pixel set numbers into colours in an existing 32-bit image. The arguments are checked
 * before a pixel is written, so a rejected call leaves the frame as it was. The colours are
 * converted to pixel values once and, for shading, the largest count is found; one pass over the
 * rows then writes the numbered pixels, dimmed by a logarithmic factor if asked.
 */
#include "IndexCompose.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "FramePixel.h"

namespace {

// The shading factor of every count below Cached, the rest computed when met.
class TShade {
 public:
  explicit TShade(std::uint32_t MaxCount) : FLogMax(std::log1p(double(MaxCount))) {
    // Widened before 1 is added, so a MaxCount of 2^32 − 1 does not wrap to 0. A MaxCount of 10
    // gives 11 entries, one of 1,000,000 gives 4096.
    FCache.resize(std::min<std::size_t>(std::size_t(MaxCount) + 1, kCached));
    for (std::size_t n = 0; n < FCache.size(); ++n) FCache[n] = Factor(std::uint32_t(n));
  }

  std::uint32_t Apply(std::uint32_t Pixel, std::uint32_t Count) const {
    const double f = Count < FCache.size() ? FCache[Count] : Factor(Count);
    auto channel = [f](std::uint32_t c) {
      // c · f lies in [0, 255]: adding and taking away 1.5 · 2^52 rounds it to an integer,
      // to nearest with ties to even (the process's rounding mode), with no library call.
      constexpr double kRound = 6755399441055744.0;
      return static_cast<std::uint32_t>((static_cast<double>(c) * f + kRound) - kRound);
    };
    return 0xFF000000u | channel((Pixel >> 16) & 0xFF) << 16 | channel((Pixel >> 8) & 0xFF) << 8 |
           channel(Pixel & 0xFF);
  }

 private:
  static constexpr std::size_t kCached = 4096;
  double Factor(std::uint32_t Count) const {
    // With MaxCount 0 the logarithm is 0, and the test avoids 0 / 0. For MaxCount 3 and Count 1:
    // 0.25 + 0.75 · ln 2 / ln 4 = 0.625.
    return FLogMax > 0 ? 0.25 + 0.75 * std::log1p(double(Count)) / FLogMax : 0.25;
  }

  double FLogMax;
  std::vector<double> FCache;
};

}  // namespace

void ComposeIndexPicture(const TIndexBuffers& Buffers, const TColor* Colours,
                         std::size_t ColourCount, bool Shaded, QImage& Frame) {
  if (Shaded && !Buffers.CountsHits)
    throw std::invalid_argument("shading needs the buffers' hit counts");
  if (Frame.width() != Buffers.Width || Frame.height() != Buffers.Height)
    throw std::invalid_argument("the frame does not fit the index buffers");
  // A null image has no valid format, so an empty frame must leave before the format check.
  if (Frame.isNull()) return;
  if (Frame.format() != QImage::Format_RGB32 && Frame.format() != QImage::Format_ARGB32)
    throw std::invalid_argument("the frame is not a 32-bit image");
  std::vector<std::uint32_t> pixels(ColourCount);
  for (std::size_t k = 0; k < ColourCount; ++k) pixels[k] = FramePixelOf(Colours[k]);
  std::uint32_t maxCount = 0;
  if (Shaded)
    for (std::uint32_t n : Buffers.Hits) maxCount = std::max(maxCount, n);
  const TShade shade(maxCount);

  const std::int32_t* index = Buffers.Index.data();
  const std::uint32_t* hits = Buffers.Hits.data();
  const int width = Buffers.Width;
  for (int row = 0; row < Buffers.Height; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(Frame.scanLine(row));
    const std::size_t first = std::size_t(row) * std::size_t(width);
    for (int col = 0; col < width; ++col) {
      const std::int32_t k = index[first + col];
      if (k < 0 || std::size_t(k) >= ColourCount) continue;
      line[col] = Shaded ? shade.Apply(pixels[k], hits[first + col]) : pixels[k];
    }
  }
}
