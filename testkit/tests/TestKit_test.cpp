/*
 * Exercises the test kit's own helpers against the real system: temporary folders, environment
 * variables, child processes, a demo board and a QWK reply file. The scoped helpers live in an
 * inner block, so the checks after it see what their destructors left behind. The program tests
 * start real shell commands and compare exit codes and captured output. Each demo board test makes
 * a board of its own and goes on only when create() succeeded, since the later calls read the
 * files it made.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/HostUserRecord.h"
#include "common/UserFile.h"
#include "testkit/DemoBoard.h"
#include "testkit/Environment.h"
#include "testkit/Program.h"
#include "testkit/QwkReply.h"
#include "testkit/TempFolder.h"

namespace {

// Turns the null of an unset variable into "(unset)", which keeps it apart from a variable set to
// the empty string and avoids building a string from null.
std::string variable(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr ? value : "(unset)";
}

} // namespace

TEST(TempFolder, HoldsBytesAsWrittenAndGoesWithEverythingInIt) {
  // Declared outside the block because the path is still needed once the folder object is gone.
  std::string kept;
  {
    TempFolder folder("tvx-kit");
    kept = folder.path();
    ASSERT_TRUE(std::filesystem::is_directory(kept));
    EXPECT_EQ(kept.rfind("/tmp/tvx-kit-", 0), 0u) << kept;
    folder.makeFolder("a/b");
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end: five control or high bytes and the five of " last" make 10.
    const std::string bytes("\x00\xFF\r\n\x1A last", 10);
    folder.write("a/b/file.bin", bytes);
    EXPECT_EQ(folder.read("a/b/file.bin"), bytes);
    EXPECT_EQ(folder.bytes("a/b/file.bin").size(), bytes.size());
    EXPECT_TRUE(folder.exists("a/b/file.bin"));
    EXPECT_FALSE(folder.exists("missing"));
    // A missing file reads as empty, so only exists() tells it from an empty one.
    EXPECT_EQ(folder.read("missing"), "");
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TempFolder, BelowAnotherParentGoesWithEverythingInIt) {
  TempFolder parent("tvx-kit-parent");
  std::string kept;
  {
    TempFolder folder("tvx-kit", parent.path());
    kept = folder.path();
    EXPECT_EQ(kept.rfind(parent.path() + "/tvx-kit-", 0), 0u) << kept;
    folder.write("file", "bytes");
    EXPECT_EQ(readWholeFile(kept + "/file"), "bytes");
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
  // The inner folder takes away only itself; its parent stays until its own object ends.
  EXPECT_TRUE(std::filesystem::is_directory(parent.path()));
}

TEST(TempFolder, TwoAreNeverTheSame) {
  TempFolder first, second;
  EXPECT_NE(first.path(), second.path());
}

TEST(ScopedVariable, PutsBackTheOldValueOrItsAbsence) {
  ::setenv("TVX_KIT_PROBE", "before", 1);
  {
    ScopedVariable changed("TVX_KIT_PROBE", "during");
    EXPECT_EQ(variable("TVX_KIT_PROBE"), "during");
  }
  EXPECT_EQ(variable("TVX_KIT_PROBE"), "before");
  {
    // Without a value the variable is removed for the length of the block.
    ScopedVariable removed("TVX_KIT_PROBE");
    EXPECT_EQ(variable("TVX_KIT_PROBE"), "(unset)");
  }
  EXPECT_EQ(variable("TVX_KIT_PROBE"), "before");
  ::unsetenv("TVX_KIT_PROBE");
  { ScopedVariable set("TVX_KIT_PROBE", "x"); }
  // The variable was unset before the block, so it must be unset again and not left as an empty
  // string.
  EXPECT_EQ(variable("TVX_KIT_PROBE"), "(unset)");
}

TEST(DriveMapping, MapsDriveCAndTheOthers) {
  ScopedVariable outer("TVX_DRIVES", "C=/old");
  {
    DriveMapping drives("/bbs", "D=/outside");
    // Drive C: comes first and the other mappings follow after a semicolon.
    EXPECT_EQ(variable("TVX_DRIVES"), "C=/bbs;D=/outside");
  }
  EXPECT_EQ(variable("TVX_DRIVES"), "C=/old");
  DriveMapping only("/bbs");
  // With no other drives there is no trailing semicolon.
  EXPECT_EQ(variable("TVX_DRIVES"), "C=/bbs");
}

TEST(WorkingFolder, EntersTheFolderAndReturns) {
  std::filesystem::path before = std::filesystem::current_path();
  TempFolder folder;
  {
    WorkingFolder inside(folder.path());
    // The system reports the current folder with symbolic links resolved, so the expected path is
    // made canonical too.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder.path()));
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(Program, ExitCodeOutputAndWorkingFolder) {
  TempFolder folder;
  // No run here ends with -2, so a call that never stored its code would show.
  int code = -2;
  // Only standard output is captured; "err" must not appear in it.
  EXPECT_EQ(programOutput({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, &code), "out\n");
  EXPECT_EQ(code, 3);
  ProgramStart there;
  there.folder = folder.path();
  EXPECT_EQ(programOutput({"/bin/pwd"}, nullptr, there),
            std::filesystem::canonical(folder.path()).string() + "\n");
  // 127 stands for a program that could not be started, as in a shell.
  EXPECT_EQ(runProgram({folder.file("no-such-program")}), 127);
  there.folder = folder.file("no-such-folder");
  // The program itself exists, so 126 can only come from the folder that could not be entered.
  EXPECT_EQ(runProgram({"/bin/true"}, there), 126);
  // The shell kills itself by signal and so has no exit code; that is reported as -1.
  EXPECT_EQ(runProgram({"/bin/sh", "-c", "kill -9 $$"}), -1);
}

TEST(Program, TheChildReadsNothingAndHoldsNoneOfTheTestsFiles) {
  TempFolder folder;
  int open = ::open(folder.file("held").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(open, 0);
  // dup2 leaves the copy without close-on-exec, so descriptor 57 would reach the child unless the
  // kit keeps it back.
  ASSERT_EQ(::dup2(open, 57), 57);
  // cat ends at once on /dev/null; the shell sees no descriptor 57.
  EXPECT_EQ(programOutput({"/bin/sh", "-c", "cat; test -e /proc/$$/fd/57 && echo held; echo end"}),
            "end\n");
  ::close(57);
  ::close(open);
}

TEST(Program, HaveProgramFindsWhatIsOnThePathOnly) {
  EXPECT_TRUE(haveProgram("sh"));
  EXPECT_FALSE(haveProgram("tvx-no-such-program"));
  // Replaces the whole PATH, so the same "sh" found above must now be missed: the search has to
  // use the present value.
  ScopedVariable emptyPath("PATH", "/nonexistent");
  EXPECT_FALSE(haveProgram("sh"));
}

TEST(Program, OutputToADescriptor) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ProgramStart how;
  how.outputDescriptor = ends[1];
  // The child holds its own copy of the write end. The test closes its copy next, or the read
  // could wait forever if the child wrote nothing.
  pid_t child = startProgram({"/bin/echo", "through the pipe"}, how);
  ::close(ends[1]);
  char buffer[64] = {};
  ssize_t n = ::read(ends[0], buffer, sizeof buffer - 1);
  ::close(ends[0]);
  EXPECT_EQ(waitForExit(child), 0);
  // A failed read gives -1, which is turned into length 0 and not cast to a huge size.
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "through the pipe\n");
}

TEST(Program, AShellLineGivesItsCodeAndOutput) {
  RunResult both = runShell("echo out; echo err >&2; exit 4");
  EXPECT_EQ(both.code, 4);
  EXPECT_EQ(both.output, "out\n");
  // The redirection applies to the whole group, so both lines arrive in the order they were
  // written.
  RunResult joined = runShell("(echo out; echo err >&2) 2>&1");
  EXPECT_EQ(joined.code, 0);
  EXPECT_EQ(joined.output, "out\nerr\n");
  EXPECT_EQ(runShell("kill -9 $$").code, -1);
}

TEST(Program, KeysOnAPipeAndTheOutputToTheEnd) {
  // cat ends only at the end of its input, so this returns only if the pipe is closed after the 7
  // bytes, the zero byte among them.
  RunResult echoed = runWithInput({"/bin/cat"}, std::string("keys\r\x00\x1b", 7));
  EXPECT_EQ(echoed.code, 0);
  EXPECT_EQ(echoed.output, std::string("keys\r\x00\x1b", 7));
  RunResult read =
      runWithInput({"/bin/sh", "-c", "read first; echo \"got $first\"; exit 5"}, "one\ntwo\n");
  // The child leaves "two" unread, and its own exit code still comes back.
  EXPECT_EQ(read.code, 5);
  EXPECT_EQ(read.output, "got one\n");
}

TEST(DemoBoard, IsMadeByInitAndReadsItsUsersBack) {
  DemoBoard board;
  ASSERT_TRUE(board.create());
  EXPECT_TRUE(std::filesystem::exists(board.path("Config.Tvx")));
  EXPECT_GE(board.userCount(), 6);
  EXPECT_EQ(board.userNumber("Sysop"), DemoBoard::sysop);
  EXPECT_EQ(board.userNumber("Anna Koivu"), DemoBoard::anna);
  EXPECT_EQ(board.userNumber("Mikko Laine"), DemoBoard::mikko);
  EXPECT_EQ(board.userNumber("Liisa Virta"), DemoBoard::liisa);
  EXPECT_EQ(board.userNumber("Nobody Here"), -1);
  std::vector<std::uint8_t> anna = board.userRecord(DemoBoard::anna);
  EXPECT_EQ(HostUserRecord(anna.data()).securityLevel(), 20);
  std::vector<std::uint8_t> mikko = board.userRecord(DemoBoard::mikko);
  EXPECT_EQ(HostUserRecord(mikko.data()).securityLevel(), 50);
  // Records count from 0, so userCount() is one past the last; reading there gives a full-sized
  // record of zeros.
  EXPECT_EQ(board.userRecord(board.userCount()), std::vector<std::uint8_t>(HostUserRecord::size));

  // The user list of the real host names the callers.
  int code = -2;
  std::string listed = board.hostOutput({"user", "--dir", board.folder(), "list"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(listed.find("Anna Koivu"), std::string::npos) << listed;
}

TEST(DemoBoard, AnExtensionRecordWrittenIsWhatTheFileHolds) {
  DemoBoard board;
  ASSERT_TRUE(board.create());
  std::vector<std::uint8_t> record = board.extensionRecord(DemoBoard::liisa);
  // Read before the write, to show afterwards that the neighbouring record was not touched.
  std::vector<std::uint8_t> next = board.extensionRecord(DemoBoard::liisa + 1);
  // XOR with a value other than zero changes the byte whatever it held, so the write cannot pass
  // by chance.
  record[ExtensionLayout::accountCounters.offset] ^= 0x5A;
  board.writeExtensionRecord(DemoBoard::liisa, record);
  EXPECT_EQ(board.extensionRecord(DemoBoard::liisa), record);
  EXPECT_EQ(board.extensionRecord(DemoBoard::liisa + 1), next);
}

TEST(DemoBoard, ARunOfAModuleCapturesWhatItSentOnTheCallerLogWritten) {
  DemoBoard board;
  ASSERT_TRUE(board.create());
  int code = -2;
  // The demo's own caller log names its callers.
  std::string capture = board.runModule("lastcall", {}, "\\r", {"--page-length", "0"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(capture.find("Anna Koivu"), std::string::npos) << capture;

  // An array of bytes needs no padding, so two records take exactly 6 bytes in the file, followed
  // by the 2 of "xy".
  struct Record {
    std::uint8_t bytes[3];
  };
  board.writeCallerLog({Record{{1, 2, 3}}, Record{{4, 5, 6}}}, "xy");
  EXPECT_EQ(readWholeFile(board.path("BINLOG.TX")), std::string("\x01\x02\x03\x04\x05\x06xy"));
  capture = board.runModule("lastcall", {}, "\\r", {"--page-length", "0"}, &code);
  // The name is gone because the module now reads the log just written, not the demo's.
  EXPECT_EQ(capture.find("Anna Koivu"), std::string::npos) << capture;
  board.removeCallerLog();
  EXPECT_FALSE(std::filesystem::exists(board.path("BINLOG.TX")));
}

TEST(QwkReply, EveryFieldStandsInItsColumns) {
  std::string file = qwkReplyFile({{300, "SYSOP", "ANNA KOIVU", "Hello", "one\ntwo\n", 42}}, "ID");
  // Three blocks of 128 bytes: the ID, the message header and one block of text.
  ASSERT_EQ(file.size(), 3u * 128);
  EXPECT_EQ(file.substr(0, 128), "ID" + std::string(126, ' '));
  std::string header = file.substr(128, 128);
  // Column 116 holds "2", the header block plus one text block. At 122 the number 300 (0x012C)
  // follows the byte E1 in binary, low byte first: 2C 01.
  const struct {
    std::size_t at;
    std::string text;
  } fields[] = {
      {0, " 300    "},
      {8, "12-20-2610:30"},
      {21, "SYSOP" + std::string(20, ' ')},
      {46, "ANNA KOIVU" + std::string(15, ' ')},
      {71, "Hello" + std::string(20, ' ')},
      {96, std::string(12, ' ')},
      {108, "42      "},
      {116, "2     "},
      {122, "\xE1\x2C\x01   "},
  };
  for (const auto &field : fields)
    EXPECT_EQ(header.substr(field.at, field.text.size()), field.text) << "at " << field.at;
  // Each line feed becomes the byte E3; the 8 bytes of text are filled with 120 blanks to a full
  // block.
  EXPECT_EQ(file.substr(256), "one\xE3two\xE3" + std::string(120, ' '));
}
