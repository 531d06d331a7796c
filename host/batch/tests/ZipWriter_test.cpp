/*
 * Writes a fixed set of files, packs them with ZipWriter and checks the archive from outside, with
 * the unzip and zip programs and by walking its local headers. The fixture's writeFiles() puts the
 * files in the work folder and keeps their bytes in contents_, which the tests compare with what
 * was unpacked. The last test takes the longer way through BatchRunner and a pkzip line in a batch
 * file. The unzip and zip commands must be on the path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "host/batch/BatchRunner.h"
#include "host/batch/ZipWriter.h"
#include "host/batch/tests/BatchFixture.h"

namespace {

class ZipWriterTest : public BatchFixture {
protected:
  std::string work() const { return bbs + "/QWK_WORK"; }

  // Packet-like files: empty, tiny, text, random bytes (deflating cannot shrink them), and
  // text over several pieces that does not end on a piece's edge.
  std::vector<ZipWriter::Entry> writeFiles() {
    std::string text;
    // The multiplier varies the number from message to message. About 57,000 rounds reach the
    // size, so i * 7919 stays near 450 million and fits an int.
    for (int i = 0; text.size() < 3'300'000; ++i)
      text += "Message " + std::to_string(i * 7919 % 100003) +
              " The quick brown fox jumps over the lazy dog\xE3";
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(19);
    std::string noise(200'000, '\0');
    for (char &c : noise)
      c = static_cast<char>(random());
    // The order matters: tests refer to these files by index, such as 4 for MESSAGES.DAT. TWO.DAT
    // is cut to exactly 1,048,576 bytes, twice 512 KiB.
    std::vector<std::pair<std::string, std::string>> files = {
        {"EMPTY.NDX", ""},
        {"ONE.NDX", "x"},
        {"DOOR.ID", "DOOR = Talvenix\r\nVERSION = 2.00\r\nSYSTEM = Talvenix\r\n"},
        {"NOISE.DAT", noise},
        {"MESSAGES.DAT", text},
        {"TWO.DAT", text.substr(0, 2 * 512 * 1024)},
    };
    std::vector<ZipWriter::Entry> entries;
    for (const auto &[name, bytes] : files) {
      write(work() + "/" + name, bytes);
      entries.push_back({work() + "/" + name, name});
      contents_.push_back(bytes);
    }
    return entries;
  }

  // The command goes through the shell, so &&, wildcards and redirections work; 0 means success.
  static int run(const std::string &command) { return std::system(command.c_str()); }

  // The compression method of each entry, from the local headers.
  static std::vector<int> methods(const std::string &archive) {
    std::vector<int> found;
    // Zip numbers are little-endian. The casts to unsigned char keep bytes from 0x80 up from
    // turning negative and spoiling the sum.
    auto u16 = [&](size_t at) {
      return static_cast<unsigned char>(archive[at]) | static_cast<unsigned char>(archive[at + 1])
                                                           << 8;
    };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    // The walk ends at the first signature that is not a local header's, normally the start of the
    // central directory. The size test keeps the fixed 30 bytes inside the string.
    for (size_t at = 0; at + 30 <= archive.size() && u32(at) == 0x04034B50;) {
      found.push_back(u16(at + 8));
      // A header is 30 fixed bytes, then the name, the extra field and the data. ONE.NDX stored
      // without an extra field takes 30 + 7 + 0 + 1 = 38 bytes. This needs the compressed size in
      // the local header, not in a descriptor after the data.
      at += 30 + u16(at + 26) + u16(at + 28) + u32(at + 18);
    }
    return found;
  }

  // The bytes of the files in the order of writeFiles(), so contents_[i] belongs to entries[i] as
  // returned.
  std::vector<std::string> contents_;
};

TEST_F(ZipWriterTest, UnzipReadsBackEveryFileWhole) {
  std::vector<ZipWriter::Entry> entries = writeFiles();
  std::string archive = work() + "/MYBBS.QWK";
  std::string error;
  ASSERT_TRUE(ZipWriter::write(archive, entries, 4, error)) << error;

  // With -t unzip unpacks in memory and checks each CRC without writing files.
  EXPECT_EQ(run("unzip -tqq " + archive), 0);
  std::string out = top() + "/out";
  std::filesystem::create_directories(out);
  ASSERT_EQ(run("unzip -Z1 " + archive + " > " + top() + "/names && unzip -qq -X " + archive +
                " -d " + out),
            0);
  EXPECT_EQ(read(top() + "/names"),
            "EMPTY.NDX\nONE.NDX\nDOOR.ID\nNOISE.DAT\nMESSAGES.DAT\nTWO.DAT\n");
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(read(out + "/" + entries[i].name), contents_[i]) << entries[i].name;
  // Stored where deflating does not shrink the file, deflated otherwise.
  EXPECT_EQ(methods(read(archive)), (std::vector<int>{0, 0, 8, 0, 8, 8}));
  // The DOS time keeps even seconds only.
  auto stamped = std::filesystem::last_write_time(out + "/MESSAGES.DAT");
  auto modified = std::filesystem::last_write_time(entries[4].path);
  EXPECT_LE(std::chrono::abs(stamped - modified), std::chrono::seconds(2));
}

// The pieces make one deflate stream that does not depend on the thread count, and it is about
// as small as zip's.
TEST_F(ZipWriterTest, TheArchiveIsTheSameOnAnyNumberOfThreadsAndAsSmallAsZips) {
  std::vector<ZipWriter::Entry> entries = writeFiles();
  std::string error;
  ASSERT_TRUE(ZipWriter::write(top() + "/one.zip", entries, 1, error)) << error;
  ASSERT_TRUE(ZipWriter::write(top() + "/many.zip", entries, 7, error)) << error;
  std::string one = read(top() + "/one.zip");
  // The whole archives are compared, headers included, so nothing in them may depend on when or
  // how they were written.
  EXPECT_EQ(one, read(top() + "/many.zip"));
  ASSERT_EQ(run("cd " + work() + " && zip -q -j -X " + top() + "/zip.zip -- ./*"), 0);
  double zipSize = static_cast<double>(std::filesystem::file_size(top() + "/zip.zip"));
  EXPECT_LT(static_cast<double>(one.size()), zipSize * 1.03);
}

TEST_F(ZipWriterTest, AFileThatCannotBeReadLeavesNoArchive) {
  std::vector<ZipWriter::Entry> entries = writeFiles();
  // The missing file goes in at index 2, behind two readable ones, so the failure does not come at
  // the first entry.
  entries.insert(entries.begin() + 2, {work() + "/GONE.DAT", "GONE.DAT"});
  std::string error;
  EXPECT_FALSE(ZipWriter::write(work() + "/MYBBS.QWK", entries, 4, error));
  EXPECT_NE(error.find("GONE.DAT"), std::string::npos) << error;
  // Just the six inputs remain: no archive, no temporary file, and no input removed.
  EXPECT_EQ(listing(work()), (std::vector<std::string>{"DOOR.ID", "EMPTY.NDX", "MESSAGES.DAT",
                                                       "NOISE.DAT", "ONE.NDX", "TWO.DAT"}));
}

// The door's pkzip -m writes a new packet in the host and moves the files in; pkzip -a onto an
// archive that exists adds to it (through zip), keeping what it held.
TEST_F(ZipWriterTest, PkzipMovesIntoANewArchiveAndAddsToAnOldOne) {
  std::vector<ZipWriter::Entry> entries = writeFiles();
  // Replaces the batch file with one holding this command and runs it in a new runner. Drive C:
  // stands for the bbs folder, so \QWK_WORK is work().
  auto batch = [&](const std::string &command) {
    write(bbs + "/_PACKUP.BAT", "@echo off\r\nC:\r\ncd \\QWK_WORK\r\n" + command + "\r\n");
    BatchRunner runner(bbs);
    runner.setTimeout(60);
    return runner.runFile("C:\\_PACKUP.BAT");
  };
  BatchRunner::Result packed = batch("pkzip -m MYBBS.QWK *.*");
  ASSERT_TRUE(packed.ok) << (packed.log.empty() ? "" : packed.log[0]);
  EXPECT_EQ(listing(work()), std::vector<std::string>{"MYBBS.QWK"});
  write(work() + "/LATER.TXT", "added later\r\n");
  ASSERT_TRUE(batch("pkzip -a MYBBS.QWK LATER.TXT").ok);
  ASSERT_EQ(run("unzip -Z1 " + work() + "/MYBBS.QWK > " + top() + "/names"), 0);
  // The first six names are in alphabetical order, not that of writeFiles(), because here *.*
  // chose them. The added file comes last.
  EXPECT_EQ(read(top() + "/names"),
            "DOOR.ID\nEMPTY.NDX\nMESSAGES.DAT\nNOISE.DAT\nONE.NDX\nTWO.DAT\nLATER.TXT\n");
  std::string out = top() + "/out";
  std::filesystem::create_directories(out);
  ASSERT_EQ(run("unzip -qq " + work() + "/MYBBS.QWK -d " + out), 0);
  EXPECT_EQ(read(out + "/MESSAGES.DAT"), contents_[4]);
  EXPECT_EQ(read(out + "/LATER.TXT"), "added later\r\n");
}

} // namespace
