// Real numbers as the user reads and types them: the locale's decimal separator, no group
// separators.
#pragma once

#include <QString>
#include <stdexcept>

// A text that is not a number, carrying the message shown to the user.
class ERealConversion : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// General format with 15 significant digits, trailing zeros dropped (π/2 gives
// "1.5707963267949" in an English locale).
QString RealToText15(double Value);

// Fixed format with the given number of decimals ("%.4f").
QString RealToTextFixed(double Value, int Decimals);

// Reads Text as a real number in extended precision: optional surrounding blanks, an optional
// sign, digits with at most one locale decimal separator, an optional exponent. A text that
// is not such a number, or whose value rounded to double is not finite (infinity, NaN, out
// of range), throws ERealConversion("'<Text>' is not a valid floating point value").
long double TextToReal(const QString& Text);
