// The table of named colours against Qt's own knowledge of the colour keywords.
#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>
#include <algorithm>
#include <string>

#include "ColorHex.h"
#include "NamedColors.h"

namespace {

TEST(NamedColors, AreTheCssKeywordsInAlphabeticalOrder) {
  QStringList keywords = QColor::colorNames();
  keywords.removeAll(QStringLiteral("transparent"));  // a keyword, but not a colour value
  // Sorting fixes the order of the expected list, so the comparison below checks the table's order
  // as well as its contents.
  keywords.sort();
  QStringList table;
  for (const TNamedColor& entry : NamedColors)
    table.append(QString::fromLatin1(entry.Name.data(), entry.Name.size()));
  EXPECT_EQ(table, keywords);
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  EXPECT_EQ(table.front(), QStringLiteral("aliceblue"));
  EXPECT_EQ(table.back(), QStringLiteral("yellowgreen"));
}

TEST(NamedColors, ValuesAreUppercaseHashCodesOfTheKeyword) {
  for (const TNamedColor& entry : NamedColors) {
    SCOPED_TRACE(std::string(entry.Name));
    const QColor reference = QColor::fromString(entry.Name);
    ASSERT_TRUE(reference.isValid());
    const QString value = QString::fromLatin1(entry.Value.data(), entry.Value.size());
    EXPECT_EQ(value, reference.name(QColor::HexRgb).toUpper());
    const TColor c = WebColorToColor(std::string(entry.Name));
    // TColor keeps red in the lowest byte, the reverse of the hash code. For aliceblue, #F0F8FF,
    // the low 24 bits are 0xFFF8F0: masking gives F0 for red, the shift by 8 gives F8 for green
    // and the shift by 16 gives FF for blue.
    EXPECT_EQ(int(c & 0xFF), reference.red());
    EXPECT_EQ(int((c >> 8) & 0xFF), reference.green());
    EXPECT_EQ(int((c >> 16) & 0xFF), reference.blue());
  }
}

}  // namespace
