#pragma once

#include <string>
#include <vector>

// Writes a new ZIP archive of plain files inside the host, the archive `zip -q -j -X` makes of
// them: each file under its bare name, in the order given, deflated (zlib, level 6) or stored
// when deflating does not make it smaller; DOS times from the files' modification times, Unix
// modes, no extra fields. A packet build waits for this step, so large files are deflated in
// pieces on every core at once: each piece takes the 32 KB before it as its dictionary and ends
// on a byte boundary (a sync flush), so that the pieces join into one deflate stream, and the
// archive's bytes do not depend on the number of threads.
//
// The archive is written under a temporary name in its folder and renamed when complete: a
// failed run leaves no archive and no temporary file. Plain ZIP only (no zip64): every file and
// the archive below 4 GB, at most 65,535 files.
class ZipWriter {
public:
  struct Entry {
    std::string path; // the file on Linux
    std::string name; // its name in the archive
  };

  // threads 0: one per core. False with a message when a file cannot be read or the archive
  // cannot be written.
  static bool write(const std::string &archive, const std::vector<Entry> &entries, unsigned threads,
                    std::string &error);
};
