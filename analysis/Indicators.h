// Chaos indicators, rotation number and escape time of orbits, one at a time or a pixel field.
//
// These run the map in double precision (x' = c·x − s·(y − x²), y' = s·x + c·(y − x²), no
// extended intermediates) with the tangent map DT(x, y) = [[c + 2xs, −s], [s − 2xc, c]]
// carrying w₀ = (1, 1)/√2. Orbits are computed several at a time, each in its own lane with
// exactly the operations it would have alone, so a value never depends on the batch or on the
// threads. An orbit escapes at the first step whose point lies farther than 100 from O.
//
// Over n steps (p₀ the start, p_k = T^k(p₀), w_k = DT(p_{k−1}) w_{k−1}):
//   fli       FLI_n = max_{k ≤ n} ln ‖w_k‖
//   megno     ⟨Y⟩_n = (1/n) Σ_{m=1}^{n} Y_m,  Y_m = (2/m) Σ_{k=1}^{m} k ln(‖w_k‖ / ‖w_{k−1}‖)
//   rotation  the weighted Birkhoff average of the angle increment θ(p) = arg T(p) − arg p,
//             taken in (−π, π], divided by 2π: the rotation number about O
//   digits    −log₁₀ |WB(p₀) − WB(p_h)|: the weighted averages of θ over the first and the second
//             half of the steps (h = n/2 each); at most 16
//   escape    the step at which the orbit escapes
// Weighted Birkhoff averages use w(t) = exp(−1/(t(1 − t))) at t = (k + 1)/(h + 1), k = 0 … h−1,
// normalised to sum 1. The value is NaN where it is undefined: an escaping orbit for all but
// escape, an orbit that never escapes for escape, an orbit through O for rotation and digits.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KvStruct.h"

namespace Analysis {

enum class EIndicator { Fli, Megno, Digits, Rotation, Escape };

// "fli", "megno", "digits", "rotation", "escape"
const char* IndicatorName(EIndicator Indicator);
// The indicator of a command-line name, none for any other text.
std::optional<EIndicator> IndicatorFromName(std::string_view Name);
// "FLI", "MEGNO", "Birkhoff digits", "Rotation number", "Escape time"
const char* IndicatorTitle(EIndicator Indicator);

// The vectors the indicators but MEGNO step on: the widest this processor has (AVX2 where it
// can), or SSE2, which every x86-64 processor has. The values are the same, bit for bit.
enum class EIndicatorVectors { Widest, Sse2 };

// The values of Count orbits starting at (X[i], Y[i]) after Steps steps, into Out[i]. Stop
// (may be null) is asked every 64 steps; once it turned true the call ends early and the values
// mean nothing.
void ComputeIndicators(EIndicator Indicator, double Alpha, int Steps, const double* X,
                       const double* Y, double* Out, std::size_t Count,
                       EIndicatorVectors Vectors = EIndicatorVectors::Widest,
                       const std::atomic<bool>* Stop = nullptr);

// One orbit's value.
double ComputeIndicator(EIndicator Indicator, double Alpha, int Steps, double X, double Y);

struct TFieldRequest {
  EIndicator Indicator = EIndicator::Fli;
  double Alpha = 0;
  int Steps = 1000;
  int Width = 0, Height = 0;
  // The picture's world rectangle; pixel (i, j) (row 0 the top) starts at its centre,
  // x = XMin + (i + ½)·(XMax − XMin)/Width, y = YMax − (j + ½)·(YMax − YMin)/Height.
  TKvR XMin = -1.5L, XMax = 1.5L, YMin = -1.5L, YMax = 1.5L;
  int Threads = 0;  // 0: CoreCount()
};

// A field of values, row by row from the top.
struct TField {
  int Width = 0, Height = 0;
  std::vector<float> Values;
};

// The most steps an indicator is computed over.
inline constexpr int MaxIndicatorSteps = 1000000;

// The strides of the passes, coarse to fine: each pass computes the pixels whose column and
// row are multiples of its stride and were not computed before, and fills every pixel not yet
// computed with the value of its block's corner, so that after each pass the field is a
// complete picture.
inline constexpr int FieldStrides[] = {16, 4, 1};

// Computes Request's field into Field. After each pass, Pass(stride) is called (from the
// calling thread) with the field complete at that resolution; Progress(done, all) counts rows
// of work from the computing threads. False when Stop turned true (the field then holds what
// was done).
bool ComputeField(const TFieldRequest& Request, TField& Field,
                  const std::atomic<bool>* Stop = nullptr,
                  const std::function<void(int Stride)>& Pass = {},
                  const std::function<void(long Done, long All)>& Progress = {});

}  // namespace Analysis
