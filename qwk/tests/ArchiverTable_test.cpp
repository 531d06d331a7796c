/*
 * Checks that an archive's first bytes select its row, with 0 for none, and that the row numbers 0
 * and 9 fall back to the PkZip entry.
 */
#include "qwk/ArchiverTable.h"

#include "qwk/tests/TestFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiverTable, RecognisesAnArchiveByItsFirstBytes) {
  TestFolder folder;
  // The binary cases carry their lengths because a plain literal would end at a zero byte, as in
  // the row 2 case.
  struct {
    std::string bytes;
    int row;
  } cases[] = {
      {std::string("PK\x03\x04rest", 8), 1},
      {std::string("\x60\xEA\x29\x00", 4), 2},
      {std::string("\x1A\x08name", 6), 3},
      {std::string("PK\x05\x06", 4), 0}, // an empty zip's end record is no packet
      {std::string("\x60", 1), 0},
      {"", 0},
      {"plain text", 0},
  };
  for (auto &c : cases) {
    folder.write("BBS/ID.REP", c.bytes);
    EXPECT_EQ(ArchiverTable::recognise("C:\\BBS\\ID.REP"), c.row) << c.bytes;
  }
  EXPECT_EQ(ArchiverTable::recognise("C:\\BBS\\MISSING.REP"), 0);
}

TEST(ArchiverTable, RowsAndTheirFallback) {
  EXPECT_STREQ(ArchiverTable::row(2).description, "ARJ");
  EXPECT_STREQ(ArchiverTable::row(3).unpackCommand, "pkunpak -r %a");
  EXPECT_STREQ(ArchiverTable::row(0).description, "PkZip 2.04g");
  EXPECT_STREQ(ArchiverTable::row(9).description, "PkZip 2.04g");
  // The array holds an entry at index count, and its null description marks the end.
  EXPECT_EQ(ArchiverTable::rows[ArchiverTable::count].description, nullptr);
}

} // namespace
