// libFuzzer's entry for a fuzz_NAME binary: it links exactly one target, which registered itself.
#include "tests/fuzz/support/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static FuzzEntry entry = [] {
    if (fuzzTargets().size() != 1) {
      std::fprintf(stderr, "a fuzz binary links exactly one target (%zu here)\n",
                   fuzzTargets().size());
      std::abort();
    }
    return fuzzTargets().front().entry;
  }();
  entry(data, size);
  return 0;
}
