// Real numbers as the user reads and types them. Texts are written with ASCII digits, "-" and
// the locale's decimal separator (no group separators), so that they read back everywhere;
// the reader also takes the locale's own forms (its minus sign, its digits, its exponent).
#pragma once

#include <QString>
#include <stdexcept>

// A text that is not a number, carrying the message shown to the user.
class ERealConversion : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// General format with 15 significant digits, trailing zeros dropped (π/2 gives
// "1.5707963267949" in an English locale, "1,5707963267949" in a German one).
QString RealToText15(double Value);

// Fixed format with the given number of decimals ("%.4f"; -0.25 gives "-0,2500" in a German
// locale).
QString RealToTextFixed(double Value, int Decimals);

// The same in extended precision, for coordinates finer than a double tells apart.
QString RealToTextFixed(long double Value, int Decimals);

// The decimals that tell apart the positions of neighbouring pixels PixelSize apart: at least
// four, at most 21 (where extended precision ends).
int DecimalsForPixel(long double PixelSize);

// Reads Text as a real number in extended precision: optional surrounding blanks, an optional
// sign, digits with at most one decimal separator (the locale's), an optional exponent. Signs,
// digits and the exponent may be ASCII or the locale's own. A value too small for the format
// reads as zero. A text that is not such a number, or whose value rounded to double is not
// finite (infinity, NaN, too large), throws
// ERealConversion("'<Text>' is not a valid floating point value").
long double TextToReal(const QString& Text);
