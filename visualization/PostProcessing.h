// Post-processing operations applied between the plot control's frame and the screen.
#pragma once

#include <cstdint>
#include <initializer_list>

enum TPostProcessingOperation : std::uint8_t {
  ppoInvert = 0,
  ppoInvertValue = 1,
  ppoInvertLightness = 2,
  ppoSwapBW = 3,
  ppoGreyscale = 4,
  ppoFlipV = 5,
  ppoFlipH = 6,
};

// A set of operations in one byte: operation n is bit n.
struct TPostProcessingOperations {
  std::uint8_t Bits = 0;

  constexpr TPostProcessingOperations() = default;
  constexpr TPostProcessingOperations(std::initializer_list<TPostProcessingOperation> Ops) {
    for (TPostProcessingOperation Op : Ops) Bits |= static_cast<std::uint8_t>(1u << Op);
  }
  constexpr bool Contains(TPostProcessingOperation Op) const { return (Bits >> Op) & 1u; }
  constexpr bool Empty() const { return Bits == 0; }
  constexpr void Include(TPostProcessingOperation Op) { Bits |= static_cast<std::uint8_t>(1u << Op); }
  constexpr void Exclude(TPostProcessingOperation Op) { Bits &= static_cast<std::uint8_t>(~(1u << Op)); }
  friend constexpr bool operator==(TPostProcessingOperations, TPostProcessingOperations) = default;
};
