// Colour maps for values: a perceptually uniform sequential map (viridis) and a smooth cyclic
// map, each a 256-entry table, and the scale that turns an indicator's value into a colour of
// one of them, with the ticks of its legend. Plain C++ (no Qt).
//
// The value range of each indicator (EIndicator), over Steps steps:
//   fli       [0, top] linear, top = the data's largest value, at least 1 and at most 3·ln(Steps)
//             (regular orbits grow like ln n and sit in the lower third; chaotic ones saturate)
//   megno     [0, 8] linear (2 on invariant circles, 0 at elliptic periodic points)
//   digits    [0, 16] linear
//   rotation  the data's range [lo, hi] on the cyclic map, spread over its first 4/5 so that the
//             two ends keep distinct colours (the rotation numbers of one picture often differ
//             by a hundredth only; a fixed range would show them in one colour); the value
//             mod 1 over [0, 1) when the data has no range
//   escape    [1, Steps] logarithmic
// Values beyond the range take the end colours; NaN (undefined) takes UndefinedRgb, a mid grey.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Indicators.h"

namespace ColourMaps {

// Colours as 0x00RRGGBB.
using TColourTable = std::array<std::uint32_t, 256>;

const TColourTable& Viridis();
// A smooth cyclic map: entry 0 and the colour after entry 255 are the same.
const TColourTable& Cyclic();

inline constexpr std::uint32_t UndefinedRgb = 0x505050;

enum class EScaleKind { Linear, Logarithmic, Cyclic };

struct TTick {
  double Position = 0;  // along the bar, 0 at the bottom and 1 at the top
  std::string Text;
};

struct TColourScale {
  const TColourTable* Table = &Viridis();
  EScaleKind Kind = EScaleKind::Linear;
  double Min = 0, Max = 1;  // the values at the ends (Cyclic: the period is Max − Min)
  bool Capped = false;      // values above Max exist and take the top colour
  double Labelled = 1;      // the ticks run over positions [0, Labelled]
  std::string Title;

  // The position of Value along the table, in [0, 1]; NaN for NaN.
  double Position(double Value) const;
  // The colour (0x00RRGGBB) of Value.
  std::uint32_t Rgb(double Value) const;
  // The legend's labels, 3 to 5, bottom to top.
  std::vector<TTick> Ticks() const;
};

// The smallest and largest finite values of data, NaN when none is finite.
struct TDataRange {
  double Min = std::numeric_limits<double>::quiet_NaN();
  double Max = std::numeric_limits<double>::quiet_NaN();
};
TDataRange FiniteRange(const float* Values, std::size_t Count);
TDataRange FiniteRange(const double* Values, std::size_t Count);

// The scale of Indicator over Steps steps for data of that range (fli's top, rotation's span).
TColourScale IndicatorScale(Analysis::EIndicator Indicator, int Steps, TDataRange Data);

// 0x00RRGGBB as the 0x00BBGGRR of the program's colours (TColor).
inline std::uint32_t RgbToColor(std::uint32_t Rgb) {
  return ((Rgb & 0xFFu) << 16) | (Rgb & 0xFF00u) | ((Rgb >> 16) & 0xFFu);
}

}  // namespace ColourMaps
