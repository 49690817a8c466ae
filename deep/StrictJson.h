// JSON text read strictly, through nlohmann's parser: what that parser would take silently (a
// duplicate key keeps the last value, a number below the range of a double becomes zero) is
// refused here.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

// The value of Text. Refuses, with std::runtime_error "JSON: ..." on one line: text that is not
// one JSON value (naming the offset of the fault), an object with a duplicate key, a value
// nested deeper than MaxDepth (the outermost value is at depth 0), a leading byte order mark,
// and a number a double cannot hold (beyond its range, or not zero but rounding to zero).
// Numbers keep what their text says: an integer with a minus sign is a signed integer (so
// "-0" is the signed integer 0, "0" the unsigned one), one without an unsigned integer, and a
// number with a fraction or an exponent (or an integer beyond 64 bits) is the double nearest
// to its text.
nlohmann::json ParseStrictJson(std::string_view Text, std::size_t MaxDepth);

// The double nearest to the text of Number, a JSON number from ParseStrictJson: -0.0 for "-0".
double JsonDouble(const nlohmann::json& Number);
