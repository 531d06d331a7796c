/*
 * Checks how UsegraphOptions::parse turns an argument count and pointer array into a graph kind, a
 * day limit and an optional title. The table test and the length test go through a helper that
 * puts a module path in front of the words. The remaining test builds its own array, because there
 * the path itself matters.
 */
#include "usegraph/UsegraphOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

UsegraphOptions parseWords(std::vector<std::string> words) {
  // Insert before collecting pointers: growing the vector can move its strings and leave earlier
  // pointers dangling.
  words.insert(words.begin(), "C:\\TX\\USEGRAPH");
  std::vector<char *> pointers;
  for (std::string &word : words)
    pointers.push_back(word.data());
  // The pointers refer to the local strings, which stay alive until parse returns.
  return UsegraphOptions::parse(static_cast<int>(pointers.size()), pointers.data());
}

// Speed is also the result for no words, so the Weeklyx row shows that a longer word does not
// select Weekly.
TEST(UsegraphOptionsTest, WordsSelectKindLimitAndTitle) {
  struct Case {
    std::vector<std::string> words;
    GraphKind kind;
    int16_t dayLimit;
    const char *title; // null: no custom title
  } cases[] = {
      {{}, GraphKind::Speed, 0, nullptr},
      {{"speed"}, GraphKind::Speed, 0, nullptr},
      {{"LASTDAYS"}, GraphKind::LastDays, 0, nullptr},
      {{"Hourly", "/N=30"}, GraphKind::Hourly, 30, nullptr},
      {{"hourly", "weekly"}, GraphKind::Weekly, 0, nullptr}, // the last match wins
      {{"AvgSpeed", "Graph"}, GraphKind::AvgSpeed, 0, nullptr},
      {{"Weeklyx", "12", "Speedy"}, GraphKind::Speed, 0, nullptr},
      {{"/n=30", "/t=Title"}, GraphKind::Speed, 0, nullptr}, // lower case is ignored
      {{"/N=7x", "/N"}, GraphKind::Speed, 0, nullptr},       // the last /N word wins
      {{"/Nx45"}, GraphKind::Speed, 45, nullptr},            // the third character is skipped
      {{"/T=My graph"}, GraphKind::Speed, 0, "My graph"},
      {{"/T="}, GraphKind::Speed, 0, nullptr},
  };
  for (const Case &c : cases) {
    UsegraphOptions options = parseWords(c.words);
    std::string context = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(options.kind, c.kind) << context;
    EXPECT_EQ(options.dayLimit, c.dayLimit) << context;
    EXPECT_EQ(options.hasCustomTitle, c.title != nullptr) << context;
    // A null title has no text to compare, so only the flag is checked.
    if (c.title != nullptr) {
      EXPECT_EQ(options.customTitle, c.title) << context;
    }
  }
}

TEST(UsegraphOptionsTest, TheModulePathIsNotAWord) {
  // This path starts with /N, like the day limit option, yet must not count as one.
  std::vector<std::string> words = {"/Nodes/usegraph.so", "Hourly"};
  std::vector<char *> pointers = {words[0].data(), words[1].data()};
  UsegraphOptions options = UsegraphOptions::parse(2, pointers.data());
  EXPECT_EQ(options.kind, GraphKind::Hourly);
  EXPECT_EQ(options.dayLimit, 0);
}

TEST(UsegraphOptionsTest, CustomTitleKeepsAtMost79Characters) {
  // Of the 100 characters after /T=, the first 79 stay and 21 are dropped.
  UsegraphOptions options = parseWords({"/T=" + std::string(100, 'x')});
  EXPECT_EQ(options.customTitle, std::string(79, 'x'));
}

} // namespace
