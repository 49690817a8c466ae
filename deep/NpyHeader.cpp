/*
 * Reads the header of a NumPy .npy array in three steps. NpyHeaderLength checks the leading bytes
 * and yields the length of the dictionary text, ParseNpyHeader parses that text, and
 * NpyElementCount multiplies the resulting shape under a limit. The parser walks the text once
 * with a single cursor, and input it does not accept ends in Fail, which throws ENpyHeader.
 */
#include "NpyHeader.h"

#include <cstring>

#include "TextExcerpt.h"

namespace {

[[noreturn]] void Fail(const std::string& What) { throw ENpyHeader(".npy header: " + What); }

// The largest header this reader takes (NumPy writes a few hundred bytes).
constexpr std::size_t kMaxHeaderLength = 1 << 16;

// Keeps a view of the text, not a copy, so the text must outlive the parser. FAt is the next
// unread character; each method that reads a value starts there and leaves it just past what it
// took.
class TDictionaryParser {
 public:
  explicit TDictionaryParser(std::string_view Text) : FText(Text) {}

  // The keys may come in any order, but each must appear exactly once. A comma before the closing
  // brace is accepted, because the loop tests for '}' again after it.
  TNpyHeader Parse() {
    TNpyHeader header;
    bool seen[3] = {false, false, false};
    Blanks();
    Expect('{');
    for (;;) {
      Blanks();
      if (Peek() == '}') break;
      const std::string key = String();
      Blanks();
      Expect(':');
      Blanks();
      int index = -1;
      if (key == "descr") {
        index = 0;
        header.Descr = String();
      } else if (key == "fortran_order") {
        index = 1;
        header.FortranOrder = Boolean();
      } else if (key == "shape") {
        index = 2;
        header.Shape = Tuple();
      } else {
        Fail("unknown key '" + TextExcerpt(key) + "'");
      }
      // The index is never -1 here, since Fail does not return for an unknown key.
      if (seen[index]) Fail("duplicate key '" + key + "'");
      seen[index] = true;
      Blanks();
      if (Peek() == ',') {
        ++FAt;
        continue;
      }
      if (Peek() != '}') Fail("',' or '}' expected at offset " + std::to_string(FAt));
    }
    ++FAt;  // '}'
    if (!seen[0]) Fail("no 'descr'");
    if (!seen[1]) Fail("no 'fortran_order'");
    if (!seen[2]) Fail("no 'shape'");
    // Spaces pad the header; a newline ends it.
    if (FText.empty() || FText.back() != '\n') Fail("not ended by a newline");
    // The bound stops one short of the end, leaving out the final newline already checked.
    for (; FAt + 1 < FText.size(); ++FAt)
      if (FText[FAt] != ' ') Fail("text after the dictionary");
    return header;
  }

 private:
  // The '\0' given at the end matches no expected character, so cut text fails in the caller
  // instead of being read past its end.
  char Peek() const { return FAt < FText.size() ? FText[FAt] : '\0'; }
  void Blanks() {
    while (FAt < FText.size() && (FText[FAt] == ' ' || (FText[FAt] == '\n' && FAt + 1 < FText.size())))
      ++FAt;
  }
  void Expect(char C) {
    if (Peek() != C)
      Fail(std::string("'") + C + "' expected at offset " + std::to_string(FAt));
    ++FAt;
  }
  // A Python string literal in single or double quotes, without escapes.
  std::string String() {
    const char quote = Peek();
    if (quote != '\'' && quote != '"') Fail("a string expected at offset " + std::to_string(FAt));
    const std::size_t end = FText.find(quote, FAt + 1);
    if (end == std::string_view::npos) Fail("an unended string");
    const std::string_view text = FText.substr(FAt + 1, end - FAt - 1);
    // The closing quote was searched for without regard to escapes: 'a\'b' would end after the
    // backslash, so a backslash is refused rather than misread.
    if (text.find('\\') != std::string_view::npos) Fail("an escape in a string");
    FAt = end + 1;
    return std::string(text);
  }
  bool Boolean() {
    for (const auto& [word, value] : {std::pair{"True", true}, std::pair{"False", false}})
      if (FText.substr(FAt, std::strlen(word)) == word) {
        FAt += std::strlen(word);
        return value;
      }
    Fail("True or False expected at offset " + std::to_string(FAt));
  }
  // (), (N,) or (N, M, ...) with an optional comma after the last.
  std::vector<std::uint64_t> Tuple() {
    std::vector<std::uint64_t> shape;
    Expect('(');
    for (;;) {
      Blanks();
      if (Peek() == ')') break;
      shape.push_back(Whole());
      Blanks();
      if (Peek() == ',') {
        ++FAt;
        continue;
      }
      if (Peek() != ')') Fail("',' or ')' expected at offset " + std::to_string(FAt));
    }
    // Python's one-element tuple needs its comma: (5) is a number.
    if (shape.size() == 1 && FText[FAt - 1] != ',') {
      // For (5, ) the walk back crosses the space and finds the comma; for (5 ) it meets the digit
      // and fails.
      std::size_t k = FAt;
      while (FText[k - 1] == ' ') --k;
      if (FText[k - 1] != ',') Fail("a shape that is not a tuple");
    }
    ++FAt;
    return shape;
  }
  std::uint64_t Whole() {
    if (Peek() < '0' || Peek() > '9') Fail("a whole number expected at offset " + std::to_string(FAt));
    std::uint64_t value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      const unsigned digit = unsigned(Peek() - '0');
      // Tests for overflow before multiplying: after 1844674407370955161 a digit 5 still fits,
      // giving UINT64_MAX, while a 6 is refused.
      if (value > (UINT64_MAX - digit) / 10) Fail("a dimension out of range");
      value = value * 10 + digit;
      ++FAt;
    }
    return value;
  }

  std::string_view FText;
  std::size_t FAt = 0;
};

}  // namespace

std::size_t NpyHeaderLength(std::string_view Prefix) {
  if (Prefix.size() < 8 || Prefix.substr(0, 6) != std::string_view("\x93NUMPY", 6))
    Fail("not a .npy array");
  const unsigned char major = static_cast<unsigned char>(Prefix[6]),
                      minor = static_cast<unsigned char>(Prefix[7]);
  if (major < 1 || major > 3 || minor != 0)
    Fail("version " + std::to_string(major) + "." + std::to_string(minor) + " is not known");
  if (Prefix.size() < NpyPrefixBytes(major)) Fail("the header's length is cut");
  const auto* p = reinterpret_cast<const unsigned char*>(Prefix.data()) + 8;
  // The length is little-endian, two bytes in version 1 and four from version 2: bytes 0x76 0x00
  // give 118.
  std::size_t length = p[0] | std::size_t(p[1]) << 8;
  if (major >= 2) length |= std::size_t(p[2]) << 16 | std::size_t(p[3]) << 24;
  if (length > kMaxHeaderLength) Fail("a header of " + std::to_string(length) + " bytes");
  return length;
}

TNpyHeader ParseNpyHeader(std::string_view Header) { return TDictionaryParser(Header).Parse(); }

std::uint64_t NpyElementCount(const std::vector<std::uint64_t>& Shape, std::uint64_t Limit) {
  std::uint64_t count = 1;
  for (std::uint64_t n : Shape) {
    // Zeros are looked for first, so an empty array gives 0 even when its other dimensions are
    // huge, and count below never becomes a zero divisor.
    if (n == 0) return 0;
  }
  for (std::uint64_t n : Shape) {
    // Dividing avoids an overflowing product: with Limit 100 and count 7, n may be at most 14. An
    // empty shape skips the loop and counts as one element.
    if (n > Limit / count) Fail("an array larger than its data");
    count *= n;
  }
  return count;
}
