/*
 * Runs DOS batch texts through BatchRunner and checks the files, exit codes and log lines they
 * leave. The tests write a batch file and its inputs into the fixture's temporary BBS folder, run
 * it, then compare folder listings and contents. They cover packing and unpacking with three
 * archivers, refused commands, broken input, archives with hostile names or links, and the
 * overwrite rules. The real arj and arc programs are also called directly to make samples, so they
 * must be installed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/batch/BatchRunner.h"
#include "host/batch/ProcessRunner.h"
#include "host/batch/tests/ArchiveFixtures.h"
#include "host/batch/tests/BatchFixture.h"

namespace {

// Wraps one command in the lines that switch to drive C: and enter the work folder, with DOS line
// ends, so relative names in the command refer to QWK_WORK.
std::string doorBatch(const std::string &command) {
  return "@echo off\r\nC:\r\ncd \\QWK_WORK\r\n" + command + "\r\n";
}

class BatchRunnerTest : public BatchFixture {
protected:
  std::string work() const { return bbs + "/QWK_WORK"; }
  void writePacketFiles() {
    write(work() + "/MESSAGES.DAT", std::string(256, 'm'));
    write(work() + "/CONTROL.DAT", "Talvenix Demo BBS\r\n");
    write(work() + "/DOOR.ID", "DOOR = Talvenix\r\n");
  }
  // Overwrites the same batch file on each call and uses a new runner, so no runner state carries
  // over between calls. The path goes through programOf with its leading markers, which exercises
  // that step too.
  BatchRunner::Result runBatch(const std::string &text) {
    write(bbs + "/_PACKUP.BAT", text);
    BatchRunner runner(bbs);
    runner.setTimeout(60);
    return runner.runFile(BatchRunner::programOf("*W*Q*N*ZC:\\_PACKUP.BAT"));
  }
  // Puts the log into one string, both for searching and for showing in failure messages.
  static std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
      text += line + "\n";
    return text;
  }
};

// Every archiver packs the work folder into the packet (moving the files in) and unpacks it
// again, with the door's own command lines.
TEST_F(BatchRunnerTest, PacksAndUnpacksWithEveryArchiver) {
  struct Case {
    const char *pack;
    const char *unpack;
    std::string signature;
  } cases[] = {
      {"pkzip -m MYBBS.QWK *.*", "pkunzip -o C:\\QWK_WORK\\MYBBS.QWK", "PK\x03\x04"},
      {"arj m MYBBS.QWK *.*", "arj e -y C:\\QWK_WORK\\MYBBS.QWK", "\x60\xEA"},
      {"pkpak -m MYBBS.QWK *.*", "pkunpak -r C:\\QWK_WORK\\MYBBS.QWK", "\x1A"},
  };
  for (const Case &c : cases) {
    // Starts each archiver from an empty folder; the packet and unpacked files of the previous
    // case would otherwise be packed again.
    std::filesystem::remove_all(work());
    std::filesystem::create_directories(work());
    writePacketFiles();
    BatchRunner::Result packed = runBatch(doorBatch(c.pack));
    ASSERT_TRUE(packed.ok) << c.pack << "\n" << joined(packed.log);
    EXPECT_EQ(packed.exitCode, 0);
    // The packet alone remains, which shows that the sources were moved in and not just copied.
    EXPECT_EQ(listing(work()), std::vector<std::string>{"MYBBS.QWK"}) << c.pack;
    // Only as many bytes as the signature has are compared: four for ZIP, two for ARJ and one for
    // ARC.
    EXPECT_EQ(read(work() + "/MYBBS.QWK").substr(0, c.signature.size()), c.signature);

    BatchRunner::Result unpacked = runBatch(doorBatch(c.unpack));
    ASSERT_TRUE(unpacked.ok) << c.unpack << "\n" << joined(unpacked.log);
    std::vector<std::string> names = listing(work());
    // Names are compared without regard to letter case. Changing the case can change the byte
    // order, hence the second sort.
    for (std::string &name : names)
      for (char &ch : name)
        ch = static_cast<char>(toupper(ch));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"CONTROL.DAT", "DOOR.ID", "MESSAGES.DAT", "MYBBS.QWK"}))
        << c.unpack;
  }
  EXPECT_EQ(read(work() + "/CONTROL.DAT"), "Talvenix Demo BBS\r\n");
}

// Each row must both fail and log its own reason, so a command refused for some other cause does
// not pass. The rows cover foreign programs, unsupported options, paths outside the current folder
// or the BBS, bad drives and folders, and a shell separator used as a file name.
TEST_F(BatchRunnerTest, RunsOnlyTheArchiverShims) {
  write(outside + "/victim", "keep me");
  write(work() + "/MESSAGES.DAT", "x");
  struct Case {
    std::string text;
    const char *logged;
  } cases[] = {
      {doorBatch("rm -rf " + outside), "only the archivers"},
      {doorBatch("sh -c true"), "only the archivers"},
      {doorBatch("pkzip -x MYBBS.QWK *.*"), "not supported"},
      {doorBatch("pkzip MYBBS.QWK ..\\*.*"), "current folder only"},
      {doorBatch("pkunzip -o D:\\victim"), "outside the BBS"},
      {"@echo off\r\nD:\r\ncd \\\r\npkzip -m X.ZIP *.*\r\n", "outside the BBS"},
      {"@echo off\r\nC:\r\ncd \\NOWHERE\r\npkzip X.ZIP *.*\r\n", "Invalid directory"},
      {"@echo off\r\nQ:\r\n", "Invalid drive"},
      {doorBatch("pkzip MYBBS.QWK ;rm"), "no files to add"},
  };
  for (const Case &c : cases) {
    BatchRunner::Result result = runBatch(c.text);
    EXPECT_FALSE(result.ok) << c.text;
    EXPECT_NE(joined(result.log).find(c.logged), std::string::npos) << c.text << "\n"
                                                                    << joined(result.log);
  }
  // Checked after all the rows, so one damaging command among them is enough to fail the test. The
  // surviving MESSAGES.DAT also shows that no refused move took it away.
  EXPECT_EQ(read(outside + "/victim"), "keep me");
  EXPECT_EQ(listing(work()), std::vector<std::string>{"MESSAGES.DAT"});
}

TEST_F(BatchRunnerTest, AFailedCommandIsReported) {
  write(work() + "/BROKEN.REP", "this is not an archive");
  BatchRunner::Result result = runBatch(doorBatch("pkunzip -o C:\\QWK_WORK\\BROKEN.REP"));
  EXPECT_FALSE(result.ok);
  // Failure must show in the exit code as well as in ok and the log.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(joined(result.log).find("not a ZIP archive"), std::string::npos);
  BatchRunner runner(bbs);
  // A batch file that does not exist has to give a failed result too.
  EXPECT_FALSE(runner.runFile("C:\\MISSING.BAT").ok);
}

// Uploaded archives that name files outside the work folder, or links, write nothing anywhere.
TEST_F(BatchRunnerTest, CraftedArchivesWriteNothingOutsideTheWorkFolder) {
  std::string absolute = outside + "/abs.txt";
  std::vector<std::pair<std::string, std::string>> archives; // name, command

  write(work() + "/ZIPUP.REP",
        ArchiveFixtures::zip({{"../../../outside/rel.txt", "evil"}, {"ok.txt", "fine"}}));
  write(work() + "/ZIPABS.REP", ArchiveFixtures::zip({{absolute, "evil"}}));
  // The first entry makes a link to the outside folder and the second writes through it, so the
  // second name alone has no parent step or leading slash.
  write(work() + "/ZIPLINK.REP",
        ArchiveFixtures::zip({{"link", outside, 0120777}, {"link/abs.txt", "evil"}}));
  archives.push_back({"ZIPUP.REP", "pkunzip -o C:\\QWK_WORK\\ZIPUP.REP"});
  archives.push_back({"ZIPABS.REP", "pkunzip -o C:\\QWK_WORK\\ZIPABS.REP"});
  archives.push_back({"ZIPLINK.REP", "pkunzip -o C:\\QWK_WORK\\ZIPLINK.REP"});

  // ARJ and ARC made by the real archivers, then renamed inside.
  std::string maker = top() + "/maker";
  std::filesystem::create_directories(maker);
  std::string upName = "../../../outside/rel.txt";
  // The placeholder is as long as the name that replaces it, because renameArjEntry patches in
  // place and rejects a different length.
  write(maker + "/" + std::string(upName.size(), 'u'), "evil");
  std::string absoluteName = absolute;
  write(maker + "/" + std::string(absoluteName.size(), 'a'), "evil");
  ProcessRunner::Options options;
  options.workingFolder = maker;
  ASSERT_EQ(
      ProcessRunner::run({"arj", "a", "-y", "-e", maker + "/UP.ARJ",
                          std::string(upName.size(), 'u'), std::string(absoluteName.size(), 'a')},
                         options)
          .exitCode,
      0);
  std::string arj = read(maker + "/UP.ARJ");
  ASSERT_TRUE(ArchiveFixtures::renameArjEntry(arj, std::string(upName.size(), 'u'), upName));
  // Read afresh, so each patched archive carries one bad name and is refused for that name alone.
  std::string arjAbsolute = read(maker + "/UP.ARJ");
  ASSERT_TRUE(ArchiveFixtures::renameArjEntry(arjAbsolute, std::string(absoluteName.size(), 'a'),
                                              absoluteName));
  write(work() + "/ARJUP.REP", arj);
  write(work() + "/ARJABS.REP", arjAbsolute);
  archives.push_back({"ARJUP.REP", "arj e -y C:\\QWK_WORK\\ARJUP.REP"});
  archives.push_back({"ARJABS.REP", "arj e -y C:\\QWK_WORK\\ARJABS.REP"});

  // The lengths fit the replacements: ../../evil has 10 characters and /tmp/tvxevil has 12, the
  // most that the ARC name field holds beside its closing zero.
  write(maker + "/AAAAAAAAAA", "evil");
  write(maker + "/BBBBBBBBBBBB", "evil");
  ASSERT_EQ(
      ProcessRunner::run({"arc", "awn", maker + "/UP.ARC", "AAAAAAAAAA", "BBBBBBBBBBBB"}, options)
          .exitCode,
      0);
  std::string arc = read(maker + "/UP.ARC");
  ASSERT_TRUE(ArchiveFixtures::renameArcEntry(arc, "AAAAAAAAAA", "../../evil"));
  std::string arcAbsolute = read(maker + "/UP.ARC");
  ASSERT_TRUE(ArchiveFixtures::renameArcEntry(arcAbsolute, "BBBBBBBBBBBB", "/tmp/tvxevil"));
  write(work() + "/ARCUP.REP", arc);
  write(work() + "/ARCABS.REP", arcAbsolute);
  archives.push_back({"ARCUP.REP", "pkunpak -r C:\\QWK_WORK\\ARCUP.REP"});
  archives.push_back({"ARCABS.REP", "pkunpak -r C:\\QWK_WORK\\ARCABS.REP"});

  // Created before the listings are taken, because runBatch writes this file and it would
  // otherwise show up as a difference.
  write(bbs + "/_PACKUP.BAT", "");
  std::vector<std::string> before = listing(work());
  std::vector<std::string> bbsBefore = listing(bbs);
  for (const auto &[name, command] : archives) {
    BatchRunner::Result result = runBatch(doorBatch(command));
    EXPECT_FALSE(result.ok) << name;
    std::string log = joined(result.log);
    // Either reason is accepted, since the link archive may be refused for its link and the others
    // for their names.
    EXPECT_TRUE(log.find("outside its folder") != std::string::npos ||
                log.find("link or special file") != std::string::npos)
        << name << "\n"
        << log;
  }
  EXPECT_TRUE(listing(outside).empty());
  // The good entry ok.txt in ZIPUP.REP must be missing as well: one bad name refuses the whole
  // archive, not just that entry.
  EXPECT_EQ(listing(work()), before);
  EXPECT_EQ(listing(bbs), bbsBefore);
  // This target lies outside the fixture's folders, so the listings above could not show it.
  EXPECT_FALSE(std::filesystem::exists("/tmp/tvxevil"));
}

// Runs the same archive twice, first with -n, which keeps existing files, then with -o, which
// replaces them. KEEP.TXT and keep.txt must count as one file, although a case-sensitive file
// system could hold both.
TEST_F(BatchRunnerTest, FoldersInsideAnArchiveAreDroppedAndKeptFilesStay) {
  write(work() + "/REPLY.REP",
        ArchiveFixtures::zip({{"sub/deeper/MYBBS.MSG", "reply"}, {"KEEP.TXT", "new"}}));
  write(work() + "/keep.txt", "old");
  BatchRunner::Result result = runBatch(doorBatch("pkunzip -n C:\\QWK_WORK\\REPLY.REP"));
  ASSERT_TRUE(result.ok) << joined(result.log);
  // The entry was sub/deeper/MYBBS.MSG; its file lands directly in the work folder.
  EXPECT_EQ(read(work() + "/MYBBS.MSG"), "reply");
  EXPECT_EQ(read(work() + "/keep.txt"), "old");
  // The listing is sorted by byte value, so capitals come before keep.txt. Neither a sub folder
  // nor a second KEEP.TXT may appear.
  EXPECT_EQ(listing(work()), (std::vector<std::string>{"MYBBS.MSG", "REPLY.REP", "keep.txt"}));

  result = runBatch(doorBatch("pkunzip -o C:\\QWK_WORK\\REPLY.REP"));
  ASSERT_TRUE(result.ok);
  // Replaced under the archive's spelling, as the DOS unpacker would.
  EXPECT_EQ(read(work() + "/KEEP.TXT"), "new");
  EXPECT_FALSE(std::filesystem::exists(work() + "/keep.txt"));
}

} // namespace
