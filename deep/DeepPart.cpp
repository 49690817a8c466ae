/*
 * Tells in which fields two deep pictures differ, and turns a seed into the colours of the orbits.
 * Reals are compared by their bits rather than with ==, so 0.0 and -0.0 count as different, while
 * a NaN matches a NaN of the same bits.
 */
#include "DeepPart.h"

#include <bit>
#include <cstring>

#include "OrbitGrid.h"

namespace {

bool SameBits(double A, double B) {
  return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

// The 80 bits of the extended format (the rest of the object is padding).
bool SameBits(TKvR A, TKvR B) { return std::memcmp(&A, &B, 10) == 0; }

bool SameClip(const std::optional<TDeepClip>& A, const std::optional<TDeepClip>& B) {
  if (A.has_value() != B.has_value()) return false;
  // Past the first test both clips are present or both absent, so checking A alone makes it right
  // to dereference B; two absent clips are equal.
  return !A || (SameBits(A->TopLeft.X, B->TopLeft.X) && SameBits(A->TopLeft.Y, B->TopLeft.Y) &&
                SameBits(A->BottomRight.X, B->BottomRight.X) &&
                SameBits(A->BottomRight.Y, B->BottomRight.Y));
}

}  // namespace

std::vector<std::string> DifferingParams(const TDeepParams& A, const TDeepParams& B) {
  std::vector<std::string> fields;
  if (!SameBits(A.Angle, B.Angle)) fields.push_back("angle");
  if (A.Length != B.Length) fields.push_back("length");
  if (A.Seed != B.Seed) fields.push_back("seed");
  if (!SameClip(A.Clip, B.Clip)) fields.push_back("clip");
  for (int k = 0; k < 4; ++k) {
    if (!SameBits(A.View[k], B.View[k])) {
      fields.push_back("view");
      // One entry stands for all four bounds, however many differ.
      break;
    }
  }
  if (A.Width != B.Width || A.Height != B.Height) fields.push_back("size");
  if (A.Shading != B.Shading) fields.push_back("shading");
  return fields;
}

std::vector<TColor> DeepColours(const TDeepParams& Params) {
  const std::vector<int> colours = TOrbitGrid::DrawColours(Params.Seed);
  return std::vector<TColor>(colours.begin(), colours.end());
}
