#pragma once
// The archivers the door knows: how to recognise an archive by its first bytes, and the command
// templates that pack a packet and unpack a reply packet ("%a" the archive, "%f" the files).
#include <cstdint>

struct ArchiverEntry {
  const char *description; // null in the end row
  uint16_t signatureOffset;
  const char *signature; // zero-terminated: its length is the number of bytes compared
  const char *packCommand;
  const char *unpackCommand;
};

namespace ArchiverTable {

// Three rows and an end row whose description is null.
extern const ArchiverEntry rows[];
constexpr int count = 3;

// The row of a 1-based archiver number. A number outside 1 to 3 (only a damaged record holds one)
// gives row 1.
const ArchiverEntry &row(int number);

// The 1-based number of the first row whose signature the file carries at its offset; 0 when the
// file cannot be opened or no row matches.
int recognise(const char *path);

} // namespace ArchiverTable
