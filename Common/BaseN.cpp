/*
 * Reads digit text in a given base as a 32-bit integer. BaseNToInt measures one UTF-8 character at
 * a time, so that only single bytes are looked up as digits and an error quotes the whole
 * character. The hexadecimal form strips its markers and takes the same path.
 */
#include "BaseN.h"

#include <algorithm>

namespace {

// The length of the UTF-8 sequence that starts at S[i], so that a message names a whole
// character; a broken sequence counts as its single byte.
std::size_t CharLength(const std::string& S, std::size_t i) {
  const auto lead = static_cast<unsigned char>(S[i]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else if (lead >= 0xE0)
    length = lead <= 0xEF ? 3 : 1;
  else if (lead >= 0xC2)
    length = 2;
  // A sequence cut off by the end of the text also counts as one byte.
  if (i + length > S.size()) return 1;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(S[i + k]) & 0xC0) != 0x80) return 1;
  return length;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::int32_t BaseNToInt(const std::string& S, int Base) {
  std::uint32_t result = 0;  // Horner's rule modulo 2^32
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t length = CharLength(S, i);
    const std::string c = S.substr(i, length);
    const int d = length == 1 ? DigitValue(S[i]) : -1;
    if (d < 0) throw EConvertError("Invalid base-N digit: " + c);
    if (d >= Base)
      throw EConvertError("The base-N digit " + c + " is not used in base " + std::to_string(Base) +
                          ".");
    // Unsigned arithmetic wraps where signed overflow would be undefined. "1F" in base 16 gives 1
    // * 16 + 15 = 31.
    result = result * static_cast<std::uint32_t>(Base) + static_cast<std::uint32_t>(d);
    i += length;
  }
  return static_cast<std::int32_t>(result);
}

std::int32_t HexStrToInt(const std::string& S) {
  std::string digits = S;
  std::erase_if(digits, [](char c) { return c == '#' || c == '$'; });
  return BaseNToInt(digits, 16);
}
