/*
 * Checks the conversion between numbers and text in both directions under several default locales.
 * Writing takes only the decimal separator from the locale and keeps ASCII digits and signs, while
 * reading also takes the locale's own digits, minus and exponent forms and throws ERealConversion
 * for text it refuses. The locale reaches the functions through Qt's process-wide default, which a
 * scope object sets and puts back, so that object must be alive during the calls it is meant for.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <numbers>

#include "NumberText.h"

namespace {

// Sets the default locale for one test.
class LocaleScope {
 public:
  // FOld is initialised before the body runs, so it holds the previous default, which the
  // destructor restores even when a failed assertion leaves the test early.
  explicit LocaleScope(const QLocale& Locale) : FOld(QLocale()) { QLocale::setDefault(Locale); }
  ~LocaleScope() { QLocale::setDefault(FOld); }

 private:
  QLocale FOld;
};

TEST(NumberText, RealsShowFifteenSignificantDigitsWithTheLocaleSeparator) {
  // π/2 is 1.570796326794896..., which at 15 significant digits rounds to 1.57079632679490; the
  // trailing zero is dropped.
  EXPECT_EQ(RealToText15(std::numbers::pi / 2), QStringLiteral("1.5707963267949"));
  EXPECT_EQ(RealToText15(1), QStringLiteral("1"));
  EXPECT_EQ(RealToText15(1.0 / 3), QStringLiteral("0.333333333333333"));
  EXPECT_EQ(RealToTextFixed(-0.25, 4), QStringLiteral("-0.2500"));
  EXPECT_EQ(RealToTextFixed(12345.5, 4), QStringLiteral("12345.5000"));  // no group separator
  LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(RealToText15(std::numbers::pi / 2), QStringLiteral("1,5707963267949"));
  EXPECT_EQ(RealToTextFixed(12345.5, 4), QStringLiteral("12345,5000"));
  EXPECT_EQ(RealToTextFixed(-0.25, 4), QStringLiteral("-0,2500"));
}

TEST(NumberText, ReadsNumbersInExtendedPrecision) {
  EXPECT_EQ(TextToReal(QStringLiteral("1")), 1.0L);
  EXPECT_EQ(TextToReal(QStringLiteral(" 2.5 ")), 2.5L);
  EXPECT_EQ(TextToReal(QStringLiteral("-0.5")), -0.5L);
  EXPECT_EQ(TextToReal(QStringLiteral("+4")), 4.0L);
  EXPECT_EQ(TextToReal(QStringLiteral("1e3")), 1000.0L);
  EXPECT_EQ(TextToReal(QStringLiteral(".5")), 0.5L);
  // Read as extended, so the 15-digit text of π/2 is not the double π/2.
  EXPECT_EQ(TextToReal(QStringLiteral("1.5707963267949")), 1.5707963267949L);
  EXPECT_NE(TextToReal(QStringLiteral("1.5707963267949")),
            static_cast<long double>(std::numbers::pi / 2));
  LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(TextToReal(QStringLiteral("1,5")), 1.5L);
  // The dot groups digits in German, so this text is refused instead of being read as 15.
  EXPECT_THROW(TextToReal(QStringLiteral("1.5")), ERealConversion);
}

TEST(NumberText, TooSmallValuesReadAsZero) {
  EXPECT_EQ(TextToReal(QStringLiteral("1e-400")), 1e-400L);  // still an extended value
  EXPECT_EQ(double(TextToReal(QStringLiteral("1e-400"))), 0.0);
  // 0.0001e-4950 is 1e-4954, below the smallest 80-bit extended value of about 3.6e-4951. The
  // exponent of the third text does not even fit a 64-bit integer.
  for (const char* text : {"1e-5000", "0.0001e-4950", "123e-99999999999999999999", "-1e-5000"}) {
    const long double v = TextToReal(QString::fromUtf8(text));
    EXPECT_EQ(v, 0.0L) << text;
    // Zero compares equal to negative zero, so the sign needs its own check.
    EXPECT_EQ(std::signbit(v), text[0] == '-') << text;
  }
}

TEST(NumberText, RefusesWhatIsNotAFiniteNumberWithTheConversionMessage) {
  // Large and small values are treated differently: 1e400 is refused although an 80-bit extended
  // could hold it, whereas 1e-400 is accepted above.
  for (const char* text : {"",        " ",
                           "abc",     "1,5",
                           "1.2.3",   "--1",
                           "+-1",     "e5",
                           ".",       "1e",
                           "0x10",    "inf",
                           "-inf",    "infinity",
                           "nan",     "NaN",
                           "1e400",   "-1e400",
                           "1e4000",  "1e5000",
                           "-1e5000", "1e99999999999999999999",
                           "\u00BD",  "1\u00A0000",
                           "\u0661,5"}) {
    const QString t = QString::fromUtf8(text);
    try {
      TextToReal(t);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ERealConversion& e) {
      EXPECT_EQ(QString::fromStdString(e.what()),
                QStringLiteral("'%1' is not a valid floating point value").arg(t));
    }
  }  // A long text is quoted as a short excerpt, its control characters escaped.
  try {
    // The newline counts as one of the 40 quoted characters although it prints as two, which
    // leaves room for 39 sevens.
    TextToReal(QStringLiteral("\n") + QString(100000, QLatin1Char('7')) + QStringLiteral("x"));
    ADD_FAILURE() << "accepted";
  } catch (const ERealConversion& e) {
    EXPECT_EQ(QString::fromStdString(e.what()),
              QStringLiteral("'\\n%1…' is not a valid floating point value")
                  .arg(QString(39, QLatin1Char('7'))));
  }
}

// Every number the program writes into an edit or a panel reads back, in every locale, to the
// double of the number written; and the locale's own way of writing it reads too.
class NumberTextLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(NumberTextLocale, WrittenNumbersReadBack) {
  const QLocale locale(QString::fromLatin1(GetParam()));
  LocaleScope scope(locale);
  QLocale own = locale;
  // Grouping would put separators into numbers such as 1234567.891. The option is set on a copy,
  // so the default locale stays as it is.
  own.setNumberOptions(QLocale::OmitGroupSeparator);
  const QString point = locale.decimalPoint();
  for (double v : {std::numbers::pi / 2, -1.0, -0.25, 1e-5, -2.5e-7, 1.5e300, -1234567.891, 0.0,
                   123456789012345.0, 4.0}) {
    const QString general = RealToText15(v), fixed = RealToTextFixed(v, 4);
    for (const QString& text : {general, fixed})
      for (QChar c : text)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'e' ||
                    point.contains(c))
            << text.toStdString();
    // The expected value goes through the 15-digit text, because those digits need not identify v:
    // π/2 comes back as 1.5707963267949. Likewise 1e-5 with four decimals is 0.0000 and reads back
    // as 0.
    const double generalValue = QString::number(v, 'g', 15).toDouble();
    EXPECT_EQ(double(TextToReal(general)), generalValue) << general.toStdString();
    EXPECT_EQ(double(TextToReal(fixed)), QString::number(v, 'f', 4).toDouble())
        << fixed.toStdString();
    const QString localeForm = own.toString(v, 'g', 15);
    EXPECT_EQ(double(TextToReal(localeForm)), generalValue) << localeForm.toStdString();
  }
  EXPECT_EQ(RealToTextFixed(-0.25, 4), QStringLiteral("-0") + point + QStringLiteral("2500"));
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberTextLocale,
                         ::testing::Values("de_DE", "sv_SE", "fi_FI", "ar_EG", "fa_IR", "en_US"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           // Test names may hold only letters, digits and underscores, which
                           // locale names such as de_DE satisfy.
                           return std::string(Info.param);
                         });

// The forms a locale writes itself: its minus sign, its digits, its exponent.
TEST(NumberText, ReadsTheLocalesOwnForms) {
  struct TCase {
    const char* Locale;
    const char* Text;
    long double Value;
  };
  // The Swedish 1×10^−05 is 1e-5, and in the Arabic form of -2 an invisible direction mark
  // precedes the minus.
  const TCase cases[] = {
      {"sv_SE", "\u22121", -1.0L},       {"sv_SE", "1\u00D710^\u221205", 1e-5L},
      {"fi_FI", "\u22120,25", -0.25L},   {"ar_EG", "\u0661\u066B\u0665", 1.5L},
      {"ar_EG", "\u061C-\u0662", -2.0L}, {"fa_IR", "\u06F1\u066B\u06F5", 1.5L},
      {"de_DE", "-1,5E3", -1500.0L},
  };
  for (const TCase& c : cases) {
    LocaleScope scope{QLocale(QString::fromLatin1(c.Locale))};
    EXPECT_EQ(TextToReal(QString::fromUtf8(c.Text)), c.Value) << c.Locale << " " << c.Text;
  }
}

}  // namespace
