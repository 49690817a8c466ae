/*
 * Consumes the text from the front, one character per pass, copying or escaping it until the text
 * or the character budget runs out. SequenceLength validates the leading bytes; when it returns 0,
 * a single byte is written as hex and decoding resumes at the next one.
 */
#include "TextExcerpt.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of Text (1 to 4), or 0.
std::size_t SequenceLength(std::string_view Text) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(Text[k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range (RFC 3629)
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // These bounds exclude overlong forms after E0 and surrogates after ED: ED A0 80 yields 0 and
    // comes out as three hex escapes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads of later bytes, which a truncated sequence lacks.
  if (Text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return length;
}

void AppendHex(std::string& Out, unsigned char Byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  Out += "\\x";
  Out += kDigits[Byte >> 4];
  Out += kDigits[Byte & 0xF];
}

}  // namespace

std::string TextExcerpt(std::string_view Text, std::size_t MaxCharacters) {
  std::string out;
  std::size_t characters = 0;
  while (!Text.empty()) {
    // Tested only while text remains, so a text of exactly MaxCharacters gets no ellipsis.
    if (characters == MaxCharacters) return out + "\u2026";
    const unsigned char c = static_cast<unsigned char>(Text[0]);
    std::size_t length = SequenceLength(Text);
    if (length == 0) {
      AppendHex(out, c);
      length = 1;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      AppendHex(out, c);
    } else {
      out.append(Text.substr(0, length));
    }
    Text.remove_prefix(length);
    ++characters;
  }
  return out;
}
