/*
 * Runs DataFile on real files in a temporary folder that serves as drive C:, and compares return
 * values, DOS error codes and the bytes left on disk. The mode word given to open selects access,
 * sharing, text translation, creation and append, and an optional third argument sets the buffer
 * size. Reads, writes, seeks and truncation share one logical position, which has to come out the
 * same with or without a buffer. Contents are read back from disk after close, when waiting output
 * has been written. The later tests compare random operations with an in-memory model and go past
 * 32-bit offsets.
 */
#include "common/DataFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "common/DosError.h"
#include "common/System.h"
#include "testkit/TempDrive.h"

namespace {

// Each test gets its own fixture object and so its own drive; files left by one test cannot affect
// another.
class DataFileTest : public ::testing::Test {
protected:
  TempDrive drive{"tvx-common"};
};

TEST_F(DataFileTest, OpeningMissingFiles) {
  DataFile file;
  std::int64_t start = System::monotonicMilliseconds();
  EXPECT_FALSE(file.open("C:\\NONE.DAT", 0x0040));
  EXPECT_EQ(dosFileNotFound, file.lastError());
  // File not found is no sharing conflict: no ten seconds of retries.
  EXPECT_LT(System::monotonicMilliseconds() - start, 5000);
  EXPECT_FALSE(file.isOpen());

  // 0x0200 creates a missing file but not a missing folder, so this fails with path not found
  // instead of making NODIR.
  EXPECT_FALSE(file.open("C:\\NODIR\\NONE.DAT", 0x0201));
  EXPECT_EQ(dosPathNotFound, file.lastError());
  EXPECT_FALSE(file.open("Q:\\NONE.DAT", 0x0040));
  EXPECT_EQ(dosInvalidDrive, file.lastError());
  file.close(); // nothing happens on a closed file
  // Closing a closed file leaves the error of the last failed open in place.
  EXPECT_EQ(dosInvalidDrive, file.lastError());

  ASSERT_TRUE(file.open("C:\\New.Dat", 0x0201));
  EXPECT_EQ(0, file.size());
  // A second open on an object that is already open is refused, even for the same file; close has
  // to come first.
  EXPECT_FALSE(file.open("C:\\New.Dat", 0x0201)) << "already open";
  file.close();
  EXPECT_TRUE(drive.exists("New.Dat"));
  EXPECT_EQ("", drive.read("New.Dat"));
  // After close the handle is -1 and the mode word is 0, so no flags carry over into the next
  // open.
  EXPECT_EQ(-1, file.handle());
  EXPECT_EQ(0, file.mode());
}

// The mode word is rewritten by open: 0x0400 marks a buffer, and the create bit 0x0004 turns into
// access and creation flags. For example 0x0006 becomes 0x0242, which is read-write (0x0002), deny
// none (0x0040) and create when missing (0x0200).
TEST_F(DataFileTest, ModeFlagsAfterOpen) {
  drive.write("A.DAT", "abc");
  struct Case {
    std::uint16_t mode;
    std::uint16_t bufferSize;
    std::uint16_t modeAfter;
  } cases[] = {
      {0x0000, 4096, 0x0440},                       // deny none added, buffered
      {0x0040, 0, 0x0040},                          // unbuffered
      {0x0100, 0, 0x0540},                          // text mode gets a buffer of 512
      {0x0104, 0, 0x0505},                          // create: write access, no sharing flags
      {0x0006, 0, 0x0242},                          // create read-write: create when missing
      {0x0201, 0, 0x0241},    {0x0821, 16, 0x0C21}, // append, deny write
  };
  for (const Case &c : cases) {
    // The file is written anew for each case because the create case 0x0104 empties it.
    drive.write("A.DAT", "abc");
    DataFile file;
    ASSERT_TRUE(file.open("C:\\A.DAT", c.mode, c.bufferSize)) << c.mode;
    EXPECT_EQ(c.modeAfter, file.mode()) << std::hex << c.mode;
  }
}

TEST_F(DataFileTest, CreateEmptiesAnExistingFile) {
  // 0x0004 has no access bits of its own, yet the write below succeeds: create implies write
  // access. The lower-case name must find the existing A.DAT and not make a second file.
  for (std::uint16_t mode : {0x0004, 0x0005, 0x0006, 0x0104}) {
    drive.write("A.DAT", "old contents");
    DataFile file;
    ASSERT_TRUE(file.open("C:\\a.dat", mode));
    EXPECT_EQ(0, file.size()) << mode;
    EXPECT_EQ(2, file.write("hi", 2));
    file.close();
    EXPECT_EQ("hi", drive.read("A.DAT"));
  }
  // Read and write after a create with both accesses.
  DataFile file;
  ASSERT_TRUE(file.open("C:\\A.DAT", 0x0006));
  file.write("xyz", 3);
  // The write left the position at 3, the end of the file, so a read without this seek would
  // return nothing.
  file.seek(0, 0);
  char back[4] = {};
  EXPECT_EQ(3, file.read(back, 3));
  EXPECT_STREQ("xyz", back);
}

TEST_F(DataFileTest, AccessIsEnforced) {
  drive.write("A.DAT", "abc");
  DataFile reader;
  ASSERT_TRUE(reader.open("C:\\A.DAT", 0x0040));
  // A refused write returns 0 and sets the access error; truncate is refused in the same way
  // because it also changes the file.
  EXPECT_EQ(0, reader.write("x", 1));
  EXPECT_EQ(dosAccessDenied, reader.lastError());
  EXPECT_FALSE(reader.truncate());
  EXPECT_EQ(dosAccessDenied, reader.lastError());

  DataFile writer;
  // The reader is still open here. Both opens carry deny none (0x0040), so neither shuts the other
  // out.
  ASSERT_TRUE(writer.open("C:\\A.DAT", 0x0041));
  char c;
  EXPECT_EQ(0, writer.read(&c, 1));
  EXPECT_EQ(dosAccessDenied, writer.lastError());
  reader.close();
  writer.close();
  EXPECT_EQ("abc", drive.read("A.DAT"));

  DataFile directory;
  drive.makeFolder("SUB");
  EXPECT_FALSE(directory.open("C:\\Sub", 0x0040));
  EXPECT_EQ(dosAccessDenied, directory.lastError());
}

TEST_F(DataFileTest, TextModeTranslatesLineEnds) {
  // In text mode the byte 0x1A ends the data, so "never" must not be returned although it is in
  // the file.
  drive.write("T.TXT", "first\r\nsecond\r\n\x1Anever");
  DataFile file;
  ASSERT_TRUE(file.open("C:\\T.TXT", 0x0100));
  EXPECT_STREQ("first\n", file.readLine().text());
  EXPECT_STREQ("second\n", file.readLine().text());
  EXPECT_STREQ("", file.readLine().text());
  EXPECT_TRUE(file.isEof());
  // The Ctrl-Z stays the end of the data.
  EXPECT_EQ(-1, file.getChar());
  EXPECT_TRUE(file.isEof());
  file.close();

  DataFile out;
  ASSERT_TRUE(out.open("C:\\W.TXT", 0x0104));
  // The result counts the characters passed in, not the bytes stored: 3 is returned although
  // "a\nb" takes 4 bytes on disk.
  EXPECT_EQ(3, out.write("a\nb", 3));
  EXPECT_TRUE(out.putChar('\n'));
  out.close();
  EXPECT_EQ("a\r\nb\r\n", drive.read("W.TXT"));

  // Unbuffered text mode behaves the same.
  drive.write("U.TXT", "x\r\ny\x1Az");
  DataFile unbuffered;
  ASSERT_TRUE(unbuffered.open("C:\\U.TXT", 0x0100, 0));
  // Asking for size 0 is not enough, since text mode then gets a buffer of 512; it has to be
  // switched off after the open.
  unbuffered.bufferOff();
  char line[8];
  // Eight bytes are asked for and three arrive: the pair \r\n shrinks to \n, and the 0x1A after
  // "y" stops the read.
  EXPECT_EQ(3, unbuffered.read(line, 8));
  EXPECT_EQ(0, std::memcmp(line, "x\ny", 3));
  EXPECT_TRUE(unbuffered.isEof());
}

TEST_F(DataFileTest, ReadLineWithALimit) {
  drive.write("L.TXT", "abcdefghijklmnopqrst\r\nlast");
  DataFile file;
  ASSERT_TRUE(file.open("C:\\L.TXT", 0x0100));
  // The limit counts characters without the closing zero, so a limit of 10 needs 11 bytes.
  char buffer[11];
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_TRUE(file.readLine(buffer, 10));
  EXPECT_EQ(0, std::memcmp(buffer, "abcdefghij", 10));
  EXPECT_EQ(0, buffer[10]);
  EXPECT_TRUE(file.readLine(buffer, 10));
  EXPECT_STREQ("klmnopqrst", buffer);
  // The 20 letters were used up by two full reads, so the third call finds only the line end. A
  // long line thus comes in pieces, and the piece that ends in \n is its last.
  EXPECT_TRUE(file.readLine(buffer, 10));
  EXPECT_STREQ("\n", buffer);
  EXPECT_TRUE(file.readLine(buffer, 10));
  EXPECT_STREQ("last", buffer);
  // At the end of the data the call returns false and also empties the buffer, so the old "last"
  // does not linger.
  EXPECT_FALSE(file.readLine(buffer, 10));
  EXPECT_STREQ("", buffer);
  file.close();

  // Not in text mode: nothing is read.
  DataFile binary;
  ASSERT_TRUE(binary.open("C:\\L.TXT", 0x0040));
  EXPECT_FALSE(binary.readLine(buffer, 10));
  EXPECT_STREQ("", binary.readLine().text());
  EXPECT_EQ(0, binary.tell());
}

TEST_F(DataFileTest, SeekInsideTheBuffer) {
  std::string contents;
  for (int i = 0; i < 300; ++i)
    contents += static_cast<char>('A' + i % 26);
  drive.write("S.DAT", contents);
  DataFile file;
  ASSERT_TRUE(file.open("C:\\S.DAT", 0x0040, 64));
  char buffer[8] = {};
  EXPECT_EQ(4, file.read(buffer, 4));
  EXPECT_EQ(4, file.tell());
  // A relative seek counts from the logical position 4, not from the 64 bytes that may already be
  // buffered: 4 - 3 = 1, where "BC" starts.
  EXPECT_EQ(1, file.seek(-3, 1));
  EXPECT_EQ(2, file.read(buffer, 2));
  EXPECT_EQ(0, std::memcmp(buffer, "BC", 2));
  EXPECT_EQ(60, file.seek(60, 0));
  EXPECT_EQ(4, file.read(buffer, 4));
  EXPECT_EQ(0, std::memcmp(buffer, contents.data() + 60, 4)); // across the refill
  EXPECT_EQ(250, file.seek(250, 0));
  EXPECT_EQ(1, file.read(buffer, 1));
  EXPECT_EQ(contents[250], buffer[0]);
  EXPECT_EQ(290, file.seek(-10, 2));
  EXPECT_EQ(8, file.read(buffer, 8));
  EXPECT_EQ(0, std::memcmp(buffer, contents.data() + 290, 8));
  // The position is 298 of 300, so a request for 8 yields the 2 bytes left and sets the
  // end-of-file state.
  EXPECT_EQ(2, file.read(buffer, 8));
  EXPECT_TRUE(file.isEof());
  EXPECT_EQ(300, file.size());
  EXPECT_EQ(300, file.tell());
  EXPECT_EQ(-1, file.seek(-1, 0));
  EXPECT_EQ(dosInvalidParameter, file.lastError());
  // After a failed seek tell gives -1 too; the caller needs a successful absolute seek before
  // relying on the position.
  EXPECT_EQ(-1, file.tell());
}

TEST_F(DataFileTest, WriteWithZeroBytesTruncates) {
  drive.write("T.DAT", std::string(200, 'x'));
  // The sizes cover no buffer, one smaller than the position 100 and one larger than the whole
  // file.
  for (std::uint16_t bufferSize : {0, 32, 4096}) {
    DataFile file;
    ASSERT_TRUE(file.open("C:\\T.DAT", 0x0042, bufferSize));
    EXPECT_EQ(100, file.seek(100, 0));
    EXPECT_EQ(0, file.write(nullptr, 0));
    // A refused write also returns 0, so only lastError tells a successful cut from a failure.
    EXPECT_EQ(0, file.lastError());
    EXPECT_EQ(100, file.size());
    file.close();
    EXPECT_EQ(std::string(100, 'x'), drive.read("T.DAT"));
    drive.write("T.DAT", std::string(200, 'x'));
  }
  // After buffered writes the waiting bytes go out before the cut.
  DataFile file;
  ASSERT_TRUE(file.open("C:\\T.DAT", 0x0042, 64));
  file.write("abcdef", 6);
  EXPECT_TRUE(file.truncate());
  file.close();
  EXPECT_EQ("abcdef", drive.read("T.DAT"));
}

TEST_F(DataFileTest, AppendAndLargeWrites) {
  drive.write("A.DAT", "start");
  DataFile file;
  // 0x0801 is write access with append: the position starts at 5, behind "start". The writes then
  // bring it to 8, 108 and 110.
  ASSERT_TRUE(file.open("C:\\A.DAT", 0x0801, 8));
  EXPECT_EQ(5, file.tell());
  std::string big(100, 'b');
  EXPECT_EQ(3, file.write("123", 3));
  EXPECT_EQ(100, file.write(big.data(), 100)); // larger than the buffer
  EXPECT_EQ(108, file.tell());
  // This small write follows one that did not fit the buffer of 8; the bytes must still land on
  // disk in call order.
  EXPECT_EQ(2, file.write("45", 2));
  file.close();
  EXPECT_EQ("start123" + big + "45", drive.read("A.DAT"));
}

TEST_F(DataFileTest, TypedTransfersAreLittleEndian) {
  DataFile file;
  // The 20 bytes written are more than the buffer of 16, so the values also pass through a flush
  // on writing and a refill on reading.
  ASSERT_TRUE(file.open("C:\\V.DAT", 0x0201, 16));
  EXPECT_TRUE(file.writeChar('Z'));
  EXPECT_TRUE(file.writeInt16(-2));
  EXPECT_TRUE(file.writeUInt16(0x1234));
  // -70000 is 0xFFFEEE90 in two's complement and is stored lowest byte first as 90 EE FE FF.
  EXPECT_TRUE(file.writeInt32(-70000));
  EXPECT_TRUE(file.writeUInt32(0xA1B2C3D4));
  // Neither a length nor a closing zero is stored; the printf output follows "ok" directly.
  EXPECT_TRUE(file.writeText("ok"));
  EXPECT_TRUE(file.printf("%s=%d;", "n", 42));
  file.close();
  const unsigned char expected[] = {'Z',  0xFE, 0xFF, 0x34, 0x12, 0x90, 0xEE, 0xFE, 0xFF, 0xD4,
                                    0xC3, 0xB2, 0xA1, 'o',  'k',  'n',  '=',  '4',  '2',  ';'};
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(expected), sizeof expected),
            drive.read("V.DAT"));

  ASSERT_TRUE(file.open("C:\\V.DAT", 0x0040, 16));
  char c;
  std::int16_t i16;
  std::uint16_t u16;
  std::int32_t i32;
  std::uint32_t u32;
  EXPECT_TRUE(file.readChar(c));
  EXPECT_TRUE(file.readInt16(i16));
  EXPECT_TRUE(file.readUInt16(u16));
  EXPECT_TRUE(file.readInt32(i32));
  EXPECT_TRUE(file.readUInt32(u32));
  EXPECT_EQ('Z', c);
  EXPECT_EQ(-2, i16);
  EXPECT_EQ(0x1234, u16);
  EXPECT_EQ(-70000, i32);
  EXPECT_EQ(0xA1B2C3D4u, u32);
  file.seek(-1, 2);
  // A typed read needs its full width, so one remaining byte makes it fail.
  EXPECT_FALSE(file.readUInt16(u16)) << "only one byte left";
}

TEST_F(DataFileTest, PrintfWritesLongTexts) {
  DataFile file;
  ASSERT_TRUE(file.open("C:\\P.TXT", 0x0104));
  std::string longText(3000, 'q');
  // The text is far longer than the 512-byte buffer of text mode and must arrive uncut, with its
  // \n still turned into \r\n.
  EXPECT_TRUE(file.printf("<%s>\n", longText.c_str()));
  file.close();
  EXPECT_EQ("<" + longText + ">\r\n", drive.read("P.TXT"));
}

// Random reads, writes, seeks and truncations against a model of the file,
// for several buffer sizes and with buffering switched off and on.
TEST_F(DataFileTest, MixedOperationsMatchAModel) {
  for (std::uint16_t bufferSize : {0, 1, 7, 64, 4096}) {
    SCOPED_TRACE(bufferSize);
    std::string model(150, '.');
    drive.write("M.DAT", model);
    DataFile file;
    ASSERT_TRUE(file.open("C:\\M.DAT", 0x0042, bufferSize));
    // The seed depends only on the buffer size, so a failing step number can be reproduced by
    // running the test again.
    std::mt19937 random(bufferSize + 1);
    std::size_t position = 0;
    for (int step = 0; step < 400; ++step) {
      // Of ten values, three each lead to a read, a write and a seek; the last one truncates or
      // switches the buffer.
      int action = static_cast<int>(random() % 10);
      if (action < 3) {
        std::uint16_t count = static_cast<std::uint16_t>(random() % 90);
        char buffer[100];
        std::uint16_t got = file.read(buffer, count);
        // A seek can leave the position beyond the end. The subtraction is unsigned and would wrap
        // there, so that case is answered with 0 first.
        std::size_t expected =
            position >= model.size() ? 0 : std::min<std::size_t>(count, model.size() - position);
        ASSERT_EQ(expected, got) << "step " << step;
        ASSERT_EQ(expected == 0 ? std::string() : model.substr(position, expected),
                  std::string(buffer, got))
            << "step " << step;
        position += got;
      } else if (action < 6) {
        std::uint16_t count = static_cast<std::uint16_t>(1 + random() % 90);
        std::string data(count, static_cast<char>('a' + step % 26));
        ASSERT_EQ(count, file.write(data.data(), count));
        // Writing beyond the end fills the gap with zero bytes, and the model has to grow in the
        // same way before the replacement.
        if (model.size() < position)
          model.resize(position, '\0');
        // Only the part that overlaps is replaced and the rest extends the model: at position 140
        // of 150, 20 bytes replace 10 and the size becomes 160.
        model.replace(position, std::min<std::size_t>(count, model.size() - position), data);
        position += count;
      } else if (action < 9) {
        int whence = static_cast<int>(random() % 3);
        std::int32_t offset = static_cast<std::int32_t>(random() % 60) - 20;
        std::int64_t base = whence == 0 ? 0 : whence == 1 ? position : model.size();
        // Offsets run from -20 to 39. A target before the start would make the seek fail, so it is
        // moved to 0.
        if (base + offset < 0)
          offset = static_cast<std::int32_t>(-base);
        ASSERT_EQ(base + offset, file.seek(offset, whence)) << "step " << step;
        position = static_cast<std::size_t>(base + offset);
      } else if (step % 4 == 0) {
        // The zero-byte write sets the size to the position, which can also lengthen the file when
        // the position lies beyond the end; resize does both.
        ASSERT_EQ(0, file.write(nullptr, 0));
        model.resize(position, '\0');
      } else {
        // Switching the buffer must neither lose waiting bytes nor move the position; the tell
        // check below and the final comparison would show it.
        if (step % 3 == 0)
          file.bufferOff();
        else
          file.bufferOn();
      }
      ASSERT_EQ(static_cast<std::int32_t>(position), file.tell()) << "step " << step;
    }
    EXPECT_EQ(static_cast<std::int32_t>(model.size()), file.size());
    file.close();
    EXPECT_EQ(model, drive.read("M.DAT"));
  }
}

TEST_F(DataFileTest, PositionsAndSizesBeyondFourGibibytes) {
  // A sparse file of 5 GiB and 4 bytes; the last bytes lie beyond every
  // 32-bit offset.
  constexpr std::int64_t end = (std::int64_t(5) << 30) + 4;
  {
    DataFile file;
    ASSERT_TRUE(file.open("C:\\BIG.DAT", 0x0201));
    ASSERT_EQ(end - 4, file.seek(end - 4, 0));
    ASSERT_EQ(4, file.write("TAIL", 4));
    EXPECT_EQ(end, file.tell());
    EXPECT_EQ(end, file.size());
  }
  DataFile file;
  ASSERT_TRUE(file.open("C:\\BIG.DAT", 0x0040, 4096));
  EXPECT_EQ(end, file.size());
  char bytes[5] = {};
  EXPECT_EQ(end - 4, file.seek(-4, 2));
  EXPECT_EQ(4, file.read(bytes, 4));
  EXPECT_STREQ("TAIL", bytes);
  // Buffered, relative seeks inside and across the buffer.
  EXPECT_EQ(end - 3, file.seek(-3, 1));
  EXPECT_EQ(2, file.read(bytes, 2));
  EXPECT_EQ(0, std::memcmp(bytes, "AI", 2));
  // The shift is done on a 64-bit value because 3 << 30 does not fit a 32-bit int. The target lies
  // in the unwritten hole, which reads as zero.
  EXPECT_EQ(std::int64_t(3) << 30, file.seek(std::int64_t(3) << 30, 0));
  EXPECT_EQ(1, file.read(bytes, 1));
  EXPECT_EQ(0, bytes[0]);
  EXPECT_EQ((std::int64_t(3) << 30) + 1, file.tell());

  // A lock beyond 4 GiB keeps another opener out of that range only.
  DataFile::setRetryWindows(0, 0);
  DataFile other;
  ASSERT_TRUE(other.open("C:\\BIG.DAT", 0x0042));
  EXPECT_TRUE(file.lock(end - 4, 4));
  EXPECT_FALSE(other.lock(end - 2, 1));
  EXPECT_EQ(dosLockViolation, other.lastError());
  // This offset is 1 GiB, exactly 4 GiB below the locked range, and so equal to it in the low 32
  // bits. Offsets cut to 32 bits would make the two locks collide.
  EXPECT_TRUE(other.lock(end - 4 - (std::int64_t(1) << 32), 4));
  DataFile::setRetryWindows(10000, 20000);
}

} // namespace
