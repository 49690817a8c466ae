#include "PointPixelKernels.h"

#include <emmintrin.h>

namespace PointPixelKernels {

// Per point, x in lane 0 and −y in lane 1: E clamped into [−1.5, N + 1.5] (a NaN stays one),
// K = floor(E), F = E − K. Slack < F < 1 − Slack on both lanes settles the point (see
// TPixelAxisMap::EstimateSlack; a clamped E is more than Slack outside the frame, F = 1/2):
// pixel (K₀, K₁) when both lie in the frame, else none. A NaN fails both comparisons.
std::size_t Sse2(const TEstimates& Estimates, const void* Points, std::size_t Count,
                 std::uint32_t* Out) {
  const TEstimates& q = Estimates;
  const __m128d scale = _mm_loadu_pd(q.Scale), offset = _mm_loadu_pd(q.Offset);
  const __m128d sign = _mm_set_pd(-0.0, 0.0), one = _mm_set1_pd(1);
  const __m128d low = _mm_set1_pd(-1.5), high = _mm_set_pd(q.Height + 1.5, q.Width + 1.5);
  const __m128d slack = _mm_loadu_pd(q.Slack);
  const __m128d rest = _mm_sub_pd(one, slack);
  const unsigned width = unsigned(q.Width), height = unsigned(q.Height);
  const char* at = static_cast<const char*>(Points);
  std::size_t asked = 0;
  for (std::size_t k = 0; k < Count; ++k, at += 16) {
    const __m128d p = _mm_xor_pd(_mm_loadu_pd(reinterpret_cast<const double*>(at)), sign);
    __m128d e = _mm_add_pd(_mm_mul_pd(p, scale), offset);
    e = _mm_min_pd(high, _mm_max_pd(low, e));  // the second operand when one is a NaN
    __m128d floor = _mm_cvtepi32_pd(_mm_cvttpd_epi32(e));
    floor = _mm_sub_pd(floor, _mm_and_pd(_mm_cmpgt_pd(floor, e), one));
    const __m128d f = _mm_sub_pd(e, floor);
    const int settled = _mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(f, slack), _mm_cmplt_pd(f, rest)));
    const __m128i index = _mm_cvttpd_epi32(floor);
    const unsigned col = unsigned(_mm_cvtsi128_si32(index));
    const unsigned row = unsigned(_mm_cvtsi128_si32(_mm_srli_si128(index, 4)));
    const std::uint32_t pixel = col < width && row < height ? row * width + col : NoPixel;
    Out[k] = settled == 3 ? pixel : AskPixelOf;
    asked += settled != 3;
  }
  return asked;
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

TKernel Widest() { return HasAvx2() ? Avx2 : Sse2; }

}  // namespace PointPixelKernels
