// The label text of an axis value: the number pattern "0.##".
#pragma once

#include <QLocale>
#include <QString>

#include "KvStruct.h"

// Value rounded to at most two decimals, without trailing zeros, without a decimal point
// for whole numbers, with the locale's decimal separator and a leading "-" for negative
// values (a value that rounds to zero is written "0").
QString AxisLabelText(TKvR value, const QLocale& locale = QLocale());
// The same with at most Decimals decimals.
QString AxisLabelText(TKvR value, int Decimals, const QLocale& locale = QLocale());
