// Archive recognition before unpacking, over any file read as ZIP, ARJ and ARC: the header walk
// must end, and an archive the scan lets through must hold only names that stay below the
// unpacking folder and no links.
#include "host/batch/ArchiveScan.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <string>
#include <vector>

namespace {

// What "stays below the folder" means, reckoned as a walk through the name's parts: it starts
// neither at the root nor on a drive, and no ".." climbs above the folder where the walk began.
bool staysBelow(const std::string &name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') == 1)
    return false;
  int depth = 0;
  std::string part;
  for (char c : name + "/") {
    if (c != '/' && c != '\\') {
      part += c;
    } else {
      if (part == "..")
        --depth;
      else if (!part.empty() && part != ".")
        ++depth;
      if (depth < 0)
        return false;
      part.clear();
    }
  }
  return true;
}

void fuzzArchiveScan(const uint8_t *data, size_t size) {
  Scratch::makeFolder("SCAN");
  Scratch::writeFile("SCAN/UPLOAD.BIN", std::string(reinterpret_cast<const char *>(data), size));
  const std::string path = Scratch::path("SCAN/UPLOAD.BIN");
  for (ArchiveScan::Kind kind :
       {ArchiveScan::Kind::zip, ArchiveScan::Kind::arj, ArchiveScan::Kind::arc}) {
    std::vector<ArchiveScan::Entry> entries;
    std::string error;
    bool listed = ArchiveScan::entries(path, kind, entries, error);
    if (!listed)
      FUZZ_CHECK(!error.empty(), "a refused archive without a message");
    for (const ArchiveScan::Entry &entry : entries)
      if (ArchiveScan::isSafeName(entry.name))
        FUZZ_CHECK(staysBelow(entry.name), "a name taken as safe: " + entry.name);
    std::string safeError;
    if (ArchiveScan::isSafe(path, kind, safeError)) {
      FUZZ_CHECK(listed, "a safe archive whose entries cannot be listed");
      for (const ArchiveScan::Entry &entry : entries) {
        FUZZ_CHECK(staysBelow(entry.name), "a safe archive holds " + entry.name);
        FUZZ_CHECK(!entry.isLink, "a safe archive holds the link " + entry.name);
      }
    }
  }
}

FuzzRegistration registration("archive_scan", fuzzArchiveScan);

} // namespace
