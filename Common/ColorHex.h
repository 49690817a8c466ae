// Hexadecimal colour codes and the dark-colour test.
#pragma once

#include <string>

#include "ColorModels.h"

// Six uppercase hexadecimal digits: red, green, blue (of a TColor 0x00BBGGRR); no prefix.
std::string ColorToHex(TColor C);
// HexStrToInt(S) read as 0xRRGGBB; bits above 23 are dropped. Throws EConvertError.
TColor HexToColor(const std::string& S);
// (red + green + blue) div 3 < 128 on the three bytes; the top byte is ignored.
bool IsDarkColor(TColor C);
