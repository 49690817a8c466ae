// The indicator map's values written for NumPy. FILE.npy holds the bare array: float32, shape
// (height, width), row 0 the top of the view, NaN where the indicator is undefined. FILE.npz
// holds that array as "field" with what it is of, each read by np.load by its name:
//   view       float64 (4,): xmin, xmax, ymin, ymax, the world rectangle (pixel centres at
//              x = xmin + (i + 1/2)(xmax - xmin)/width, y = ymax - (j + 1/2)(ymax - ymin)/height)
//   angle      float64, 0-d: the map's angle in radians
//   steps      int64, 0-d: the steps each pixel's orbit was iterated
//   indicator  unicode, 0-d: the indicator's name (fli, megno, digits, rotation, escape)
// Either file is written through a temporary one that replaces the target only when complete.
#pragma once

#include <QString>
#include <array>

#include "Indicators.h"
#include "KvStruct.h"

struct TFieldFacts {
  Analysis::EIndicator Indicator = Analysis::EIndicator::Fli;
  int Steps = 0;
  double Angle = 0;
  std::array<TKvR, 4> View{};  // XMIN, XMAX, YMIN, YMAX
};

// The name ends in .npy or .npz (in any case).
bool IsFieldFileName(const QString& FileName);

// Writes Field to FileName, .npy or .npz by its extension. Raises std::runtime_error
// ("Cannot write the file ...") when the file cannot be written, std::invalid_argument for a
// name of neither kind.
void WriteFieldFile(const QString& FileName, const Analysis::TField& Field,
                    const TFieldFacts& Facts);
