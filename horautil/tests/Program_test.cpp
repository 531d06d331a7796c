// The real program, started as a process: exit codes, the split between
// standard output and standard error, and a run killed part way.
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/BankbookRecord.h"
#include "common/Clock.h"
#include "horautil/tests/UtilityFixture.h"

namespace {

// Runs the built executable in a child process and reads back its exit status and its two streams
// from files in the fixture's folder. The child inherits the environment, so a test sets its
// variables before starting the program. Each start truncates both files, so the results have to
// be read before the next run.
class ProgramTest : public UtilityTest {
protected:
  // Starts the program with the words; its output goes to files.
  pid_t start(const std::vector<std::string> &words) {
    pid_t pid = fork();
    if (pid == 0) {
      int out = open(path("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // The redirection has to come before execv: the new program keeps descriptors 1 and 2 and so
      // writes into the files.
      dup2(out, 1);
      dup2(err, 2);
      std::vector<std::string> all = {HORAUTIL_PROGRAM};
      all.insert(all.end(), words.begin(), words.end());
      std::vector<char *> argv;
      for (auto &word : all) {
        argv.push_back(word.data());
      }
      // execv finds the end of the argument list by this null pointer.
      argv.push_back(nullptr);
      execv(HORAUTIL_PROGRAM, argv.data());
      // Reached only when execv fails. 127 differs from the 0 and 1 the tests expect, so a program
      // that did not start is not taken for a failed command.
      _exit(127);
    }
    return pid;
  }
  int runProgram(const std::vector<std::string> &words) {
    int status = 0;
    waitpid(start(words), &status, 0);
    // A program ended by a signal has no exit status; -1 can not be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string programOutput() const {
    std::vector<std::uint8_t> bytes = readFile(path("stdout.txt"));
    return std::string(bytes.begin(), bytes.end());
  }
  std::string programErrors() const {
    std::vector<std::uint8_t> bytes = readFile(path("stderr.txt"));
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(ProgramTest, ExitCodesAndStreams) {
  // A fake clock lives only in the test process. The dates below have to come from the real clock
  // as well, or the child would judge them against another day.
  setClockSource(nullptr); // the program reads the real clock
  Date now;
  now.setToday();
  writeBankbook(
      {bankbookRecord("Anna Berg", now, 0), bankbookRecord("Anna Berg", Date(1, 1, 90), 10)});

  EXPECT_EQ(runProgram({"mnt", "10"}), 0);
  EXPECT_EQ(programErrors(), "");
  EXPECT_NE(programOutput().find("\xfe 1 records keeped and 1 records killed...\n"),
            std::string::npos);

  EXPECT_EQ(runProgram({"MNT"}), 1);
  EXPECT_EQ(programErrors(), "Error: No <maxDays> parameters specified!\n\a");
  // The message goes to standard error only, while the banner and the title stay on standard
  // output.
  EXPECT_EQ(programOutput(), bannerText() + titleText("Maintenance"));

  EXPECT_EQ(runProgram({"--help"}), 0);
  EXPECT_EQ(programOutput(), bannerText() + usageText());

  EXPECT_EQ(runProgram({"XYZ"}), 1);
  EXPECT_EQ(programErrors(), "Error: Can't do anything with the \"XYZ\" parameter!\n\a");

  unsetenv("TALVENIX");
  std::remove(path("CONFIG.TVX").c_str());
  EXPECT_EQ(runProgram({"CLR"}), 1);
  // Without TALVENIX the test does not fix the folder in the message, so only the text up to the
  // bracket is compared.
  EXPECT_EQ(programErrors().rfind("Error: Can't read the Talvenix configuration file\n  (", 0), 0u);
}

TEST_F(ProgramTest, AnUnmappedDriveIsNamedWithHowToMapIt) {
  // The variables name a DOS drive, which TVX_DRIVES has to map to a real folder. Each case leaves
  // C: without a mapping in a different way.
  setenv("TALVENIX", "C:\\", 1);
  setenv("HORAVEX", "C:\\", 1);
  struct Case {
    const char *drives; // TVX_DRIVES, or null for none
    const char *expected;
  } cases[] = {
      {nullptr, "Error: Can't read the Talvenix configuration file\n  (C:\\Config.Tvx)!\n"
                "  TVX_DRIVES is not set, so drive C: is not mapped to any folder. Map it to\n"
                "  the BBS folder, for example:  export TVX_DRIVES=\"C=/srv/bbs\"\n\a"},
      {"D=/tmp", "Error: Can't read the Talvenix configuration file\n  (C:\\Config.Tvx)!\n"
                 "  Drive C: is not mapped: TVX_DRIVES=\"D=/tmp\" names no folder for it.\n"
                 "  Add one, for example:  export TVX_DRIVES=\"D=/tmp;C=/srv/bbs\"\n\a"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.drives != nullptr ? c.drives : "no TVX_DRIVES");
    if (c.drives != nullptr)
      setenv("TVX_DRIVES", c.drives, 1);
    else
      unsetenv("TVX_DRIVES");
    EXPECT_EQ(runProgram({"RPT", "report.txt"}), 1);
    EXPECT_EQ(programErrors(), c.expected);
  }

  // The configuration found on C:, the bank on an unmapped drive E:.
  setenv("TVX_DRIVES", ("C=" + root_).c_str(), 1);
  setenv("HORAVEX", "E:\\BANK", 1);
  // The configuration can be read this time, so the run gets as far as the bankbook, and the hint
  // has to name drive E: instead of C:.
  EXPECT_EQ(runProgram({"MNT", "30"}), 1);
  EXPECT_NE(programErrors().find("Error: Can't open E:\\Bank\\Horavex.Bin...\n"
                                 "  Drive E: is not mapped: TVX_DRIVES=\"C="),
            std::string::npos)
      << programErrors();
}

TEST_F(ProgramTest, HelpNamesTheEnvironment) {
  EXPECT_EQ(runProgram({"--help"}), 0);
  for (const char *name : {"TVX_DRIVES", "TALVENIX", "HORAVEX"})
    EXPECT_NE(programOutput().find(name), std::string::npos) << name;
}

TEST_F(ProgramTest, KilledRewriteLeavesEitherTheOldOrTheNewFile) {
  // Large enough that the copy takes a while.
  std::vector<std::uint8_t> bytes;
  // 60000 records of 711 bytes make about 42.7 million bytes, which leaves time to send the signal
  // during the copy.
  for (int i = 0; i < 60000; ++i) {
    std::vector<std::uint8_t> record = userRecord("Someone", 5, 6);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  writeFile(usersPath(), bytes);
  const std::vector<std::uint8_t> original = bytes;

  pid_t pid = start({"CLR"});
  // Kill it once the work file has grown.
  for (int i = 0; i < 5000; ++i) {
    struct stat status;
    std::vector<std::string> work = workFiles();
    // A work file above 1000000 bytes shows that the copy is under way but far from complete. The
    // loop also ends after 5000 rounds, so a program that never creates one can not hang the test.
    if (!work.empty() && stat(work[0].c_str(), &status) == 0 && status.st_size > 1000000) {
      break;
    }
    usleep(200);
  }
  kill(pid, SIGKILL);
  int status = 0;
  // Waiting makes sure the process is gone before the user file is read, and tells how it ended.
  waitpid(pid, &status, 0);

  std::vector<std::uint8_t> after = readFile(usersPath());
  // In both outcomes the file has its full length; a shorter one would mean that a partial copy
  // had taken its place.
  ASSERT_EQ(after.size(), original.size());
  // The signal can arrive too late, so the wait status decides which of the two results is
  // expected. A killed run must leave the original bytes, because the copy is built in a separate
  // work file.
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(after, original);
  } else {
    // It finished before the signal: every account is cleared.
    for (std::size_t at = 0; at < after.size(); at += 711) {
      ASSERT_EQ(after[at + 0x89], 0) << "record " << at / 711;
    }
  }
}

} // namespace
