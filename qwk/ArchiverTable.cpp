/*
 * Links archiver numbers and table rows in both directions: recognise tries each row's signature
 * against an opened file and returns a 1-based number, and row turns such a number back into the
 * entry with its command templates.
 */
#include "qwk/ArchiverTable.h"

#include "common/DataFile.h"

#include <cstring>

namespace ArchiverTable {

const ArchiverEntry rows[] = {
    {"PkZip 2.04g", 0, "PK\x03\x04", "pkzip -m %a %f", "pkunzip -o %a"},
    {"ARJ", 0, "\x60\xEA", "arj m %a %f", "arj e -y %a"},
    {"PkPak (ARC)", 0, "\x1A", "pkpak -m %a %f", "pkunpak -r %a"},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

const ArchiverEntry &row(int number) {
  if (number < 1 || number > count)
    number = 1;
  return rows[number - 1];
}

int recognise(const char *path) {
  DataFile file;
  if (!file.open(path, DataFile::modeRead))
    return 0;
  int found = 0;
  for (int i = 0; rows[i].description != nullptr && found == 0; ++i) {
    uint16_t length = static_cast<uint16_t>(std::strlen(rows[i].signature));
    // A signature may be at most 16 bytes long, the size of this buffer; the longest in the table
    // has 4.
    uint8_t bytes[16];
    if (file.seek(rows[i].signatureOffset, 0) < 0)
      continue;
    // A file shorter than the signature gives a short read and counts as no match.
    if (file.read(bytes, length) == length && std::memcmp(bytes, rows[i].signature, length) == 0)
      found = i + 1;
  }
  file.close();
  return found;
}

} // namespace ArchiverTable
