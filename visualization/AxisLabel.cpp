#include "AxisLabel.h"

#include <charconv>

QString AxisLabelText(TKvR Value, const QLocale& Locale) {
  // Rounded from the extended value itself, correctly and whatever the C locale; the
  // largest extended values have 4933 digits before the point.
  char Digits[5000];
  const auto [End, Error] =
      std::to_chars(Digits, Digits + sizeof Digits, Value, std::chars_format::fixed, 2);
  QString Text = Error == std::errc() ? QString::fromLatin1(Digits, End - Digits)
                                      : QString::number(static_cast<double>(Value), 'f', 2);
  if (Text.contains(QLatin1Char('.'))) {
    while (Text.endsWith(QLatin1Char('0'))) Text.chop(1);
    if (Text.endsWith(QLatin1Char('.'))) Text.chop(1);
  }
  if (Text == QLatin1String("-0")) Text = QStringLiteral("0");
  Text.replace(QLatin1Char('.'), Locale.decimalPoint());
  return Text;
}
