// TPixelAxisMap: the exact pixel index of a coordinate along one frame axis, fast.
//
// The control's conversion is round(N * (V / Extent + Origin)) with every operation in
// extended precision and ties to even. Each step is monotone in V, so for a valid view
// (Extent > 0, N > 0, all constants finite) the pixel index is a non-decreasing step
// function of V. The map keeps, per view, the least double Threshold[k] whose index is at
// least k (k = 0..N), found with that same extended-precision expression; a point's index
// is then read off with two double comparisons after a cheap estimate. Bit-identical to
// the literal conversion for every double, including ties, NaN and infinities.
//
// For the y axis, pass V = -y, Extent = ViewHeight, Origin = OriginFracYFlipped:
// (-y) / Extent + Origin is exactly OriginFracYFlipped - y / ViewHeight.
#pragma once

#include <cstdint>
#include <vector>

#include "KvStruct.h"
#include "PixelRounding.h"

class TPixelAxisMap {
 public:
  // Prepares the map; Usable() tells whether the view allows it.
  void Prepare(TKvR Extent, TKvR Origin, int N);
  bool Usable() const { return FUsable; }
  int Size() const { return FN; }

  // The literal conversion of V, unrounded, and its index in [0, N) or -1.
  TKvR Position(TKvR V) const { return PixelPosition(V, FExtent, FOrigin, FN); }
  int LiteralIndex(TKvR V) const { return PixelIndex(V, FExtent, FOrigin, FN); }

  // Index in [0, N) of V, or -1 when V maps outside (or is NaN). Only when Usable().
  int Map(double V) const {
    const int K = MapLoose(V);
    return static_cast<unsigned>(K) < static_cast<unsigned>(FN) ? K : -1;
  }

  // Index of V in [-1, N]: -1 below the frame (or NaN), N above it.
  int MapLoose(double V) const {
    const double* FT = FThreshold.data() + 1;
    // Threshold(K) <= V < Threshold(K + 1), with Threshold(-1) = -inf and
    // Threshold(N + 1) = +inf, starting from the estimate floor(E); the estimate is off
    // by at most a step or two except in views far from the origin, where the walk is
    // longer but still exact.
    const double E = V * FScale + FOffset;
    int K;
    if (E >= 0.0 && E < FLimit) {
      K = static_cast<int>(E);
    } else {
      if (!(V >= FT[0])) return -1;  // also NaN
      if (V >= FT[FN]) return FN;
      K = Search(V);
    }
    while (V < FT[K]) --K;
    while (V >= FT[K + 1]) ++K;
    return K;
  }

  // The walk of MapLoose from a start K in [0, N) (a caller that computes the estimate
  // itself, as MapLoose does, gets the same index in [-1, N]).
  int Walk(double V, int K) const {
    const double* FT = FThreshold.data() + 1;
    while (V < FT[K]) --K;
    while (V >= FT[K + 1]) ++K;
    return K;
  }

  // The estimate E = V * EstimateScale() + EstimateOffset(); floor(E) starts the walk when
  // 0 <= E < EstimateLimit().
  double EstimateScale() const { return FScale; }
  double EstimateOffset() const { return FOffset; }
  double EstimateLimit() const { return FLimit; }
  // How far the estimate strays across the thresholds: the largest of K − E(Threshold(K)) and
  // E(the double below Threshold(K)) − K over K = 0 … N, and 0 (+∞ when that is no number).
  // E(V) is non-decreasing in V (a product with a positive scale and a sum, each rounded), so
  // whenever K + Slack < E(V) < K + 1 − Slack, V lies in [Threshold(K), Threshold(K + 1)):
  // V ≥ Threshold(K), for E of any double below it is at most K + Slack, and V < Threshold(K +
  // 1), for E(Threshold(K + 1)) ≥ K + 1 − Slack. The index of such a V is floor(E(V)) with no
  // threshold read (K = −1 and K = N: V lies outside the frame).
  double EstimateSlack() const { return FSlack; }

  // Thresholds of pixel indices, for band tests: index(V) in [A, B) exactly when
  // Threshold(A) <= V < Threshold(B) (0 <= A <= B <= N).
  double Threshold(int K) const { return FThreshold[std::size_t(K) + 1]; }
  // The same thresholds as an array: Thresholds()[K] = Threshold(K), K = −1 … N + 1, where
  // Threshold(−1) = −∞ and Threshold(N + 1) = +∞. Only when Usable().
  const double* Thresholds() const { return FThreshold.data() + 1; }

 private:
  int Search(double V) const;
  double LeastReaching(int K, double Guess) const;

  bool FUsable = false;
  int FN = 0;
  TKvR FExtent = 1;
  TKvR FOrigin = 0;
  double FScale = 0;   // estimate: N / Extent
  double FOffset = 0;  // estimate: N * Origin + 0.5
  double FLimit = 0;   // N
  double FSlack = 0;   // see EstimateSlack
  // Thresholds -1 .. N + 1: -inf, the N + 1 thresholds, +inf.
  std::vector<double> FThreshold;
};
