/*
 * Converts colours, which hold red in the low byte, to and from hexadecimal text with red first.
 */
#include "ColorHex.h"

#include <cstdio>

#include "BaseN.h"

std::string ColorToHex(TColor C) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", C & 0xFFu, (C >> 8) & 0xFFu, (C >> 16) & 0xFFu);
  return text;
}

TColor HexToColor(const std::string& S) {
  const auto v = static_cast<std::uint32_t>(HexStrToInt(S));
  // Swaps the outer bytes: 0xFF8000 becomes 0x0080FF.
  return ((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16);
}

bool IsDarkColor(TColor C) { return (C & 0xFFu) + ((C >> 8) & 0xFFu) + ((C >> 16) & 0xFFu) < 384; }
