// A width-height pair of pixels.
#pragma once

#include <cstdint>

// Pairs two 32-bit extents that default to 0 and compare equal member by member.
struct TKvSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const TKvSize&, const TKvSize&) = default;
};

inline TKvSize MakeSize(std::int32_t Width, std::int32_t Height) { return TKvSize{Width, Height}; }
