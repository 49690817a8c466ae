// A part file as a whole: the ZIP directory, the members' sizes, the parameters and the arrays'
// .npy headers and data. The bytes are read from a file in memory (memfd), as from disk.
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "FuzzTarget.h"
#include "PartFile.h"

namespace {

void FuzzPartFile(const std::uint8_t* Data, std::size_t Size) {
  const int fd = memfd_create("part", MFD_CLOEXEC);
  if (fd < 0) return;
  std::size_t written = 0;
  while (written < Size) {
    const ssize_t n = write(fd, Data + written, Size - written);
    if (n <= 0) break;
    written += std::size_t(n);
  }
  try {
    ReadDeepPart("/proc/self/fd/" + std::to_string(fd));
  } catch (const std::runtime_error&) {
  }
  close(fd);
}

}  // namespace

QUADRELLE_FUZZ_TARGET("part_file", FuzzPartFile)
