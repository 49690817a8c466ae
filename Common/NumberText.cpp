#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "TextExcerpt.h"

namespace {

[[noreturn]] void NotAReal(const QString& Text) {
  throw ERealConversion(
      "'" + TextExcerpt(Text.toStdString()) + "' is not a valid floating point value");
}

// An ASCII number text ("-1.5e-05") with the user's decimal separator in place of the point.
QString WithLocalePoint(QString Ascii) {
  const QString point = QLocale().decimalPoint();
  if (point != QStringLiteral(".")) Ascii.replace(u'.', point);
  return Ascii;
}

// Marks of writing direction that some locales put around signs; they carry no value.
bool IsDirectionMark(char32_t C) { return C == 0x061C || C == 0x200E || C == 0x200F; }

// Text rewritten into ASCII ("-", "+", "0"…"9", ".", "e"), or nothing when a character
// belongs to no number of the locale.
std::optional<std::string> ToAscii(const QString& Text, const QLocale& Locale) {
  struct TToken {
    QString Text;
    char Ascii;
  };
  std::vector<TToken> tokens = {{Locale.decimalPoint(), '.'},
                                {Locale.exponential(), 'e'},
                                {Locale.negativeSign(), '-'},
                                {Locale.positiveSign(), '+'},
                                {QStringLiteral("\u2212"), '-'}};
  std::erase_if(tokens, [](const TToken& T) { return T.Text.isEmpty(); });
  // The longest first, so that a sign with its direction mark wins over the bare mark.
  std::stable_sort(tokens.begin(), tokens.end(),
                   [](const TToken& A, const TToken& B) { return A.Text.size() > B.Text.size(); });
  const QList<uint> zeroDigit = Locale.zeroDigit().toUcs4();
  const char32_t zero = zeroDigit.isEmpty() ? U'0' : char32_t(zeroDigit.first());

  std::string ascii;
  ascii.reserve(std::size_t(Text.size()));
  for (qsizetype i = 0; i < Text.size();) {
    const auto token = std::find_if(tokens.begin(), tokens.end(), [&](const TToken& T) {
      return QStringView(Text).sliced(i).startsWith(T.Text);
    });
    if (token != tokens.end()) {
      ascii += token->Ascii;
      i += token->Text.size();
      continue;
    }
    char32_t c = Text[i].unicode();
    qsizetype units = 1;
    if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
      units = 2;
    }
    if ((c >= U'0' && c <= U'9') || c == U'-' || c == U'+' || c == U'e' || c == U'E')
      ascii += char(c);
    else if (c >= zero && c <= zero + 9)
      ascii += char('0' + (c - zero));
    else if (!IsDirectionMark(c))
      return std::nullopt;
    i += units;
  }
  return ascii;
}

// The shape of an ASCII number: [sign] digits [. digits] [e [sign] digits], at least one
// mantissa digit.
struct TNumberShape {
  bool Valid = false;
  // Decimal exponent of the place just above the leading non-zero digit: the magnitude lies in
  // [10^(Magnitude-1), 10^Magnitude). Saturated far beyond any floating-point range.
  long long Magnitude = 0;
};

TNumberShape ShapeOf(const std::string& Ascii) {
  constexpr long long kSaturated = 1'000'000'000'000LL;
  TNumberShape shape;
  std::size_t i = 0;
  if (i < Ascii.size() && (Ascii[i] == '+' || Ascii[i] == '-')) ++i;
  long long digitsBeforePoint = 0, firstNonZero = -1, digits = 0;
  bool point = false;
  for (; i < Ascii.size(); ++i) {
    const char c = Ascii[i];
    if (c >= '0' && c <= '9') {
      if (c != '0' && firstNonZero < 0) firstNonZero = digits;
      ++digits;
      if (!point) ++digitsBeforePoint;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return shape;
  long long exponent = 0;
  if (i < Ascii.size() && (Ascii[i] == 'e' || Ascii[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < Ascii.size() && (Ascii[i] == '+' || Ascii[i] == '-')) negative = Ascii[i++] == '-';
    const std::size_t start = i;
    for (; i < Ascii.size() && Ascii[i] >= '0' && Ascii[i] <= '9'; ++i)
      exponent = std::min(exponent * 10 + (Ascii[i] - '0'), kSaturated);
    if (i == start) return shape;
    if (negative) exponent = -exponent;
  }
  if (i != Ascii.size()) return shape;
  shape.Valid = true;
  shape.Magnitude = firstNonZero < 0 ? 0 : digitsBeforePoint - firstNonZero + exponent;
  return shape;
}

}  // namespace

QString RealToText15(double Value) { return WithLocalePoint(QString::number(Value, 'g', 15)); }

QString RealToTextFixed(double Value, int Decimals) {
  return WithLocalePoint(QString::number(Value, 'f', Decimals));
}

QString RealToTextFixed(long double Value, int Decimals) {
  if (!std::isfinite(Value)) return RealToTextFixed(static_cast<double>(Value), Decimals);
  // Enough room for the widest finite value of the format in fixed notation.
  std::vector<char> text(std::size_t(5000 + std::max(Decimals, 0)));
  std::snprintf(text.data(), text.size(), "%.*Lf", std::max(Decimals, 0), Value);
  return WithLocalePoint(QString::fromLatin1(text.data()));
}

int DecimalsForPixel(long double PixelSize) {
  constexpr int kFewest = 4, kMost = 21;
  if (!(PixelSize > 0) || !std::isfinite(PixelSize)) return kFewest;
  const long double decimals = std::ceil(-std::log10(PixelSize) - 1e-9L);
  return static_cast<int>(std::clamp<long double>(decimals, kFewest, kMost));
}

long double TextToReal(const QString& Text) {
  const std::optional<std::string> ascii = ToAscii(Text.trimmed(), QLocale());
  if (!ascii) NotAReal(Text);
  const TNumberShape shape = ShapeOf(*ascii);
  if (!shape.Valid) NotAReal(Text);

  const bool negative = (*ascii)[0] == '-';
  const char* first = ascii->data() + ((*ascii)[0] == '+' ? 1 : 0);  // from_chars: no '+'
  const char* last = ascii->data() + ascii->size();
  long double value = 0;
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Below the smallest extended value the text reads as its rounded value, zero; above
    // the largest it is not a finite number.
    if (shape.Magnitude > 0) NotAReal(Text);
    return negative ? -0.0L : 0.0L;
  }
  if (ec != std::errc() || end != last) NotAReal(Text);
  if (!std::isfinite(double(value))) NotAReal(Text);
  return value;
}
