// Helpers shared by the plot-control tests: a shown control of a given size, point sets,
// pixel reading.
#pragma once

#include <QImage>

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "VisualizationControl2D.h"

// A control shown on the off-screen platform with a client area of W x H pixels.
inline std::unique_ptr<TVisualizationControl2D> MakeControl(int W, int H) {
  auto C = std::make_unique<TVisualizationControl2D>();
  C->resize(W, H);
  C->show();
  return C;
}

inline TKvSet MakeSet(std::initializer_list<TKvRArray> Vectors) {
  TKvSet S;
  for (const TKvRArray& V : Vectors) S.RealVectors.push_back(V);
  return S;
}

// Pixel (X, Y) of an image as 0x00RRGGBB.
inline std::uint32_t RGBAt(const QImage& Image, int X, int Y) {
  return static_cast<std::uint32_t>(Image.pixel(X, Y)) & 0xFFFFFFu;
}

// Number of pixels of the given 0x00RRGGBB colour inside the rectangle (inclusive bounds).
inline int CountColour(const QImage& Image, std::uint32_t RGB, int X1, int Y1, int X2, int Y2) {
  int N = 0;
  for (int Y = std::max(Y1, 0); Y <= std::min(Y2, Image.height() - 1); ++Y)
    for (int X = std::max(X1, 0); X <= std::min(X2, Image.width() - 1); ++X)
      if (RGBAt(Image, X, Y) == RGB) ++N;
  return N;
}

inline int CountColour(const QImage& Image, std::uint32_t RGB) {
  return CountColour(Image, RGB, 0, 0, Image.width() - 1, Image.height() - 1);
}

// A job of the given kind and name, from the defaults.
inline TDrawJob2D MakeJob(TDrawItemKind Kind, const QString& Name = QString()) {
  TDrawJob2D Job = DefaultDrawJob2D();
  Job.Kind = Kind;
  Job.Name = Name;
  return Job;
}

// A control whose OnPointSetRequest hands over Set for every name.
inline void AnswerWith(TVisualizationControl2D& C, TKvSet& Set) {
  C.OnPointSetRequest = [&Set](const QString&, PKvSet& P) { P = &Set; };
}
