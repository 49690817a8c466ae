// The entry of a fuzz target: a function that takes any bytes and must neither crash nor hang
// nor take memory beyond measure. Under libFuzzer (QUADRELLE_LIBFUZZER) the function is the
// fuzzer's entry; in the ordinary test builds it is registered by name, and test_fuzz feeds it
// the seeds and every input that ever failed (tests/fuzz/<target>/, tests/fuzz/regressions/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TFuzzEntry = void (*)(const std::uint8_t* Data, std::size_t Size);

struct TFuzzTarget {
  std::string Name;
  TFuzzEntry Entry;
};

// The targets linked into this program.
std::vector<TFuzzTarget>& FuzzTargets();

struct TFuzzRegistration {
  TFuzzRegistration(const char* Name, TFuzzEntry Entry) { FuzzTargets().push_back({Name, Entry}); }
};

#ifdef QUADRELLE_LIBFUZZER
#define QUADRELLE_FUZZ_TARGET(Name, Entry)                                               \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) { \
    Entry(Data, Size);                                                                   \
    return 0;                                                                            \
  }
#else
#define QUADRELLE_FUZZ_TARGET(Name, Entry) \
  static const TFuzzRegistration FuzzRegistration##Entry(Name, Entry);
#endif
