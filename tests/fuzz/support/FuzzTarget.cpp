/*
 * Keeps the list of registered targets and hands each failed check to one replaceable handler.
 */
#include "tests/fuzz/support/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

namespace {

void abortOnFailure(const char *file, int line, const std::string &message) {
  std::fprintf(stderr, "%s:%d: %s\n", file, line, message.c_str());
  std::abort();
}

FuzzFailureHandler failureHandler = abortOnFailure;

} // namespace

// The list is made on the first call, because registrations in other files may run before this
// file's own statics are set up.
std::vector<FuzzTarget> &fuzzTargets() {
  static std::vector<FuzzTarget> targets;
  return targets;
}

void setFuzzFailureHandler(FuzzFailureHandler handler) {
  // Null brings the aborting handler back.
  failureHandler = handler != nullptr ? handler : abortOnFailure;
}

void fuzzFailure(const char *file, int line, const std::string &message) {
  // Messages quote pieces of the input: keep them to a readable length.
  constexpr size_t longest = 240;
  failureHandler(file, line,
                 message.size() <= longest ? message : message.substr(0, longest) + "...");
}
