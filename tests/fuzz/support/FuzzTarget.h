#pragma once
// The entry functions of the fuzz targets. Each target is one function that takes a whole input
// (the bytes of a file, a key stream, a batch text) and runs it through the real parser. The
// same function runs under libFuzzer (fuzz_NAME, built with TVX_FUZZ) and in the ordinary test
// run, where fuzz_regression_tests replays every seed and every finding through it.
//
//   static void fuzzProfile(const uint8_t *data, size_t size) { ... FUZZ_CHECK(ok, "text"); }
//   static FuzzRegistration registration("profile_file", fuzzProfile);
//
// FUZZ_CHECK states what must hold for any input (a parser's documented promise); a failure
// aborts under the fuzzer and fails the replayed test in the ordinary run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzEntry = void (*)(const uint8_t *data, size_t size);

struct FuzzTarget {
  std::string name;
  FuzzEntry entry;
};

// The targets linked into this binary, in the order they registered.
std::vector<FuzzTarget> &fuzzTargets();

struct FuzzRegistration {
  FuzzRegistration(const char *name, FuzzEntry entry) { fuzzTargets().push_back({name, entry}); }
};

// What happens when a check fails: the default prints the message and aborts (libFuzzer then
// keeps the input as a crash); the regression test records it instead.
using FuzzFailureHandler = void (*)(const char *file, int line, const std::string &message);
void setFuzzFailureHandler(FuzzFailureHandler handler);
void fuzzFailure(const char *file, int line, const std::string &message);

#define FUZZ_CHECK(condition, message)                                                             \
  do {                                                                                             \
    if (!(condition))                                                                              \
      fuzzFailure(__FILE__, __LINE__, std::string("check failed: " #condition ": ") + (message));  \
  } while (0)
