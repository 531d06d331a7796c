// The door's recognition of an uploaded reply packet over any bytes: the answer is the first
// archiver row whose signature the file carries at its offset, or 0.
#include "qwk/ArchiverTable.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cstring>
#include <string>

namespace {

void fuzzQwkArchiveKind(const uint8_t *data, size_t size) {
  Scratch::makeFolder("QWKKIND");
  Scratch::writeFile("QWKKIND/TALVDEMO.REP",
                     std::string(reinterpret_cast<const char *>(data), size));
  int expected = 0;
  for (int i = 0; ArchiverTable::rows[i].description != nullptr && expected == 0; ++i) {
    const ArchiverEntry &row = ArchiverTable::rows[i];
    size_t length = std::strlen(row.signature);
    if (row.signatureOffset + length <= size &&
        std::memcmp(data + row.signatureOffset, row.signature, length) == 0)
      expected = i + 1;
  }
  FUZZ_CHECK(ArchiverTable::recognise("C:\\QWKKIND\\TALVDEMO.REP") == expected,
             "another archiver row than the signatures say");
  for (int number = -2; number <= ArchiverTable::count + 2; ++number)
    FUZZ_CHECK(ArchiverTable::row(number).description != nullptr, "a row without a text");
}

FuzzRegistration registration("qwk_archive_kind", fuzzQwkArchiveKind);

} // namespace
