#include "NumberText.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace {

QLocale UserLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

[[noreturn]] void NotAReal(const QString& Text) {
  throw ERealConversion(QStringLiteral("'%1' is not a valid floating point value").arg(Text).toStdString());
}

}  // namespace

QString RealToText15(double Value) { return UserLocale().toString(Value, 'g', 15); }

QString RealToTextFixed(double Value, int Decimals) { return UserLocale().toString(Value, 'f', Decimals); }

long double TextToReal(const QString& Text) {
  const QLocale locale = UserLocale();
  const QString point = locale.decimalPoint();
  const QString trimmed = Text.trimmed();

  // Rewrite into the locale-independent form std::from_chars reads.
  std::string ascii;
  ascii.reserve(std::size_t(trimmed.size()));
  for (qsizetype i = 0; i < trimmed.size();) {
    if (!point.isEmpty() && trimmed.mid(i, point.size()) == point) {
      ascii += '.';
      i += point.size();
      continue;
    }
    const QChar c = trimmed[i];
    if ((c >= u'0' && c <= u'9') || c == u'e' || c == u'E' || c == u'+' || c == u'-')
      ascii += char(c.unicode());
    else
      NotAReal(Text);
    ++i;
  }
  std::size_t start = 0;
  if (!ascii.empty() && ascii[0] == '+') start = 1;  // from_chars reads a minus sign only
  if (start == ascii.size() || (start == 1 && (ascii[1] == '+' || ascii[1] == '-'))) NotAReal(Text);

  long double value = 0;
  const char* first = ascii.data() + start;
  const char* last = ascii.data() + ascii.size();
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec != std::errc() || end != last) NotAReal(Text);
  if (!std::isfinite(double(value))) NotAReal(Text);
  return value;
}
