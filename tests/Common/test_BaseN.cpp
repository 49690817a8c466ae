/*
 * Checks number and colour parsing from text, from single digits up to web colour names. Two
 * parameter tables drive BaseNToInt, one for values and one for the exact error text, and the
 * plain tests below cover the hex and colour helpers. The error of an unknown colour name is the
 * same base-N message that the second table checks, so a change of its wording shows up in both
 * places.
 */
#include <gtest/gtest.h>

#include <string>

#include "BaseN.h"
#include "ColorHex.h"
#include "NamedColors.h"
#include "Size.h"

namespace {

struct TBaseNCase {
  const char* Name;
  std::string Text;
  int Base;
  std::int32_t Expected;
};

class BaseNValues : public ::testing::TestWithParam<TBaseNCase> {};

TEST_P(BaseNValues, ReadsTheDigits) {
  EXPECT_EQ(BaseNToInt(GetParam().Text, GetParam().Base), GetParam().Expected);
}

// Values wrap to 32 bits: FFFFFFFF is 2^32 - 1 and reads as -1, while 100000000 is 2^32 and reads
// as 0. The expected 0777 is itself an octal literal, 511. Name becomes part of the test name, so
// it must be unique in the table and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BaseNValues,
    ::testing::Values(TBaseNCase{"LowerHex", "ff", 16, 255}, TBaseNCase{"Binary", "101", 2, 5},
                      TBaseNCase{"Base36Z", "Z", 36, 35}, TBaseNCase{"Empty", "", 10, 0},
                      TBaseNCase{"EightFWrapToMinusOne", "FFFFFFFF", 16, -1},
                      TBaseNCase{"OneAndEightZerosWrapToZero", "100000000", 16, 0},
                      TBaseNCase{"MixedCase", "aBc", 16, 0xABC},
                      TBaseNCase{"LeadingZeros", "000777", 8, 0777}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TBaseNErrorCase {
  const char* Name;
  std::string Text;
  int Base;
  std::string Message;
};

class BaseNErrors : public ::testing::TestWithParam<TBaseNErrorCase> {};

TEST_P(BaseNErrors, RaiseTheMessageOfTheFirstBadCharacter) {
  try {
    BaseNToInt(GetParam().Text, GetParam().Base);
    // Reached only when nothing was thrown; without it a call that accepts bad text would pass
    // unnoticed.
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().Message);
  }
}

// There are two messages: x is a digit of some larger base and so is "not used in base 16", while
// a minus or a space is no digit at all. A two-byte UTF-8 character is quoted whole, a lone lead
// byte as that byte.
INSTANTIATE_TEST_SUITE_P(
    Table, BaseNErrors,
    ::testing::Values(
        TBaseNErrorCase{"DigitNotInBinary", "12", 2, "The base-N digit 2 is not used in base 2."},
        TBaseNErrorCase{"Minus", "1-2", 10, "Invalid base-N digit: -"},
        TBaseNErrorCase{"Space", " 1", 10, "Invalid base-N digit:  "},
        TBaseNErrorCase{"FirstBadWins", "1x-", 16, "The base-N digit x is not used in base 16."},
        TBaseNErrorCase{"WholeUtf8Character", "1\xC3\xA9", 16, "Invalid base-N digit: \xC3\xA9"},
        TBaseNErrorCase{"BrokenUtf8Byte", "\xC3", 16, "Invalid base-N digit: \xC3"},
        TBaseNErrorCase{"BaseZero", "0", 0, "The base-N digit 0 is not used in base 0."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(HexStrToInt, DropsEveryHashAndDollar) {
  EXPECT_EQ(HexStrToInt("#FF8000"), 0xFF8000);
  EXPECT_EQ(HexStrToInt("$ff8000"), 0xFF8000);
  EXPECT_EQ(HexStrToInt("F#F"), 255);
  EXPECT_EQ(HexStrToInt("#$#"), 0);
}

TEST(ColorHex, RoundTripsRedGreenBlue) {
  // Red sits in the low byte of a TColor, the reverse of the text order, so "#FF8000" becomes
  // 0x000080FF.
  const TColor c = HexToColor("#FF8000");
  EXPECT_EQ(c & 0xFFu, 0xFFu);
  EXPECT_EQ((c >> 8) & 0xFFu, 0x80u);
  EXPECT_EQ((c >> 16) & 0xFFu, 0x00u);
  EXPECT_EQ(ColorToHex(c), "FF8000");
  EXPECT_EQ(ColorToHex(0x00563412), "123456");
  EXPECT_EQ(ColorToHex(0xFF000000), "000000");  // the top byte is not part of the code
  EXPECT_EQ(HexToColor("1FF8000"), c);          // bits above 23 dropped
  EXPECT_EQ(HexToColor(""), 0u);
}

// The first two cases straddle the limit: 127 + 128 + 128 = 383 is dark, 128 * 3 = 384 is not.
TEST(IsDarkColor, IsTheByteSumBelow384) {
  EXPECT_TRUE(IsDarkColor(0x007F8080));
  EXPECT_FALSE(IsDarkColor(0x00808080));
  EXPECT_TRUE(IsDarkColor(0xFF000000));  // top byte ignored
  EXPECT_FALSE(IsDarkColor(0x00FFFFFF));
}

TEST(WebColorToColor, NamesIgnoreCaseAndOtherTextsAreHex) {
  EXPECT_EQ(WebColorToColor("AliceBlue"), HexToColor("#F0F8FF"));
  EXPECT_EQ(WebColorToColor("darkgoldenrod"), HexToColor("#B8860B"));
  EXPECT_EQ(WebColorToColor("808080"), 0x00808080u);
  try {
    WebColorToColor("nosuchcolour");
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "The base-N digit n is not used in base 16.");
  }
}

TEST(MakeSize, IsWidthThenHeight) {
  const TKvSize size = MakeSize(640, -3);
  EXPECT_EQ(size.Width, 640);
  EXPECT_EQ(size.Height, -3);
}

}  // namespace
