// The command table of tvxhost: every command is listed by tvxhost --help and answers --help
// with its own usage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "testkit/Program.h"

namespace {

using Result = RunResult;

// The listing line of a command in tvxhost --help, or "".
std::string listed(const std::string &listing, const std::string &name) {
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("  " + name + " ", 0) == 0)
      return line;
  return "";
}

TEST(Commands, EveryCommandIsListedAndTellsItsUsage) {
  Result help = hostShell("--help");
  ASSERT_EQ(help.code, 0) << help.output;
  for (const char *name : {"init", "local", "serve", "door", "run", "user", "area", "messages"}) {
    std::string line = listed(help.output, name);
    ASSERT_FALSE(line.empty()) << name << " is not listed:\n" << help.output;
    Result own = hostShell(std::string(name) + " --help");
    if (line.find("not in this build") != std::string::npos) {
      // Only the telnet server may be left out (no libtelnet); it then says why.
      EXPECT_STREQ(name, "serve");
      EXPECT_EQ(own.code, 1);
      EXPECT_NE(own.output.find("not part of this build"), std::string::npos) << own.output;
      continue;
    }
    EXPECT_EQ(own.code, 0) << name << ": " << own.output;
    EXPECT_EQ(own.output.rfind(std::string("usage: tvxhost ") + name, 0), 0u)
        << name << ": " << own.output;
  }
}

TEST(Commands, NoCommandOrAnUnknownOneIsABadWord) {
  const struct {
    const char *words;
    int code;
  } cases[] = {{"", 2}, {"nosuch", 2}, {"-h", 0}};
  for (const auto &c : cases) {
    Result r = hostShell(c.words);
    EXPECT_EQ(r.code, c.code) << c.words;
    EXPECT_NE(r.output.find("usage: tvxhost COMMAND"), std::string::npos) << c.words;
  }
}

} // namespace
