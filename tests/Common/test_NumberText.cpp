#include <gtest/gtest.h>

#include <QLocale>
#include <numbers>

#include "NumberText.h"

namespace {

// Sets the default locale for one test.
class LocaleScope {
 public:
  explicit LocaleScope(const QLocale& Locale) : FOld(QLocale()) { QLocale::setDefault(Locale); }
  ~LocaleScope() { QLocale::setDefault(FOld); }

 private:
  QLocale FOld;
};

TEST(NumberText, RealsShowFifteenSignificantDigitsWithTheLocaleSeparator) {
  EXPECT_EQ(RealToText15(std::numbers::pi / 2), QStringLiteral("1.5707963267949"));
  EXPECT_EQ(RealToText15(1), QStringLiteral("1"));
  EXPECT_EQ(RealToText15(1.0 / 3), QStringLiteral("0.333333333333333"));
  EXPECT_EQ(RealToTextFixed(-0.25, 4), QStringLiteral("-0.2500"));
  EXPECT_EQ(RealToTextFixed(12345.5, 4), QStringLiteral("12345.5000"));  // no group separator
  LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(RealToText15(std::numbers::pi / 2), QStringLiteral("1,5707963267949"));
  EXPECT_EQ(RealToTextFixed(12345.5, 4), QStringLiteral("12345,5000"));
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
  EXPECT_NE(TextToReal(QStringLiteral("1.5707963267949")), static_cast<long double>(std::numbers::pi / 2));
  LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(TextToReal(QStringLiteral("1,5")), 1.5L);
  EXPECT_THROW(TextToReal(QStringLiteral("1.5")), ERealConversion);
}

TEST(NumberText, RefusesWhatIsNotAFiniteNumberWithTheConversionMessage) {
  for (const char* text : {"", " ", "abc", "1,5", "1.2.3", "--1", "+-1", "e5", ".", "1e", "0x10", "inf", "-inf",
                           "infinity", "nan", "NaN", "1e400", "-1e400", "1e4000", "\u00BD"}) {
    const QString t = QString::fromUtf8(text);
    try {
      TextToReal(t);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ERealConversion& e) {
      EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("'%1' is not a valid floating point value").arg(t));
    }
  }
}

}  // namespace
