#include "PlotPainter.h"

TPlotPainter::TPlotPainter() { FPointBuffer.resize(1); }

TPlotPainter::~TPlotPainter() { Release(); }

void TPlotPainter::Begin(QImage& Image, const TPlotMap& Map, TPlotItems& Items) {
  if (FImage != &Image) {
    FCanvas.SetTarget(&Image);
    FImage = &Image;
  }
  FMap = &Map;
  FItems = &Items;
}

void TPlotPainter::Paint(QImage& Image, const TPlotMap& Map, TPlotItems& Items) {
  Begin(Image, Map, Items);
  FCanvas.SetBrushColor(Items.BgColor);
  FCanvas.FillRect(0, 0, Map.Width(), Map.Height());
  const std::size_t count = Items.DrawJobs.size();
  for (std::size_t i = 0; i < count && i < Items.DrawJobs.size(); ++i) {
    const TDrawJob2D job = Items.DrawJobs[i];
    Dispatch(job);
  }
  FCanvas.Flush();
  FMap = nullptr;
}

void TPlotPainter::PaintJob(QImage& Image, const TPlotMap& Map, TPlotItems& Items,
                            const TDrawJob2D& Job) {
  Begin(Image, Map, Items);
  Dispatch(Job);
  FMap = nullptr;
}

void TPlotPainter::Flush() { FCanvas.Flush(); }

void TPlotPainter::Release() {
  FCanvas.SetTarget(&FNoImage);
  FImage = &FNoImage;
}
