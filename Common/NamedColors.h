// The named colours of web pages: the 147 colour keywords, in alphabetical order, with both
// spellings of every grey.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ColorModels.h"

struct TNamedColor {
  std::string_view Name;   // lower case
  std::string_view Value;  // "#RRGGBB", uppercase digits
};

inline constexpr std::size_t NamedColorCount = 147;
extern const std::array<TNamedColor, NamedColorCount> NamedColors;

// S replaced by the value of the first named colour whose name equals S ignoring the case
// of A-Z, then HexToColor. Throws EConvertError for a text that is neither a name nor
// hexadecimal digits.
TColor WebColorToColor(const std::string& S);
