// The header of NumPy's .npy format, read strictly: the magic "\x93NUMPY", the version (1.0,
// 2.0 or 3.0), the header's length (2 bytes in version 1, 4 bytes after), and the header, a
// Python dictionary literal with exactly the keys 'descr' (a string), 'fortran_order' (True or
// False) and 'shape' (a tuple of whole numbers), each once, padded with spaces and ended by a
// newline. Every reader of .npy data takes its header from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A header that is not one of .npy; the message says what is wrong.
class ENpyHeader : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TNpyHeader {
  std::string Descr;  // the array's type, '<i4' say
  bool FortranOrder = false;
  std::vector<std::uint64_t> Shape;
};

// The bytes before the header: 10 in version 1, 12 in versions 2 and 3.
inline constexpr std::size_t NpyPrefixBytes(unsigned char MajorVersion) {
  return MajorVersion == 1 ? 10 : 12;
}
// The header's length from the prefix's first NpyPrefixBytes bytes (Prefix holds at least 8:
// the magic and the version tell how many the prefix has). ENpyHeader for a wrong magic or an
// unknown version.
std::size_t NpyHeaderLength(std::string_view Prefix);

// The dictionary of Header (the text after the prefix). ENpyHeader for anything else.
TNpyHeader ParseNpyHeader(std::string_view Header);

// The elements of an array of that shape (1 for the shape ()), or ENpyHeader when the count
// exceeds Limit.
std::uint64_t NpyElementCount(const std::vector<std::uint64_t>& Shape, std::uint64_t Limit);
