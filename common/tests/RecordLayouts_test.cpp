// Every field of every record view against the layout the stored files and the host's lent
// records have: offset and width, and a value written through the field lands in exactly those
// bytes, little-endian, with every other byte of the record untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/AreaRecord.h"
#include "common/BankbookRecord.h"
#include "common/CallerLogRecord.h"
#include "common/HostUserRecord.h"
#include "common/LevelTable.h"
#include "common/MessageRecord.h"
#include "common/ProtocolRecord.h"
#include "common/RecordField.h"
#include "common/UserFile.h"
#include "common/UserIndexFile.h"

namespace {

// One row of a layout table: the span the code's field reports, next to the offset and width
// written out by hand. Keeping the expected numbers as literals makes a moved field fail here
// instead of silently moving the expectation along.
struct Documented {
  const char *field;
  RecordField::Span span;
  int offset;
  int width;
};

// Uses EXPECT rather than ASSERT, so one wrong row does not hide the others. The end check catches
// a field that runs past the record. Gaps between rows are not reported, so bytes without a row
// are simply not covered.
void expectLayout(const char *record, int size, const std::vector<Documented> &rows) {
  for (const Documented &row : rows) {
    EXPECT_EQ(row.span.offset, row.offset) << record << "." << row.field;
    EXPECT_EQ(row.span.width, row.width) << record << "." << row.field;
    EXPECT_LE(row.span.end(), size) << record << "." << row.field;
  }
}

// A record of size bytes, each byte a value of its own, to see what a write changed.
std::vector<std::uint8_t> patterned(int size) {
  // The multiplier 7 is odd, so the values do not repeat within 256 bytes. The 10 and 40 byte
  // records used here also contain no zero byte: a zero found after a write was put there by the
  // write.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

// The record's bytes outside [offset, offset + width) are as they were.
void expectOnlyChanged(const std::vector<std::uint8_t> &before,
                       const std::vector<std::uint8_t> &after, int offset, int width,
                       const char *field) {
  // Both vectors must have the same length, since the index runs over before and is used on both.
  // ASSERT ends only this helper at the first changed byte; the calling test goes on.
  for (std::size_t i = 0; i < before.size(); ++i) {
    bool inside = static_cast<int>(i) >= offset && static_cast<int>(i) < offset + width;
    if (!inside) {
      ASSERT_EQ(before[i], after[i]) << field << " changed byte " << i;
    }
  }
}

TEST(RecordLayouts, UserRecordFieldsLieWhereTheHostAndThePluginsKeepThem) {
  using namespace UserLayout;
  // The rows reach 0x464 + 4 = 0x468, or 1128, so the last 203 bytes of the record have no row.
  // The size is still fixed, because records stored one after another would otherwise be read from
  // shifted positions.
  EXPECT_EQ(size, 1331);
  // The rows are not strictly in offset order. From maximumMessages at 0x39D to the end of
  // kbytePaybackDate at 0x3A9 the fields touch without a gap, so widening one of them would
  // overlap its neighbour. The last of the eight counters sits at 0x384 + 14 = 0x392 and ends
  // where lastUsedDate begins.
  expectLayout("user", size,
               {
                   {"name", name.span(), 0x04, 36},
                   {"securityLevel", securityLevel.span(), 0x60, 2},
                   {"dateOrder", dateOrder.span(), 0x225, 1},
                   {"protocolKey", protocolKey.span(), 0x226, 1},
                   {"terminalFlags", terminalFlags.span(), 0x260, 4},
                   {"areaSet", areaSet.span(), 0x2E3, 125},
                   {"kbytesToday", kbytesToday.span(), 0x374, 4},
                   {"accountCounters", accountCounters.span(), 0x384, 16},
                   {"lastUsedDate", lastUsedDate.span(), 0x394, 3},
                   {"timePaybackDate", timePaybackDate.span(), 0x3A3, 3},
                   {"kbytePaybackDate", kbytePaybackDate.span(), 0x3A6, 3},
                   {"maximumMessages", maximumMessages.span(), 0x39D, 2},
                   {"packetLimit", packetLimit.span(), 0x39F, 2},
                   {"archiver", archiver.span(), 0x3A1, 1},
                   {"doorOptions", doorOptions.span(), 0x3A2, 1},
                   {"passwordHash", passwordHash.span(), 0x3B0, 128},
                   {"calls", calls.span(), 0x430, 4},
                   {"firstCallDate", firstCallDate.span(), 0x434, 3},
                   {"lastCallDate", lastCallDate.span(), 0x437, 3},
                   {"lastCallHour", lastCallHour.span(), 0x43A, 1},
                   {"lastCallMinute", lastCallMinute.span(), 0x43B, 1},
                   {"minutesToday", minutesToday.span(), 0x43C, 2},
                   {"hostFlags", hostFlags.span(), 0x43E, 2},
                   {"location", location.span(), 0x440, 36},
                   {"accessFlags", accessFlags.span(), 0x464, 4},
               });
  // The eight account counters in their stored order, two bytes each.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(accountCounters.at(i).offset, 0x384 + 2 * i) << i;
}

TEST(RecordLayouts, ExtensionRecordFieldsLieWhereHoraUtilAndTheListsReadThem) {
  using namespace ExtensionLayout;
  EXPECT_EQ(size, 711);
  // Fields that share a name with the user record have the same widths there but other offsets, so
  // an offset from one layout must not be used on the other. The payback dates and lastUsedDate
  // follow the counters directly: 137 + 16 = 153, then 156 and 159.
  expectLayout("extension", size,
               {
                   {"name", name.span(), 0, 36},
                   {"dates[0]", dates[0].span(), 129, 3},
                   {"dates[1]", dates[1].span(), 132, 3},
                   {"accountCounters", accountCounters.span(), 137, 16},
                   {"timePaybackDate", timePaybackDate.span(), 153, 3},
                   {"kbytePaybackDate", kbytePaybackDate.span(), 156, 3},
                   {"lastUsedDate", lastUsedDate.span(), 159, 3},
                   {"accessFlags[0]", accessFlags[0].span(), 164, 4},
                   {"accessFlags[1]", accessFlags[1].span(), 168, 4},
                   {"areaSet", areaSet.span(), 176, 125},
               });
}

TEST(RecordLayouts, IndexRecordFields) {
  // Only the first four of the eight bytes are checked as a field.
  EXPECT_EQ(IndexLayout::size, 8);
  expectLayout("index", IndexLayout::size, {{"nameCrc", IndexLayout::nameCrc.span(), 0, 4}});
}

TEST(RecordLayouts, LevelRowFields) {
  using namespace LevelRowLayout;
  // The five fields fill the row completely: four numbers of 2 bytes and a name of 20 make 28.
  EXPECT_EQ(size, 28);
  expectLayout("level row", size,
               {
                   {"level", level.span(), 0, 2},
                   {"minutesPerDay", minutesPerDay.span(), 2, 2},
                   {"kbytesPerDay", kbytesPerDay.span(), 4, 2},
                   {"minutesPerCall", minutesPerCall.span(), 6, 2},
                   {"name", name.span(), 8, 20},
               });
}

TEST(RecordLayouts, ProtocolRecordFields) {
  using namespace ProtocolLayout;
  // The rows end at byte 53, so most of the 670 bytes are held only by the size check.
  EXPECT_EQ(size, 670);
  expectLayout("protocol", size,
               {
                   {"name", name.span(), 0, 50},
                   {"key", key.span(), 50, 1},
                   {"attributes", attributes.span(), 51, 1},
                   {"engine", engine.span(), 52, 1},
               });
}

TEST(RecordLayouts, CallerLogRecordFields) {
  using namespace CallerLogLayout;
  EXPECT_EQ(size, 200);
  // Date and time parts take one byte each, which puts the name at the odd offset 9 and speed at 9
  // + 88 = 97. Bytes 103 to 114, between node and flags, have no row.
  expectLayout("caller log", size,
               {
                   {"day", day.span(), 0, 1},
                   {"month", month.span(), 1, 1},
                   {"year", year.span(), 2, 1},
                   {"loginHour", loginHour.span(), 3, 1},
                   {"loginMinute", loginMinute.span(), 4, 1},
                   {"loginSecond", loginSecond.span(), 5, 1},
                   {"logoutHour", logoutHour.span(), 6, 1},
                   {"logoutMinute", logoutMinute.span(), 7, 1},
                   {"logoutSecond", logoutSecond.span(), 8, 1},
                   {"name", name.span(), 9, 88},
                   {"speed", speed.span(), 97, 4},
                   {"node", node.span(), 101, 2},
                   {"flags", flags.span(), 115, 2},
               });
}

TEST(RecordLayouts, AreaRecordFields) {
  using namespace AreaLayout;
  EXPECT_EQ(size, 285);
  // The three access fields are 6 bytes wide and lie back to back at 117, 123 and 129. The two
  // names at the end fill the record exactly: 264 + 21 = 285.
  expectLayout("area", size,
               {
                   {"number", number.span(), 0, 2},
                   {"name", name.span(), 2, 31},
                   {"kind", kind.span(), 33, 1},
                   {"readAccess", readAccess.span(), 117, 6},
                   {"writeAccess", writeAccess.span(), 123, 6},
                   {"sysopAccess", sysopAccess.span(), 129, 6},
                   {"shortName", shortName.span(), 243, 21},
                   {"qwkName", qwkName.span(), 264, 21},
               });
  // This size must equal the width of the three access fields above. The offsets here count from
  // the start of a requirement, so the flags of readAccess lie at 117 + 2 = 119 in the area
  // record.
  EXPECT_EQ(AccessRequirementLayout::size, 6);
  expectLayout("access requirement", AccessRequirementLayout::size,
               {
                   {"minimumLevel", AccessRequirementLayout::minimumLevel.span(), 0, 2},
                   {"flags", AccessRequirementLayout::flags.span(), 2, 4},
               });
}

TEST(RecordLayouts, MessageRecordFields) {
  using namespace MessageLayout;
  EXPECT_EQ(size, 168);
  // The fields touch from number up to minute, which ends at 155. Bytes 155 to 161 have no row,
  // and area ends the record at 166 + 2 = 168.
  expectLayout("message", size,
               {
                   {"number", number.span(), 0, 4},
                   {"id", id.span(), 4, 4},
                   {"from", from.span(), 8, 36},
                   {"to", to.span(), 44, 36},
                   {"subject", subject.span(), 80, 66},
                   {"attributes", attributes.span(), 146, 4},
                   {"date", date.span(), 150, 3},
                   {"hour", hour.span(), 153, 1},
                   {"minute", minute.span(), 154, 1},
                   {"replyTo", replyTo.span(), 162, 4},
                   {"area", area.span(), 166, 2},
               });
}

TEST(RecordLayouts, BankbookRecordFields) {
  using namespace BankbookLayout;
  EXPECT_EQ(size, 128);
  // The rows end at byte 82 of 128. time is written with its namespace because the using directive
  // alone can leave the name ambiguous with the C library's time function.
  expectLayout("bankbook", size,
               {
                   {"userName", userName.span(), 0, 36},
                   {"otherName", otherName.span(), 36, 36},
                   {"date", date.span(), 72, 3},
                   {"time", BankbookLayout::time.span(), 75, 3},
                   {"amount", amount.span(), 78, 2},
                   {"type", type.span(), 80, 2},
               });
}

// Numbers are stored little-endian in their own width, signed ones as two's complement, and a
// write touches no byte outside its field.
TEST(RecordLayouts, NumberFieldsStoreLittleEndianInTheirWidth) {
  // Each write is a lambda without captures, so it converts to the plain function pointer of the
  // table. The offsets include odd ones, since stored fields are not aligned.
  struct Case {
    const char *field;
    int offset;
    int width;
    void (*write)(std::uint8_t *);
    std::vector<std::uint8_t> stored;
  } cases[] = {
      {"Byte", 10, 1, [](std::uint8_t *r) { RecordField::Byte{10}.set(r, 0xA5); }, {0xA5}},
      {"UInt16",
       11,
       2,
       [](std::uint8_t *r) { RecordField::UInt16{11}.set(r, 0xBEEF); },
       {0xEF, 0xBE}},
      {"Int16", 3, 2, [](std::uint8_t *r) { RecordField::Int16{3}.set(r, -2); }, {0xFE, 0xFF}},
      {"UInt32",
       5,
       4,
       [](std::uint8_t *r) { RecordField::UInt32{5}.set(r, 0x01020304u); },
       {0x04, 0x03, 0x02, 0x01}},
      {"Int32",
       20,
       4,
       [](std::uint8_t *r) { RecordField::Int32{20}.set(r, -65536); },
       {0x00, 0x00, 0xFF, 0xFF}},
      {"UInt16Array[2]",
       24,
       2,
       [](std::uint8_t *r) {
         // Element 2 of an array starting at 20 lies at 20 + 2 * 2 = 24, which is the offset this
         // row expects.
         RecordField::UInt16Array{20, 4}.set(r, 2, 0x1234);
       },
       {0x34, 0x12}},
  };
  for (const Case &c : cases) {
    // Every case starts from a fresh pattern, so no case sees the bytes of an earlier one.
    std::vector<std::uint8_t> before = patterned(40);
    std::vector<std::uint8_t> after = before;
    c.write(after.data());
    expectOnlyChanged(before, after, c.offset, c.width, c.field);
    std::vector<std::uint8_t> stored(after.begin() + c.offset, after.begin() + c.offset + c.width);
    EXPECT_EQ(stored, c.stored) << c.field;
  }
  // The reads overlap on purpose. FE FF is -2 when signed and 0xFFFE when unsigned, and 00 80 at
  // offset 4 is the lowest 16-bit value, -32768. Bytes 2 to 5 are FF 7F 00 80, which read from the
  // low end give 0x80007FFF.
  std::vector<std::uint8_t> bytes = {0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80};
  EXPECT_EQ(RecordField::Int16{0}.get(bytes.data()), -2);
  EXPECT_EQ(RecordField::UInt16{0}.get(bytes.data()), 0xFFFE);
  EXPECT_EQ(RecordField::Int32{0}.get(bytes.data()), 0x7FFFFFFE);
  EXPECT_EQ(RecordField::Int16{4}.get(bytes.data()), -32768);
  EXPECT_EQ(RecordField::UInt32{2}.get(bytes.data()), 0x80007FFFu);
}

TEST(RecordLayouts, TextFieldsStopAtTheirZeroOrTheirEnd) {
  // The field covers bytes 2 to 7 of a ten-byte record, leaving two bytes on either side to show a
  // write that runs over.
  RecordField::Text text{2, 6};
  struct Case {
    const char *stored;
    std::string expected; // read back
    std::vector<std::uint8_t> field;
  } cases[] = {
      {"abc", "abc", {'a', 'b', 'c', 0, 0, 0}},
      {"abcdefgh", "abcde", {'a', 'b', 'c', 'd', 'e', 0}}, // cut to width - 1
      {"", "", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    std::vector<std::uint8_t> before = patterned(10);
    std::vector<std::uint8_t> after = before;
    text.set(after.data(), c.stored);
    expectOnlyChanged(before, after, 2, 6, c.stored);
    // A short text is padded with zeros to the full width, so nothing of an earlier, longer text
    // remains in the stored record.
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 2, after.begin() + 8), c.field);
    EXPECT_EQ(text.get(after.data()), c.expected);
  }
  // A field without a zero byte reads as its whole width, never beyond.
  std::vector<std::uint8_t> full(10, 'x');
  EXPECT_EQ(text.get(full.data()), "xxxxxx");
  // A std::string is stored whole, zero bytes included, cut to width - 1.
  std::vector<std::uint8_t> bytes = patterned(10);
  // The length 3 is given because a std::string made from the literal alone would end at its zero
  // byte. The padding after 'b' cannot be told from text zeros when the field is read.
  text.set(bytes.data(), std::string("a\0b", 3));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 2, bytes.begin() + 8),
            (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0, 0}));
}

TEST(RecordLayouts, OverlappingOrOutsideFieldsAreRefused) {
  // Spans that merely touch are accepted: the first ends at 4 where the second starts, and 4 + 6 =
  // 10 is exactly the size. A negative offset and a width of zero are refused even without a
  // second span.
  struct Case {
    int size;
    std::vector<RecordField::Span> spans;
    bool fits;
  } cases[] = {
      {10, {{0, 4}, {4, 6}}, true},  {10, {{0, 4}, {3, 2}}, false}, // share byte 3
      {10, {{6, 2}, {0, 7}}, false}, // the later field covers the earlier one's first byte
      {10, {{8, 3}}, false},         // past the end
      {10, {{-1, 2}}, false},        {10, {{2, 0}}, false},
  };
  for (const Case &c : cases) {
    // The spans are passed as a braced list, whose length is fixed in the source, so one and two
    // spans need separate calls. spans[1] may be read only in the second.
    bool fits = c.spans.size() == 1 ? RecordField::fitsDisjoint(c.size, {c.spans[0]})
                                    : RecordField::fitsDisjoint(c.size, {c.spans[0], c.spans[1]});
    EXPECT_EQ(fits, c.fits) << c.spans[0].offset << "+" << c.spans[0].width;
  }
}

} // namespace
