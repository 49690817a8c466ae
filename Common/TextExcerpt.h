// Outside text quoted in a message: a short excerpt that fits one line whatever the text holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The characters per excerpt a message quotes.
inline constexpr std::size_t MaxExcerptCharacters = 40;

// Text (UTF-8) as a message may quote it: at most MaxCharacters characters, then "…" when the
// text goes on; control characters and DEL as \n, \r, \t or \xHH, a backslash as \\, and a byte
// that is not part of well-formed UTF-8 as \xHH (each escape counts as one character).
std::string TextExcerpt(std::string_view Text, std::size_t MaxCharacters = MaxExcerptCharacters);
