/*
 * Covers the way from the command words to a finished command: table lookup, usage text,
 * configuration, directories and exit status. Most cases go through the fixture's run, which
 * returns the exit status, and then compare the banner and whatever follows it. Usage requests
 * need no configuration, while real commands stop with status 1 if it can not be read. The tests
 * that alter the environment do so for the whole process.
 */
#include "horautil/HoraUtil.h"

#include <cstring>
#include <sys/stat.h>

#include "horautil/CommandTable.h"
#include "horautil/tests/UtilityFixture.h"

namespace {

using HoraUtilTest = UtilityTest;

TEST(CommandTable, WordsFindTheirCommandIgnoringCase) {
  struct Case {
    const char *word;
    const CommandEntry *entry;
  };
  // Each word is tied to a fixed row, so reordering the command table means updating these
  // indexes. CLRX and a lone slash show that a word has to match in full, not just at its start.
  const Case cases[] = {
      {"/?", &commandTable[0]},
      {"/h", &commandTable[1]},
      {"/H", &commandTable[1]},
      {"?", &commandTable[2]},
      {"CLR", &commandTable[3]},
      {"clr", &commandTable[3]},
      {"Clr", &commandTable[3]},
      {"mnt", &commandTable[4]},
      {"Rpt", &commandTable[5]},
      {"cvt", &commandTable[6]},
      {"--HELP", &commandTable[7]},
      {"CLRX", nullptr},
      {"", nullptr},
      {"/", nullptr},
  };
  for (const Case &c : cases) {
    // Compares addresses, so an equal entry in another row would not pass.
    EXPECT_EQ(findCommand(c.word), c.entry) << c.word;
  }
  EXPECT_EQ(findCommand(nullptr), nullptr);
  EXPECT_EQ(findCommand("clr")->command, UtilityCommand::clearAccounts);
}

TEST_F(HoraUtilTest, UsageWordsShowTheUsageAndSucceed) {
  for (const char *word : {"/?", "/H", "?", "--help", "-h"}) {
    SCOPED_TRACE(word);
    clearOutput();
    EXPECT_EQ(run({word}), 0);
    EXPECT_EQ(output(), bannerText() + usageText());
  }
  EXPECT_EQ(errors(), "");
}

TEST_F(HoraUtilTest, UsageNeedsNoConfiguration) {
  // With the file gone, a success proves that usage is answered before the configuration is read.
  std::remove(path("CONFIG.TVX").c_str());
  EXPECT_EQ(run({"/?"}), 0);
  EXPECT_EQ(output(), bannerText() + usageText());
}

TEST_F(HoraUtilTest, NoWordShowsTheUsageAndFails) {
  // The text is the same as for a usage word; only the exit status tells a script that no command
  // was given.
  EXPECT_EQ(run({}), 1);
  EXPECT_EQ(output(), bannerText() + usageText());
  EXPECT_EQ(errors(), "");
}

TEST_F(HoraUtilTest, UnknownWordIsAnErrorFollowedByTheUsage) {
  EXPECT_EQ(run({"DEL", "x"}), 1);
  EXPECT_EQ(errors(), "Error: Can't do anything with the \"DEL\" parameter!\n\a");
  EXPECT_EQ(output(), bannerText() + usageText());
}

TEST_F(HoraUtilTest, MissingConfigurationStopsWithItsName) {
  std::remove(path("CONFIG.TVX").c_str());
  EXPECT_EQ(run({"CLR"}), 1);
  EXPECT_EQ(output(), bannerText());
  EXPECT_EQ(errors(), "Error: Can't read the Talvenix configuration file\n  (C:\\Config.Tvx)!\n\a");
}

TEST_F(HoraUtilTest, ShortConfigurationIsUnreadable) {
  // One byte less than the 2000-byte configuration used further down, so a short file is refused
  // rather than read in part.
  writeFile(path("CONFIG.TVX"), std::vector<std::uint8_t>(1999, 0));
  EXPECT_EQ(run({"MNT", "5"}), 1);
  EXPECT_EQ(errors(), "Error: Can't read the Talvenix configuration file\n  (C:\\Config.Tvx)!\n\a");
}

TEST_F(HoraUtilTest, CommandWordsIgnoreCase) {
  for (const char *word : {"clr", "Clr", "CLR"}) {
    SCOPED_TRACE(word);
    writeUsers({userRecord("Anna Berg", 30, 40)});
    clearOutput();
    EXPECT_EQ(run({word}), 0);
    EXPECT_EQ(output(), bannerText() + titleText("Clear Accounts") +
                            "\xfe 1 user records to process... \xfb\n\xfe Done!\n");
    EXPECT_EQ(counter(readUsers()[0], 0), 0);
  }
}

TEST_F(HoraUtilTest, UserDirectoryComesFromTheConfiguration) {
  ASSERT_EQ(mkdir(path("USERS").c_str(), 0755), 0);
  std::vector<std::uint8_t> config(2000, 0);
  // Copies the eight characters without a terminator; the zero-filled buffer supplies it. The
  // directory has no trailing backslash, so one must be added before the file name.
  std::memcpy(config.data() + 0xEF, "c:\\users", 8);
  writeFile(path("CONFIG.TVX"), config);
  writeFile(path("USERS/USERSTX.BBS"), userRecord("Anna Berg", 30, 40));
  EXPECT_EQ(run({"CLR"}), 0) << errors();
  EXPECT_EQ(counter(readFile(path("USERS/USERSTX.BBS")), 0), 0);
}

TEST_F(HoraUtilTest, BankDirectoryIsTheProgramsFolderWithoutHoravex) {
  // With both variables unset, the program's own path is the remaining source for the two
  // directories.
  unsetenv("HORAVEX");
  unsetenv("TALVENIX");
  // The program path names the folder of the configuration and of the bank.
  writeBankbook({bankbookRecord("Anna Berg", today(), 0)});
  // The fixture writes the bankbook to its bank directory, so it is moved next to the program,
  // where this run has to find it.
  std::rename(bankbookPath().c_str(), path("HORAVEX.BIN").c_str());
  std::string program = "C:\\HORAUTIL";
  std::vector<char *> words = {program.data(), const_cast<char *>("MNT"), const_cast<char *>("1")};
  EXPECT_EQ(runHoraUtil(3, words.data(), console_), 0) << errors();
  EXPECT_NE(output().find("\xfe 1 records keeped and 0 record killed...\n"), std::string::npos)
      << output();
}

TEST(ProgramPath, RelativePathsBecomeAbsolute) {
  unsetenv("TVX_DRIVES");
  String path = programPath("bin/horautil");
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(String(path).find("/bin/horautil"), -1);
  // An absolute path comes back unchanged.
  EXPECT_STREQ(programPath("/opt/tvx/horautil").text(), "/opt/tvx/horautil");
  // Found through PATH: the running executable.
  EXPECT_EQ(programPath("horautil")[0], '/');
}

} // namespace
