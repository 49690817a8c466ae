// Integers written in any base from 2 to 36, and the hexadecimal form with "#" or "$".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A text that is not a number in the expected base, carrying the message shown to the user.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// S (UTF-8) read as digits of Base: "0"-"9", "A"-"Z" and "a"-"z" stand for 0-35. No sign,
// no blanks, no prefix; the empty text is 0. The arithmetic wraps modulo 2^32 (eight "F"
// in base 16 are -1). The first bad character throws EConvertError with
// "Invalid base-N digit: <c>" (not a digit) or "The base-N digit <c> is not used in base
// <Base>." (a digit not below Base).
std::int32_t BaseNToInt(const std::string& S, int Base);

// S without any "#" and "$" (wherever they stand), read in base 16.
std::int32_t HexStrToInt(const std::string& S);
