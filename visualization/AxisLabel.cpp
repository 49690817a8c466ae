#include "AxisLabel.h"

QString AxisLabelText(TKvR Value, const QLocale& Locale) {
  QString Text = QString::number(static_cast<double>(Value), 'f', 2);
  if (Text.contains(QLatin1Char('.'))) {
    while (Text.endsWith(QLatin1Char('0'))) Text.chop(1);
    if (Text.endsWith(QLatin1Char('.'))) Text.chop(1);
  }
  if (Text == QLatin1String("-0")) Text = QStringLiteral("0");
  Text.replace(QLatin1Char('.'), Locale.decimalPoint());
  return Text;
}
