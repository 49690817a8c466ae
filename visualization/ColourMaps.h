// Colour maps for values: a perceptually uniform sequential map (viridis) and a smooth cyclic
// map, each a 256-entry table, and the scale that turns an indicator's value into a colour of
// one of them, with the ticks of its legend. Plain C++ (no Qt).
//
// The value range of each indicator (EIndicator), over Steps steps:
//   fli       [0, top] linear, top = the data's largest value, at least 1 and at most 3·ln(Steps)
//             (regular orbits grow like ln n and sit in the lower third; chaotic ones saturate)
//   megno     [0, 8] linear (2 on invariant circles, 0 at elliptic periodic points)
//   digits    [0, 16] linear
//   rotation  the value mod 1 over [0, 1), on the cyclic map: rotation numbers that differ by a
//             whole number share a colour, and p/q islands keep their colour from view to view
//   escape    [1, Steps] logarithmic
// Values beyond the range take the end colours; NaN (undefined) takes UndefinedRgb, a mid grey.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
  std::string Title;

  // The position of Value along the table, in [0, 1]; NaN for NaN.
  double Position(double Value) const;
  // The colour (0x00RRGGBB) of Value.
  std::uint32_t Rgb(double Value) const;
  // The legend's labels, 3 to 5, bottom to top.
  std::vector<TTick> Ticks() const;
};

// The scale of Indicator over Steps steps; DataMax, the largest finite value of the data
// (NaN when there is none), sets the top of fli.
TColourScale IndicatorScale(Analysis::EIndicator Indicator, int Steps, double DataMax);

// The largest finite value of Count values (NaN when none is finite).
double FiniteMax(const float* Values, std::size_t Count);
double FiniteMax(const double* Values, std::size_t Count);

// 0x00RRGGBB as the 0x00BBGGRR of the program's colours (TColor).
inline std::uint32_t RgbToColor(std::uint32_t Rgb) {
  return ((Rgb & 0xFFu) << 16) | (Rgb & 0xFF00u) | ((Rgb >> 16) & 0xFFu);
}

}  // namespace ColourMaps
