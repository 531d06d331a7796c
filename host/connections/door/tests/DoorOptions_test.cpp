/*
 * Runs the door's command line parser on word lists and checks the resulting options or the error
 * sentence. The tests go through the local parse helper, which builds an argv and starts from
 * fresh options. Tables cover the spellings that must mean the same and the words that must be
 * refused; single cases cover defaults, the end of the options and the folder's path.
 */
#include "host/connections/door/DoorOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Takes the words by value because argv needs writable characters. The added first word stands for
// the program name, which is no option. The error string is not cleared here, so a caller that
// compares it should pass a new one.
bool parse(std::vector<std::string> words, DoorOptions &options, std::string &error) {
  words.insert(words.begin(), "door");
  std::vector<char *> argv;
  // The pointers lead into the strings of words, so the vector must not change from here until the
  // parser returns.
  for (std::string &word : words)
    argv.push_back(word.data());
  // Without the reset, a test that parses several times with one object would see values of the
  // parse before.
  options = DoorOptions();
  return DoorOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(DoorOptions, OwnAndDoorKitSpellings) {
  // A row also shows what stays when its words do not set a field: an empty drop path, node 0,
  // local false, socket -1 and maximum 0. So the row for -HANDLE 9 expects socket 9 and the unset
  // values elsewhere, which catches a word that lands in the wrong field.
  struct Case {
    const char *what;
    std::vector<std::string> words;
    std::string drop;
    int node;
    bool local;
    int socket;
    int maximumMinutes;
  } cases[] = {
      {"our own",
       {"--dir", "/b", "-D", "/n/door32.sys", "-N", "3", "--socket", "7", "m"},
       "/n/door32.sys",
       3,
       false,
       7,
       0},
      {"long with =",
       {"--dir=/b", "--dropfile=/n", "--node=4", "--local", "m"},
       "/n",
       4,
       true,
       -1,
       0},
      {"kit words",
       {"--dir", "/b", "-DROPFILE", "/n", "-NODE", "5", "-LOCAL", "m"},
       "/n",
       5,
       true,
       -1,
       0},
      {"kit words in small letters",
       {"--dir", "/b", "-dropfile", "/n", "-node", "6", "m"},
       "/n",
       6,
       false,
       -1,
       0},
      {"joined slash forms",
       {"--dir", "/b", "/D/srv/node1/", "/N2", "/L", "m"},
       "/srv/node1/",
       2,
       true,
       -1,
       0},
      {"joined dash forms",
       {"--dir", "/b", "-D/tmp/x/DOOR.SYS", "-N12", "m"},
       "/tmp/x/DOOR.SYS",
       12,
       false,
       -1,
       0},
      {"socket and handle", {"--dir", "/b", "-HANDLE", "9", "m"}, "", 0, false, 9, 0},
      {"socket kit word", {"--dir", "/b", "-SOCKET", "4", "m"}, "", 0, false, 4, 0},
      {"maximum time", {"--dir", "/b", "-MAXTIME", "30", "m"}, "", 0, false, -1, 30},
  };
  for (const Case &c : cases) {
    // Adds the row's description to a failure, as the checks are the same lines for all rows.
    SCOPED_TRACE(c.what);
    DoorOptions options;
    std::string error;
    ASSERT_TRUE(parse(c.words, options, error)) << error;
    // The folder and the module are the same in each row, so they are compared with constants and
    // have no column.
    EXPECT_EQ(options.directory, "/b");
    EXPECT_EQ(options.dropPath, c.drop);
    EXPECT_EQ(options.node, c.node);
    EXPECT_EQ(options.local, c.local);
    EXPECT_EQ(options.socket, c.socket);
    EXPECT_EQ(options.maximumMinutes, c.maximumMinutes);
    EXPECT_EQ(options.module, "m");
  }
}

TEST(DoorOptions, ModuleWordsAndCharacters) {
  DoorOptions options;
  std::string error;
  // The options end at the module name. -N and /D would be options before it, but after it they
  // are handed to the module as they stand, even without a value.
  ASSERT_TRUE(parse({"--dir", "/b", "--utf8", "horavex", "DEPOSIT", "-N", "/D"}, options, error));
  EXPECT_EQ(options.characters, CharacterSet::Utf8);
  EXPECT_EQ(options.module, "horavex");
  EXPECT_EQ(options.words, (std::vector<std::string>{"DEPOSIT", "-N", "/D"}));

  // The helper has reset the options, so Utf8 from the parse above is gone and the checks below
  // see the defaults.
  ASSERT_TRUE(parse({"--dir", "/b", "m"}, options, error));
  EXPECT_EQ(options.characters, CharacterSet::Cp437); // what a BBS terminal expects
  EXPECT_EQ(options.idleSeconds, 200);

  // An absolute module path that names no option is the module; "--" takes any other.
  ASSERT_TRUE(parse({"--dir", "/b", "/srv/modules/lastcall.so", "10"}, options, error));
  EXPECT_EQ(options.module, "/srv/modules/lastcall.so");
  ASSERT_TRUE(parse({"--dir", "/b", "--", "/doors/lastcall.so"}, options, error));
  EXPECT_EQ(options.module, "/doors/lastcall.so");

  ASSERT_TRUE(parse({"--dir", "/b", "--idle", "0", "--port", "2323", "m"}, options, error));
  // Zero is accepted here, although 1 is refused in BadWordsAreNamed: the permitted values are not
  // one unbroken range from 0.
  EXPECT_EQ(options.idleSeconds, 0);
  EXPECT_EQ(options.port, 2323);
}

TEST(DoorOptions, HelpInEveryUsualSpelling) {
  for (const char *word : {"--help", "-h", "-?", "/?", "-HELP", "/help"}) {
    SCOPED_TRACE(word);
    DoorOptions options;
    std::string error;
    // Help is accepted alone, without the folder and the module that a normal start must name.
    ASSERT_TRUE(parse({word}, options, error)) << error;
    EXPECT_TRUE(options.help);
  }
  std::string usage = DoorOptions::usage();
  // The usage text must show these spellings as written here, so a renamed option needs its help
  // changed too.
  for (const char *spelling : {"-DROPFILE", "-NODE", "-LOCAL", "-SOCKET", "-HANDLE", "-MAXTIME",
                               "/DPATH", "--utf8", "--cp437", "--dir"})
    EXPECT_NE(usage.find(spelling), std::string::npos) << spelling;
}

TEST(DoorOptions, BadWordsAreNamed) {
  // The error must contain the text in mentions: the option at fault as it was typed, or what is
  // absent, as with "MODULE" when only the folder is given. In the last row --socket and --port
  // are refused together, with --port named.
  struct Case {
    std::vector<std::string> words;
    const char *mentions;
  } cases[] = {
      {{"m"}, "--dir"},
      {{"--dir", "/b"}, "MODULE"},
      {{"--dir", "/b", "-X", "m"}, "-X"},
      {{"--dir", "/b", "--bogus", "m"}, "--bogus"},
      {{"--dir", "/b", "-N", "zero", "m"}, "-N"},
      {{"--dir", "/b", "-N", "0", "m"}, "-N"},
      {{"--dir", "/b", "-D"}, "-D"},
      {{"--dir", "/b", "-MAXTIME", "0", "m"}, "-MAXTIME"},
      {{"--dir", "/b", "--idle", "1", "m"}, "--idle"},
      {{"--dir", "/b", "--local=yes", "m"}, "--local"},
      {{"--dir", "/b", "--socket", "3", "--port", "23", "m"}, "--port"},
  };
  for (const Case &c : cases) {
    DoorOptions options;
    std::string error;
    // The text in mentions labels a failure here, since these rows have no description.
    EXPECT_FALSE(parse(c.words, options, error)) << c.mentions;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(DoorOptions, BadWordsGetTheirSentence) {
  // The whole sentence is compared here. It quotes the word as typed: the joined /N0 and --node=0
  // appear with their value, the separate -MAXTIME without its 0. In the second row the unknown -X
  // comes before --help and still gives the error. The last row has an empty sentence and must
  // succeed, as "--" makes the following --dir the module name.
  struct Case {
    std::vector<std::string> words;
    const char *error;
  } cases[] = {
      {{"--dir", "/b", "-X", "m"}, "unknown option -X"},
      {{"--dir", "/b", "-X", "--help"}, "unknown option -X"},
      {{"--dir", "/b", "-D"}, "-D needs a value"},
      {{"--dir", "/b", "--local=yes", "m"}, "--local=yes takes no value"},
      {{"--dir", "/b", "/N0", "m"}, "/N0 needs a node number from 1 to 65535"},
      {{"--dir", "/b", "--node=0", "m"}, "--node=0 needs a node number from 1 to 65535"},
      {{"--dir", "/b", "-handle", "x", "m"}, "-handle needs a socket descriptor number"},
      {{"--dir", "/b", "-MAXTIME", "0", "m"}, "-MAXTIME needs minutes from 1 to 1440"},
      {{"--dir", "/b", "--", "--dir"}, ""},
  };
  for (const Case &c : cases) {
    DoorOptions options;
    std::string error;
    // An empty expected sentence means that the parse must succeed; any other means that it must
    // fail.
    EXPECT_EQ(parse(c.words, options, error), *c.error == 0) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(DoorOptions, ARelativeFolderIsResolvedOnce) {
  DoorOptions options;
  std::string error;
  ASSERT_TRUE(parse({"--dir", "bbs", "-D", "/n/door32.sys", "m"}, options, error)) << error;
  // A relative folder is joined to the current one while parsing, so "bbs" started from /x gives
  // /x/bbs and a later change of the working folder does not alter it.
  EXPECT_EQ(options.directory, std::filesystem::current_path().string() + "/bbs");
}

} // namespace
