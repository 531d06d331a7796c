#include "host/batch/ArchiveScan.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

// Archives bigger than this are not scanned (a QWK reply packet is far smaller).
constexpr size_t scanLimit = 256u * 1024 * 1024;

std::uint32_t le16(const std::string &bytes, size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

std::uint32_t le32(const std::string &bytes, size_t at) {
  return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

// The zero-terminated text at 'at', at most 'limit' bytes; false when no terminator is found.
bool textAt(const std::string &bytes, size_t at, size_t limit, std::string &text) {
  size_t end = bytes.find('\0', at);
  if (end == std::string::npos || end - at > limit)
    return false;
  text = bytes.substr(at, end - at);
  return true;
}

} // namespace

bool ArchiveScan::isSafeName(const std::string &name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\')
    return false;
  if (name.size() >= 2 && name[1] == ':')
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos)
      end = name.size();
    if (name.compare(start, end - start, "..") == 0)
      return false;
    start = end + 1;
  }
  return true;
}

bool ArchiveScan::entries(const std::string &path, Kind kind, std::vector<Entry> &list,
                          std::string &error) {
  list.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open the archive " + path;
    return false;
  }
  file.seekg(0, std::ios::end);
  std::streamoff size = file.tellg();
  if (size < 0 || static_cast<size_t>(size) > scanLimit) {
    error = "the archive is too big to check";
    return false;
  }
  file.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  file.read(bytes.data(), size);
  if (!file) {
    error = "cannot read the archive " + path;
    return false;
  }
  switch (kind) {
  case Kind::zip:
    return zipEntries(bytes, list, error);
  case Kind::arj:
    return arjEntries(bytes, list, error);
  case Kind::arc:
    return arcEntries(bytes, list, error);
  }
  return false;
}

// The central directory, found through its end record; unzip takes the names from it.
bool ArchiveScan::zipEntries(const std::string &bytes, std::vector<Entry> &list,
                             std::string &error) {
  constexpr size_t endRecordSize = 22;
  error = "not a ZIP archive";
  if (bytes.size() < endRecordSize)
    return false;
  size_t lowest = bytes.size() > endRecordSize + 65535 ? bytes.size() - endRecordSize - 65535 : 0;
  size_t end = std::string::npos;
  for (size_t at = bytes.size() - endRecordSize + 1; at-- > lowest;) {
    if (le32(bytes, at) == 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos)
    return false;
  std::uint32_t count = le16(bytes, end + 10);
  size_t at = le32(bytes, end + 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + 46 > bytes.size() || le32(bytes, at) != 0x02014b50)
      return false;
    std::uint32_t madeBy = le16(bytes, at + 4) >> 8;
    size_t nameLength = le16(bytes, at + 28);
    size_t extraLength = le16(bytes, at + 30);
    size_t commentLength = le16(bytes, at + 32);
    std::uint32_t external = le32(bytes, at + 38);
    if (at + 46 + nameLength > bytes.size())
      return false;
    Entry entry;
    entry.name = bytes.substr(at + 46, nameLength);
    std::uint32_t unixType = (external >> 16) & 0170000;
    // Unix-made entries carry their file type; anything but a file or folder is refused.
    if (madeBy == 3 && unixType != 0 && unixType != 0100000 && unixType != 0040000)
      entry.isLink = true;
    entry.isFolder = (!entry.name.empty() && entry.name.back() == '/') || unixType == 0040000;
    // 0xFFFFFFFF: the real size is in a ZIP64 field; counted as more than any limit.
    std::uint32_t unpacked = le32(bytes, at + 24);
    entry.size = unpacked == 0xFFFFFFFFu ? std::uint64_t(1) << 32 : unpacked;
    list.push_back(entry);
    at += 46 + nameLength + extraLength + commentLength;
  }
  error.clear();
  return true;
}

// ARJ: a main header, then one header per entry, each "60 EA", the basic header size and the
// basic header (its first byte the size of its fixed part, the name after that), a CRC,
// extended headers, then the packed data; a basic header size of 0 ends the archive.
bool ArchiveScan::arjEntries(const std::string &bytes, std::vector<Entry> &list,
                             std::string &error) {
  error = "not an ARJ archive";
  size_t at = 0;
  bool mainHeader = true;
  while (true) {
    if (at + 4 > bytes.size() || le16(bytes, at) != 0xEA60)
      return false;
    size_t basicSize = le16(bytes, at + 2);
    if (basicSize == 0)
      break;
    size_t basic = at + 4;
    if (basicSize > 2600 || basic + basicSize + 4 + 2 > bytes.size())
      return false;
    size_t fixedSize = static_cast<std::uint8_t>(bytes[basic]);
    if (fixedSize < 30 && !mainHeader)
      return false;
    std::string name;
    if (fixedSize >= basicSize || !textAt(bytes, basic + fixedSize, basicSize - fixedSize, name))
      return false;
    size_t next = basic + basicSize + 4; // the header's CRC
    bool special = false;
    while (true) {
      if (next + 2 > bytes.size())
        return false;
      size_t extendedSize = le16(bytes, next);
      next += 2;
      if (extendedSize == 0)
        break;
      if (next + extendedSize + 4 > bytes.size())
        return false;
      // 'U': a Unix special file (a link or a device).
      if (bytes[next] == 'U')
        special = true;
      next += extendedSize + 4;
    }
    if (!mainHeader) {
      std::uint8_t fileType = static_cast<std::uint8_t>(bytes[basic + 6]);
      Entry entry;
      entry.name = name;
      entry.isFolder = fileType == 3;
      entry.isLink = special || (fileType != 0 && fileType != 1 && fileType != 3);
      entry.size = le32(bytes, basic + 16);
      list.push_back(entry);
      next += le32(bytes, basic + 12); // the packed data
    }
    mainHeader = false;
    at = next;
  }
  error.clear();
  return true;
}

// ARC: per entry 1A, the method, a 13-byte name, the packed size, date, time, CRC and (for
// methods above 1) the unpacked size, then the packed data; method 0 ends the archive.
bool ArchiveScan::arcEntries(const std::string &bytes, std::vector<Entry> &list,
                             std::string &error) {
  error = "not an ARC archive";
  size_t at = 0;
  while (true) {
    if (at + 2 > bytes.size() || bytes[at] != 0x1A)
      return false;
    std::uint8_t method = static_cast<std::uint8_t>(bytes[at + 1]);
    if (method == 0)
      break;
    size_t headerSize = method == 1 ? 25 : 29;
    if (at + headerSize > bytes.size())
      return false;
    Entry entry;
    std::string field = bytes.substr(at + 2, 13);
    entry.name = field.substr(0, field.find('\0'));
    entry.size = method == 1 ? le32(bytes, at + 15) : le32(bytes, at + 25);
    list.push_back(entry);
    at += headerSize + le32(bytes, at + 15);
  }
  error.clear();
  return true;
}

bool ArchiveScan::isSafe(const std::string &path, Kind kind, std::string &error) {
  std::vector<Entry> list;
  if (!entries(path, kind, list, error))
    return false;
  for (const Entry &entry : list) {
    if (!isSafeName(entry.name)) {
      error = "the archive holds an entry outside its folder: " + entry.name;
      return false;
    }
    if (entry.isLink) {
      error = "the archive holds a link or special file: " + entry.name;
      return false;
    }
  }
  return true;
}
