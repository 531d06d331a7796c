// Archive recognition before unpacking, over any file read as ZIP, ARJ and ARC: the header walk
// must end, and an archive the scan lets through must hold only names that stay below the
// unpacking folder and no links.
#include "host/batch/ArchiveScan.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// What "stays below the folder" means, spelt out: not empty, no root, no drive, no "..".
bool staysBelow(const std::string &name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\')
    return false;
  if (name.size() >= 2 && name[1] == ':')
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos)
      end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2)
      return false;
    start = end + 1;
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
