#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the entry list of an archive (ZIP, ARJ or ARC) without unpacking it, so that an archive
// whose entries could land outside the folder it is unpacked in is refused before any archiver
// runs. Only the headers are read; a file that does not parse as the kind is refused too.
class ArchiveScan {
public:
  enum class Kind { zip, arj, arc };

  struct Entry {
    std::string name;
    bool isLink = false; // a symbolic link, hard link or device (ZIP Unix modes, ARJ types)
    bool isFolder = false;
    std::uint64_t size = 0; // unpacked size as the header gives it (2^32 for a ZIP64 entry)
  };

  // The entries of the archive at a Linux path; false with a message in error when the file
  // cannot be read or is not an archive of that kind.
  static bool entries(const std::string &path, Kind kind, std::vector<Entry> &list,
                      std::string &error);

  // A name that stays below the folder it is unpacked in: not empty, not absolute (no leading
  // "/" or "\", no drive letter), no ".." component.
  static bool isSafeName(const std::string &name);

  // entries() and isSafeName() and no links: true when the archive may be unpacked.
  static bool isSafe(const std::string &path, Kind kind, std::string &error);

private:
  static bool zipEntries(const std::string &bytes, std::vector<Entry> &list, std::string &error);
  static bool arjEntries(const std::string &bytes, std::vector<Entry> &list, std::string &error);
  static bool arcEntries(const std::string &bytes, std::vector<Entry> &list, std::string &error);
};
