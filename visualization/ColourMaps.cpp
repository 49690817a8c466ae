/*
 * Builds two colour tables and maps indicator values to colours and tick labels through a scale.
 * FiniteRange reduces data to its extent, and IndicatorScale uses such an extent to choose a
 * scale's limits. Position then turns a value into a fraction of the scale, which Rgb looks up in
 * the table, while Ticks labels the same limits for a legend. The tables are built on first use
 * and shared by reference.
 */
#include "ColourMaps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace ColourMaps {

namespace {

// Clamping comes before rounding so that a channel outside [0, 1] cannot spill into its
// neighbour's byte; 0.5 becomes 128.
std::uint32_t Pack(double r, double g, double b) {
  auto byte = [](double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

TColourTable MakeViridis() {
  // A polynomial fit of viridis, t in [0, 1], per channel.
  static constexpr double kC[7][3] = {
      {0.2777273272234177, 0.005407344544966578, 0.3340998053353061},
      {0.1050930431085774, 1.404613529898575, 1.384590162594685},
      {-0.3308618287255563, 0.214847559468213, 0.09509516302823659},
      {-4.634230498983486, -5.799100973351585, -19.33244095627987},
      {6.228269936347081, 14.17993336680509, 56.69055260068105},
      {4.776384997670288, -13.74514537774601, -65.35303263337234},
      {-5.435455855934631, 4.645852612178535, 26.3124352495832}};
  TColourTable table{};
  for (std::size_t k = 0; k < table.size(); ++k) {
    const double t = double(k) / 255;
    double rgb[3];
    for (int ch = 0; ch < 3; ++ch) {
      double v = kC[6][ch];
      // Horner's scheme, from the highest coefficient down to the constant term.
      for (int d = 5; d >= 0; --d) v = kC[d][ch] + t * v;
      rgb[ch] = v;
    }
    table[k] = Pack(rgb[0], rgb[1], rgb[2]);
  }
  return table;
}

TColourTable MakeCyclic() {
  // Three cosines a third of a turn apart: smooth, and periodic in t with period 1.
  TColourTable table{};
  for (std::size_t k = 0; k < table.size(); ++k) {
    // Divided by the size, not size - 1: t stops one step short of 1, so the first colour is not
    // repeated at the end. Entry 0 has channels 0.95, 0.35, 0.35, packed as 242, 89, 89.
    const double t = double(k) / double(table.size());
    auto channel = [t](double phase) {
      return 0.55 + 0.4 * std::cos(2 * std::numbers::pi * (t - phase));
    };
    table[k] = Pack(channel(0), channel(1.0 / 3), channel(2.0 / 3));
  }
  return table;
}

// Whole numbers as they are (1000, not 1e+03); others to Digits significant digits.
std::string Label(double value, int digits = 3) {
  char text[40];
  if (value == std::round(value) && std::fabs(value) < 1e7)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

// Skips NaN and infinities. The negated comparisons also hold against a NaN bound, so the first
// finite value replaces it; with no finite value the range stays as constructed.
template <typename TValue>
TDataRange RangeOf(const TValue* values, std::size_t count) {
  TDataRange range;
  for (std::size_t k = 0; k < count; ++k) {
    const double v = double(values[k]);
    if (!std::isfinite(v)) continue;
    if (!(v >= range.Min)) range.Min = v;
    if (!(v <= range.Max)) range.Max = v;
  }
  return range;
}

}  // namespace

const TColourTable& Viridis() {
  static const TColourTable table = MakeViridis();
  return table;
}

const TColourTable& Cyclic() {
  static const TColourTable table = MakeCyclic();
  return table;
}

// Fraction of the scale for Value, NaN if it has none. The limits must differ, and a logarithmic
// scale needs Min > 0.
double TColourScale::Position(double Value) const {
  if (std::isnan(Value)) return Value;
  const double span = Max - Min;
  switch (Kind) {
    case EScaleKind::Linear:
      return std::clamp((Value - Min) / span, 0.0, 1.0);
    case EScaleKind::Logarithmic:
      // Catches zero and negative values before the logarithm. On a scale from 1 to 1000, the
      // value 10 lies at 1/3.
      if (!(Value > Min)) return 0;
      return std::clamp(std::log(Value / Min) / std::log(Max / Min), 0.0, 1.0);
    case EScaleKind::Cyclic: {
      if (std::isinf(Value)) return std::nan("");
      const double t = (Value - Min) / span;
      // floor rather than truncation wraps negative values upwards too: -0.25 becomes 0.75.
      return t - std::floor(t);
    }
  }
  return 0;
}

std::uint32_t TColourScale::Rgb(double Value) const {
  const double t = Position(Value);
  if (std::isnan(t)) return UndefinedRgb;
  const std::size_t size = Table->size();
  // A cyclic table's last entry lies a step before the first; a sequential one spans [0, 1].
  const double index = Kind == EScaleKind::Cyclic ? t * double(size) : t * double(size - 1);
  // On a cyclic scale t = 0.999 with 256 entries rounds to 256, which wraps to entry 0; a
  // sequential index never passes size - 1.
  return (*Table)[std::size_t(std::lround(index)) % size];
}

std::vector<TTick> TColourScale::Ticks() const {
  std::vector<TTick> ticks;
  if (Kind == EScaleKind::Logarithmic) {
    // The powers of ten inside the range, and its ends.
    ticks.push_back({0, Label(Min)});
    const double top = std::log(Max / Min);
    for (double p = 10 * Min; p < Max && top > 0; p *= 10) {
      const double t = std::log(p / Min) / top;
      // Drops labels that would crowd the end labels: from 1 to 200, 10 at 0.43 stays and 100 at
      // 0.87 goes.
      if (t > 0.08 && t < 0.85) ticks.push_back({t, Label(p)});
    }
    if (top > 0) ticks.push_back({1, Label(Max)});
    return ticks;
  }
  // Three significant digits, or as many more as make the labels differ (a narrow range).
  for (int digits = 3; digits <= 8; ++digits) {
    ticks.clear();
    for (int k = 0; k <= 4; ++k) {
      const double t = Labelled * k / 4.0;
      // The five ticks span only the Labelled part of the scale, and each label is the value at
      // its position.
      ticks.push_back({t, Label(Min + t * (Max - Min), digits)});
    }
    bool distinct = true;
    // Values run in order, so comparing neighbours is enough. From 0.12341 to 0.12345, fully
    // labelled, it takes five digits; after eight the labels stay even if equal.
    for (std::size_t k = 1; k < ticks.size(); ++k) distinct &= ticks[k].Text != ticks[k - 1].Text;
    if (distinct) break;
  }
  // Position clamps larger values to the top colour, so the last label has to stand for them too.
  if (Capped) ticks.back().Text = "\u2265 " + ticks.back().Text;
  return ticks;
}

TColourScale IndicatorScale(Analysis::EIndicator Indicator, int Steps, TDataRange Data) {
  using Analysis::EIndicator;
  TColourScale scale;
  scale.Title = Analysis::IndicatorTitle(Indicator);
  // At least 2 keeps the logarithm below positive and the Escape range wider than a point.
  const double steps = std::max(Steps, 2);
  switch (Indicator) {
    case EIndicator::Fli: {
      const double cap = 3 * std::log(steps);
      // Without finite data the cap itself is the limit. For 1000 steps the cap is about 20.7, so
      // a maximum of 30 is cut there and marked Capped, while 0.5 is raised to 1.
      const double top = std::isnan(Data.Max) ? cap : std::max(Data.Max, 1.0);
      scale.Max = std::min(top, cap);
      scale.Capped = top > cap;
      break;
    }
    case EIndicator::Megno:
      scale.Max = 8;
      break;
    case EIndicator::Digits:
      scale.Max = 16;
      break;
    case EIndicator::Rotation:
      scale.Kind = EScaleKind::Cyclic;
      scale.Table = &Cyclic();
      // False for NaN or equal bounds, which leaves the default limits and avoids a zero span.
      if (Data.Max > Data.Min) {
        scale.Labelled = 0.8;
        scale.Min = Data.Min;
        // Data fills the lower 0.8 of the cycle, so its two ends get different colours: 0.2 to 0.6
        // gives Max = 0.7, and the last tick, at 0.8, reads 0.6.
        scale.Max = Data.Min + (Data.Max - Data.Min) / scale.Labelled;
      }
      break;
    case EIndicator::Escape:
      scale.Kind = EScaleKind::Logarithmic;
      scale.Min = 1;
      scale.Max = steps;
      break;
  }
  return scale;
}

TDataRange FiniteRange(const float* Values, std::size_t Count) { return RangeOf(Values, Count); }
TDataRange FiniteRange(const double* Values, std::size_t Count) { return RangeOf(Values, Count); }

}  // namespace ColourMaps
