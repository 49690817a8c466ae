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

class TPixelAxisMap {
 public:
  // Prepares the map; Usable() tells whether the view allows it.
  void Prepare(TKvR Extent, TKvR Origin, int N);
  bool Usable() const { return FUsable; }
  int Size() const { return FN; }

  // The literal conversion, unrounded and rounded (ties to even).
  TKvR Position(TKvR V) const { return static_cast<TKvR>(FN) * (V / FExtent + FOrigin); }

  // Index in [0, N) of V, or -1 when V maps outside (or is NaN). Only when Usable().
  int Map(double V) const {
    if (!(V >= FThreshold[0] && V < FThreshold[FN])) return -1;
    const double E = V * FScale + FOffset;
    int K;
    if (E > -1.0 && E < FLimit) {
      K = static_cast<int>(E + 1.0) - 1;  // floor(E) for E > -1
      if (K < 0) K = 0;
      if (K > FN - 1) K = FN - 1;
    } else {
      K = Search(V);
    }
    while (V < FThreshold[K]) --K;
    while (V >= FThreshold[K + 1]) ++K;
    return K;
  }

  // Thresholds of pixel indices, for band tests: index(V) in [A, B) exactly when
  // Threshold(A) <= V < Threshold(B) (0 <= A <= B <= N).
  double Threshold(int K) const { return FThreshold[K]; }

 private:
  int Search(double V) const;
  double LeastReaching(int K, double Guess) const;

  bool FUsable = false;
  int FN = 0;
  TKvR FExtent = 1;
  TKvR FOrigin = 0;
  double FScale = 0;   // estimate: N / Extent
  double FOffset = 0;  // estimate: N * Origin + 0.5
  double FLimit = 0;   // N + 1
  std::vector<double> FThreshold;  // N + 1 entries
};
