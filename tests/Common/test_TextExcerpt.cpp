/*
 * Checks the short quotation of arbitrary text for messages: control characters, backslashes and
 * invalid UTF-8 bytes appear as escapes, and text beyond 40 characters is cut and ends in an
 * ellipsis. The limit counts source characters, so the escaped result can be longer.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextExcerpt.h"

TEST(TextExcerpt, QuotesShortTextEscapedAndCutsLongText) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Excerpt;
  } cases[] = {
      {"plain", "angle", "angle"},
      {"empty", "", ""},
      {"controls", std::string("a\nb\tc\rd\x01\x7f\\", 10), "a\\nb\\tc\\rd\\x01\\x7f\\\\"},
      {"nul", std::string("x\0y", 3), "x\\x00y"},
      {"UTF-8 kept whole", "cos \u03b1 \u2264 1", "cos \u03b1 \u2264 1"},
      {"broken UTF-8", "\xc3(\xff\xed\xa0\x80", "\\xc3(\\xff\\xed\\xa0\\x80"},
      {"exactly the limit", std::string(40, 'k'), std::string(40, 'k')},
      {"cut after the limit", std::string(41, 'k'), std::string(40, 'k') + "\u2026"},
      {"cut by characters, not bytes", std::string(20, 'a') + std::string(30, '\n'),
       std::string(20, 'a') + [] {
         std::string s;
         for (int k = 0; k < 20; ++k) s += "\\n";
         return s;
       }() + "\u2026"},
  };
  for (const TCase& c : cases) EXPECT_EQ(TextExcerpt(c.Text), c.Excerpt) << c.Name;
}

TEST(TextExcerpt, StaysShortForMegabytesOfText) {
  // Each of the 40 kept characters becomes the four bytes \x05, giving 160 bytes plus three for
  // the ellipsis.
  const std::string excerpt = TextExcerpt(std::string(3 << 20, '\x05'));
  EXPECT_EQ(excerpt.size(), 40 * 4 + std::string("\u2026").size());
}
