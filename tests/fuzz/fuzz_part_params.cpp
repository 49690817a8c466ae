// A part file's parameters (params.json), which the archive's CRC keeps from mutations of the
// whole file.
#include <stdexcept>
#include <string>

#include "FuzzTarget.h"
#include "PartFile.h"

namespace {

void FuzzPartParams(const std::uint8_t* Data, std::size_t Size) {
  try {
    ParseDeepParams(std::string(reinterpret_cast<const char*>(Data), Size));
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

QUADRELLE_FUZZ_TARGET("part_params", FuzzPartParams)
