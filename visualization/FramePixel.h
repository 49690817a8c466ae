// Colours as the frame's pixels.
#pragma once

#include <cmath>
#include <cstdint>

#include "ColorModels.h"
#include "KvStruct.h"

// A colour stored as a real, rounded to an integer (ties to even) and taken as a TColor
// (its low 32 bits). A value whose integer does not fit 64 bits (or NaN) gives 0, the low
// bits of the integer-indefinite value.
inline TColor ColorOfReal(TKvR C) {
  const TKvR R = std::nearbyint(C);
  if (R >= -9223372036854775808.0L && R < 9223372036854775808.0L)
    return static_cast<TColor>(static_cast<std::uint64_t>(static_cast<std::int64_t>(R)));
  return 0;
}

// The frame pixel of a colour (only its low three bytes count): 0xFF in the top byte, then
// red, green, blue.
inline std::uint32_t FramePixelOf(TColor C) {
  return 0xFF000000u | ((C & 0xFFu) << 16) | (C & 0xFF00u) | ((C >> 16) & 0xFFu);
}
