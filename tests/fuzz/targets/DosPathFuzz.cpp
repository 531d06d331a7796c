// The DOS path layer over any path text and any wildcard pattern: a path on drive C: (also one
// relative to the current folder, or from the drive's root) must resolve inside the drive's
// folder whatever its ".." and separators; a path on a drive that is not mapped must fail;
// a resolved path must come back through toDos; a pattern match must end and "*.*" must
// match every name.
#include "common/DosError.h"
#include "common/DosPath.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cctype>
#include <string>
#include <unistd.h>

namespace {

bool isInside(const std::string &path, const std::string &root) {
  return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

void checkPath(const std::string &text) {
  const std::string &root = Scratch::root();
  DosPath::Resolved resolved;
  int error = DosPath::resolve(text.c_str(), resolved);
  bool hasDrive =
      text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
  bool onC = hasDrive && (text[0] == 'C' || text[0] == 'c');
  if (hasDrive && !onC) {
    FUZZ_CHECK(error != 0, "a drive that is not mapped resolves: " + text);
    return;
  }
  if (text.empty()) {
    FUZZ_CHECK(error != 0, "the empty path resolves");
    return;
  }
  bool linuxAbsolute = !hasDrive && text[0] == '/';
  if (error != 0) {
    FUZZ_CHECK(error == dosPathNotFound, "unexpected error " + std::to_string(error));
    return;
  }
  if (linuxAbsolute)
    return;
  // Everything else names drive C:, the current drive (the current folder lies inside it).
  FUZZ_CHECK(isInside(resolved.linuxPath, root),
             "'" + text + "' leaves the drive: " + resolved.linuxPath);
  FUZZ_CHECK(resolved.linuxPath.find("/../") == std::string::npos &&
                 resolved.linuxPath.find("/./") == std::string::npos,
             "dot components are left in " + resolved.linuxPath);
  if (resolved.exists)
    FUZZ_CHECK(resolved.directoryExists, "an existing entry below a missing folder");

  std::string dos;
  FUZZ_CHECK(DosPath::toDos(resolved.linuxPath, dos), "a path inside the drive has a DOS form");
  DosPath::Resolved again;
  FUZZ_CHECK(DosPath::resolve(dos.c_str(), again) == 0, "the DOS form resolves: " + dos);
  FUZZ_CHECK(again.linuxPath == resolved.linuxPath,
             "'" + dos + "' resolves elsewhere: " + again.linuxPath);
  DosPath::exists(text.c_str());
  DosPath::isDirectory(text.c_str());
  DosPath::Resolved directory;
  DosPath::resolveDirectory(text.c_str(), directory);
}

void fuzzDosPath(const uint8_t *data, size_t size) {
  static bool prepared = [] {
    Scratch::makeFolder("DOS/Sub/Deeper");
    Scratch::makeFolder("DOS/sub");
    Scratch::makeFolder("Other");
    Scratch::writeFile("DOS/Sub/File.Txt", "x");
    Scratch::writeFile("DOS/FILE.TXT", "x");
    return true;
  }();
  (void)prepared;
  FuzzInput input(data, size);
  std::string path = input.until(0);
  std::string pattern = input.until(0);
  std::string name = input.rest();

  char previous[4096];
  bool hasPrevious = getcwd(previous, sizeof previous) != nullptr;
  if (chdir(Scratch::path("DOS/Sub").c_str()) != 0)
    FUZZ_CHECK(false, "chdir into the scratch drive");
  checkPath(path);
  if (hasPrevious && chdir(previous) != 0)
    FUZZ_CHECK(false, "chdir back");

  bool matched = DosPath::matchesPattern(pattern.c_str(), name.c_str());
  FUZZ_CHECK(DosPath::matchesPattern("*.*", name.c_str()), "*.* must match " + name);
  if (pattern == name && pattern.find_first_of("*?") == std::string::npos)
    FUZZ_CHECK(matched, "a name must match itself: " + name);
}

FuzzRegistration registration("dos_path", fuzzDosPath);

} // namespace
