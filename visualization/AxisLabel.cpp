#include "AxisLabel.h"

#include <charconv>

QString AxisLabelText(TKvR value, const QLocale& locale) { return AxisLabelText(value, 2, locale); }

QString AxisLabelText(TKvR value, int Decimals, const QLocale& locale) {
  // Rounded from the extended value itself, correctly and whatever the C locale; the
  // largest extended values have 4933 digits before the point.
  char digits[5000];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, Decimals);
  QString text = error == std::errc() ? QString::fromLatin1(digits, end - digits)
                                      : QString::number(static_cast<double>(value), 'f', Decimals);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  text.replace(QLatin1Char('.'), locale.decimalPoint());
  return text;
}
