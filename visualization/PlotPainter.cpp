/*
 * Runs painting passes: each points the one shared canvas at an image, map and item list, then
 * dispatches jobs. A scope taken before Begin remembers the previous pass, so a pass started
 * inside a job hands the outer one its state back. After an outermost pass the canvas stays on its
 * image until Release.
 */
#include "PlotPainter.h"

#include <algorithm>

TPlotPainter::TPlotPainter() { FPointBuffer.resize(1); }

TPlotPainter::~TPlotPainter() { Release(); }

void TPlotPainter::Begin(QImage& Image, const TPlotMap& Map, TPlotItems& Items) {
  if (FImage != &Image) {
    FCanvas.SetTarget(&Image);
    FImage = &Image;
  }
  FMap = &Map;
  FItems = &Items;
  FCanvas.FontScale = Map.PixelRatio();
}

class TPlotPainter::TPassScope {
 public:
  explicit TPassScope(TPlotPainter& painter)
      : FPainter(painter), FImage(painter.FImage), FMap(painter.FMap), FItems(painter.FItems) {}
  ~TPassScope() {
    FPainter.FMap = FMap;
    FPainter.FItems = FItems;
    // A null map means no outer pass: the canvas keeps its image, and another pass on it skips
    // SetTarget.
    if (FMap) FPainter.FCanvas.FontScale = FMap->PixelRatio();
    if (FMap && FPainter.FImage != FImage) {
      FPainter.FCanvas.SetTarget(FImage);
      FPainter.FImage = FImage;
    }
  }
  TPassScope(const TPassScope&) = delete;
  TPassScope& operator=(const TPassScope&) = delete;

 private:
  TPlotPainter& FPainter;
  QImage* FImage;
  const TPlotMap* FMap;
  TPlotItems* FItems;
};

void TPlotPainter::Paint(QImage& Image, const TPlotMap& Map, TPlotItems& Items) {
  const TPassScope scope(*this);
  Begin(Image, Map, Items);
  FCanvas.SetBrushColor(Items.BgColor);
  // The background in bands of 16 MiB, so that a stop is seen within a band of a huge picture.
  const int band = std::max(1, (16 << 20) / std::max(1, 4 * Map.Width()));
  // At width 1920 a band is 16777216 / 7680 = 2184 rows; the outer max keeps the step at least 1,
  // so the loop advances.
  for (int y = 0; y < Map.Height(); y += band) {
    if (Items.Stop && Items.Stop->load(std::memory_order_relaxed)) break;
    FCanvas.FillRect(0, y, Map.Width(), std::min(Map.Height(), y + band));
  }
  const std::size_t count = Items.DrawJobs.size();
  // The second test covers a list that a job has shortened.
  for (std::size_t i = 0; i < count && i < Items.DrawJobs.size(); ++i) {
    if (Items.Stop && Items.Stop->load(std::memory_order_relaxed)) break;
    const TDrawJob2D job = Items.DrawJobs[i];
    Dispatch(job);
  }
  // Reached after a stop too, and before the scope restores the outer target.
  FCanvas.Flush();
}

void TPlotPainter::PaintJob(QImage& Image, const TPlotMap& Map, TPlotItems& Items,
                            const TDrawJob2D& Job) {
  const TPassScope scope(*this);
  Begin(Image, Map, Items);
  Dispatch(Job);
}

void TPlotPainter::Flush() { FCanvas.Flush(); }

void TPlotPainter::Release() {
  FCanvas.SetTarget(&FNoImage);
  FImage = &FNoImage;
}
