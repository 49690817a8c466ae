#include "PixelAxisMap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Doubles in their numeric order as integers (-0 and +0 share 0).
inline std::int64_t KeyOf(double D) {
  const auto Bits = std::bit_cast<std::int64_t>(D);
  return Bits >= 0 ? Bits : -(Bits & std::numeric_limits<std::int64_t>::max());
}

inline double DoubleOf(std::int64_t Key) {
  if (Key >= 0) return std::bit_cast<double>(Key);
  return std::bit_cast<double>(
      static_cast<std::int64_t>(static_cast<std::uint64_t>(-Key) | (std::uint64_t(1) << 63)));
}

const std::int64_t kMinKey = KeyOf(-std::numeric_limits<double>::infinity());
const std::int64_t kMaxKey = KeyOf(std::numeric_limits<double>::infinity());

}  // namespace

void TPixelAxisMap::Prepare(TKvR Extent, TKvR Origin, int N) {
  FN = N;
  FExtent = Extent;
  FOrigin = Origin;
  FUsable = N > 0 && Extent > 0 && std::isfinite(Extent) && std::isfinite(Origin);
  FThreshold.clear();
  if (!FUsable) return;
  FScale = static_cast<double>(static_cast<TKvR>(N) / Extent);
  FOffset = static_cast<double>(static_cast<TKvR>(N) * Origin) + 0.5;
  FLimit = static_cast<double>(N);
  FThreshold.resize(std::size_t(N) + 3);
  FThreshold.front() = -std::numeric_limits<double>::infinity();
  FThreshold.back() = std::numeric_limits<double>::infinity();
  for (int K = 0; K <= N; ++K) {
    // Where the position reaches K - 1/2, by the inverse of the conversion.
    const TKvR Guess = ((static_cast<TKvR>(K) - 0.5L) / static_cast<TKvR>(N) - Origin) * Extent;
    FThreshold[std::size_t(K) + 1] = LeastReaching(K, static_cast<double>(Guess));
  }
  // The estimate exactly as the pixel kernels compute it: a product, then a sum, in doubles.
  auto estimate = [this](double V) { return V * FScale + FOffset; };
  FSlack = 0;
  for (int K = 0; K <= N; ++K) {
    const double T = FThreshold[std::size_t(K) + 1];
    for (const double stray :
         {K - estimate(T),
          estimate(std::nextafter(T, -std::numeric_limits<double>::infinity())) - K}) {
      if (std::isnan(stray)) FSlack = std::numeric_limits<double>::infinity();
      FSlack = std::max(FSlack, stray);
    }
  }
}

// The least double V with round(Position(V)) >= K. Position(-inf) = -inf and
// Position(+inf) = +inf, so it exists in (-inf, +inf].
double TPixelAxisMap::LeastReaching(int K, double Guess) const {
  const TKvR Target = static_cast<TKvR>(K);
  auto Reaches = [&](std::int64_t Key) {
    return std::rint(Position(static_cast<TKvR>(DoubleOf(Key)))) >= Target;
  };
  std::int64_t G = std::isnan(Guess) ? 0 : KeyOf(Guess);
  G = std::clamp(G, kMinKey, kMaxKey);
  // Steps in key space, saturating at the infinities (unsigned distances never overflow).
  auto Down = [](std::int64_t From, std::uint64_t Step) {
    return std::uint64_t(From) - std::uint64_t(kMinKey) <= Step
               ? kMinKey
               : std::int64_t(std::uint64_t(From) - Step);
  };
  auto Up = [](std::int64_t From, std::uint64_t Step) {
    return std::uint64_t(kMaxKey) - std::uint64_t(From) <= Step
               ? kMaxKey
               : std::int64_t(std::uint64_t(From) + Step);
  };
  std::int64_t Lo, Hi;  // Reaches(Lo) false, Reaches(Hi) true
  std::uint64_t Step = 1;
  if (Reaches(G)) {
    Hi = G;
    for (;;) {
      Lo = Down(Hi, Step);
      if (!Reaches(Lo)) break;  // Position(-inf) = -inf: ends at kMinKey at the latest
      Hi = Lo;
      Step *= 2;
    }
  } else {
    Lo = G;
    for (;;) {
      Hi = Up(Lo, Step);
      if (Reaches(Hi)) break;  // Position(+inf) = +inf: ends at kMaxKey at the latest
      Lo = Hi;
      Step *= 2;
    }
  }
  while (std::uint64_t(Hi) - std::uint64_t(Lo) > 1) {
    const std::int64_t Mid = Lo + std::int64_t((std::uint64_t(Hi) - std::uint64_t(Lo)) / 2);
    if (Reaches(Mid))
      Hi = Mid;
    else
      Lo = Mid;
  }
  return DoubleOf(Hi);
}

int TPixelAxisMap::Search(double V) const {
  // Last K with Threshold(K) <= V; the caller has checked Threshold(0) <= V < Threshold(N).
  const double* FT = FThreshold.data() + 1;
  const auto It = std::upper_bound(FT, FT + FN + 1, V);
  return static_cast<int>(It - FT) - 1;
}
