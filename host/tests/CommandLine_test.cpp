/*
 * Tests how a CommandLine sorts words into options with values, switches and plain words under a
 * given grammar. parse() builds the argv that a program would get, and the tests then read the
 * result through value(), has(), words() and given(), or through error() and missingValue() after
 * a fault. A shared grammar is used except where a rule of the grammar itself is under test.
 */
#include "host/core/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses the words as they would follow the command's name.
CommandLine parse(std::vector<std::string> words, const CommandLine::Grammar &grammar) {
  // The name goes in before the pointers are taken: inserting later could move the strings and
  // leave argv pointing at old memory.
  words.insert(words.begin(), "command");
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  return CommandLine(static_cast<int>(argv.size()), argv.data(), grammar);
}

const CommandLine::Grammar grammar = {
    {"dir", "node"}, {"help", "quiet"}, {{"-h", "help"}, {"--folder", "dir"}}, false, {}};

TEST(CommandLine, OptionsSwitchesAndWordsInOrder) {
  CommandLine line =
      parse({"--dir", "a", "one", "--node=3", "--quiet", "two", "--dir", "b"}, grammar);
  ASSERT_TRUE(line.isValid()) << line.error();
  // --dir is given twice: value() answers the later one, while given() keeps both, which makes
  // four entries with --node and --quiet.
  EXPECT_EQ(line.value("dir"), "b");
  EXPECT_EQ(line.value("node"), "3");
  EXPECT_EQ(line.value("missing", "fallback"), "fallback");
  EXPECT_TRUE(line.has("quiet"));
  EXPECT_FALSE(line.has("help"));
  EXPECT_EQ(line.words(), (std::vector<std::string>{"one", "two"}));
  ASSERT_EQ(line.given().size(), 4u);
  EXPECT_EQ(line.given()[0].value, "a");
  EXPECT_EQ(line.given()[1].word, "--node=3");
  EXPECT_EQ(line.given()[3].value, "b");
}

TEST(CommandLine, OtherSpellingsStandForTheirOption) {
  CommandLine line = parse({"-h", "--folder", "x"}, grammar);
  ASSERT_TRUE(line.isValid()) << line.error();
  EXPECT_TRUE(line.has("help"));
  EXPECT_EQ(line.value("dir"), "x");
  // given() keeps the word as typed, though the value is filed under dir.
  EXPECT_EQ(line.given()[1].word, "--folder");
  // Without the spelling, a short word is a word.
  CommandLine plain = parse({"-h"}, {{"dir"}, {"help"}, {}, false, {}});
  EXPECT_FALSE(plain.has("help"));
  EXPECT_EQ(plain.words(), (std::vector<std::string>{"-h"}));
}

TEST(CommandLine, FaultsStopTheReadingAndSayWhich) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
    std::string missing; // the option whose value was missing
  } cases[] = {
      {{"--dir"}, "--dir needs a value", "dir"},
      {{"--folder"}, "--folder needs a value", "dir"},
      {{"--frobnicate", "x"}, "unknown option --frobnicate", ""},
      {{"--quiet=yes"}, "unknown option --quiet=yes", ""},
      {{"--=x"}, "unknown option --=x", ""},
  };
  for (const Case &c : cases) {
    CommandLine line = parse(c.words, grammar);
    EXPECT_FALSE(line.isValid()) << c.error;
    EXPECT_EQ(line.error(), c.error);
    // --dir and --folder both report dir: a missing value is named by its option, not by the
    // spelling typed. Other faults leave the name empty.
    EXPECT_EQ(line.missingValue().name, c.missing) << c.error;
  }
  CommandLine line = parse({"--quiet", "--bad", "--help"}, grammar);
  EXPECT_TRUE(line.has("quiet"));
  EXPECT_FALSE(line.has("help")) << "nothing after the fault is read";
}

TEST(CommandLine, DoubleDashAndTheFirstWordEndTheOptions) {
  CommandLine dashes = parse({"--quiet", "--", "--dir", "x"}, grammar);
  ASSERT_TRUE(dashes.isValid()) << dashes.error();
  EXPECT_FALSE(dashes.has("dir"));
  // The double dash itself is dropped, and --dir after it is a plain word.
  EXPECT_EQ(dashes.words(), (std::vector<std::string>{"--dir", "x"}));

  CommandLine::Grammar module = grammar;
  module.firstWordEndsOptions = true;
  CommandLine line = parse({"--dir", "d", "lastcall", "--frobnicate", "--", "-h"}, module);
  ASSERT_TRUE(line.isValid()) << line.error();
  EXPECT_EQ(line.value("dir"), "d");
  EXPECT_FALSE(line.has("help"));
  // Here the double dash comes after the first word, so it is kept as a word too.
  EXPECT_EQ(line.words(), (std::vector<std::string>{"lastcall", "--frobnicate", "--", "-h"}));
}

} // namespace
