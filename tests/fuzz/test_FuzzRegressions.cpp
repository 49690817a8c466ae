// Every fuzz target is fed its seeds (tests/fuzz/<target>/) and every input that ever made it
// fail (tests/fuzz/regressions/<target>/), through the same entry libFuzzer calls: in the
// release and sanitizer builds, such an input must be read or refused, never crash or leak.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryTargetReadsItsSeedsAndPastFailures) {
  ASSERT_FALSE(FuzzTargets().empty());
  const fs::path root = QUADRELLE_FUZZ_DIR;
  for (const TFuzzTarget& target : FuzzTargets()) {
    std::size_t seeds = 0;
    for (const fs::path& dir : {root / target.Name, root / "regressions" / target.Name}) {
      if (!fs::is_directory(dir)) continue;
      for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        target.Entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (dir == root / target.Name) ++seeds;
      }
    }
    EXPECT_GT(seeds, 0u) << target.Name << " has no seeds in " << (root / target.Name);
  }
}

}  // namespace
