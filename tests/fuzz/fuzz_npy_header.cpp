// The .npy header: the prefix (magic, version, length) and the dictionary after it.
#include <string_view>

#include "FuzzTarget.h"
#include "NpyHeader.h"

namespace {

void FuzzNpyHeader(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
  try {
    const std::size_t length = NpyHeaderLength(bytes);
    const std::size_t prefix = NpyPrefixBytes(static_cast<unsigned char>(bytes[6]));
    if (prefix + length > bytes.size()) return;
    const TNpyHeader header = ParseNpyHeader(bytes.substr(prefix, length));
    NpyElementCount(header.Shape, bytes.size());
  } catch (const ENpyHeader&) {
  }
}

}  // namespace

QUADRELLE_FUZZ_TARGET("npy_header", FuzzNpyHeader)
