// Compiled with -mavx2 -mno-fma (and the project's -ffp-contract=off): called only where the
// processor has AVX2 (PointPixelKernels::Widest).
#include <immintrin.h>

#include "PointPixelKernels.h"

namespace PointPixelKernels {

// Sse2's steps on two points per register (x, −y, x, −y) and four points per round; the rest
// of the points, fewer than four, go through Sse2.
std::size_t Avx2(const TEstimates& Estimates, const void* Points, std::size_t Count,
                 std::uint32_t* Out) {
  const TEstimates& q = Estimates;
  auto pair = [](const double* v) { return _mm256_set_pd(v[1], v[0], v[1], v[0]); };
  const __m256d scale = pair(q.Scale), offset = pair(q.Offset), slack = pair(q.Slack);
  const __m256d rest = _mm256_sub_pd(_mm256_set1_pd(1), slack);
  const __m256d sign = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
  const __m256d low = _mm256_set1_pd(-1.5);
  const __m256d high = _mm256_set_pd(q.Height + 1.5, q.Width + 1.5, q.Height + 1.5, q.Width + 1.5);
  const __m128i width = _mm_set1_epi32(q.Width), height = _mm_set1_epi32(q.Height);
  const __m128i minusOne = _mm_set1_epi32(-1);
  const char* at = static_cast<const char*>(Points);
  std::size_t asked = 0, k = 0;
  for (; k + 4 <= Count; k += 4, at += 64) {
    __m256d e[2];
    int settled = 0;
    __m128i index[2];
    for (int h = 0; h < 2; ++h) {
      const __m256d p =
          _mm256_xor_pd(_mm256_loadu_pd(reinterpret_cast<const double*>(at + 32 * h)), sign);
      e[h] = _mm256_add_pd(_mm256_mul_pd(p, scale), offset);
      e[h] = _mm256_min_pd(high, _mm256_max_pd(low, e[h]));  // a NaN stays one
      const __m256d floor = _mm256_floor_pd(e[h]);
      const __m256d f = _mm256_sub_pd(e[h], floor);
      settled |= _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(f, slack, _CMP_GT_OQ),
                                                  _mm256_cmp_pd(f, rest, _CMP_LT_OQ)))
                 << (4 * h);
      index[h] = _mm256_cvttpd_epi32(floor);  // column, row, column, row
    }
    const __m128 a = _mm_castsi128_ps(index[0]), b = _mm_castsi128_ps(index[1]);
    const __m128i cols = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i rows = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i inside = _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi32(cols, minusOne), _mm_cmpgt_epi32(width, cols)),
        _mm_and_si128(_mm_cmpgt_epi32(rows, minusOne), _mm_cmpgt_epi32(height, rows)));
    const __m128i pixels = _mm_add_epi32(_mm_mullo_epi32(rows, width), cols);
    // Outside: all bits set, NoPixel.
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(Out + k),
        _mm_or_si128(_mm_and_si128(inside, pixels), _mm_andnot_si128(inside, minusOne)));
    if (settled != 0xFF) [[unlikely]] {
      for (int j = 0; j < 4; ++j)
        if (((settled >> (2 * j)) & 3) != 3) {
          Out[k + j] = AskPixelOf;
          ++asked;
        }
    }
  }
  return asked + Sse2(Estimates, at, Count - k, Out + k);
}

}  // namespace PointPixelKernels
