/*
 * Checks ServeSettings::parse() through a helper that builds an argv from plain strings: the
 * defaults, the options that set fields, and words that must be refused with a message naming the
 * culprit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/serve/ServeSettings.h"

namespace {

// The argv pointers lead into words, so "serve" is inserted before they are collected; an
// insertion afterwards could move the strings. The help flag is dropped.
bool parse(std::vector<std::string> words, ServeSettings &settings, std::string &error) {
  words.insert(words.begin(), "serve");
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  bool help = false;
  return settings.parse(static_cast<int>(argv.size()), argv.data(), error, help);
}

} // namespace

TEST(ServeSettings, DefaultsListenOnLoopback) {
  ServeSettings settings;
  std::string error;
  ASSERT_TRUE(parse({}, settings, error)) << error;
  EXPECT_EQ(settings.address, "127.0.0.1");
  EXPECT_EQ(settings.port, 2323);
  EXPECT_EQ(settings.nodes, 4);
  EXPECT_FALSE(settings.signUp);
  EXPECT_EQ(settings.newLevel, -1);
}

TEST(ServeSettings, WordsSetTheirFields) {
  ServeSettings settings;
  std::string error;
  // Zero is a valid value for both the port and the idle time, unlike for the node count.
  ASSERT_TRUE(parse({"--dir", "/srv/bbs", "--listen", "0.0.0.0:0", "--nodes", "32", "--idle", "0",
                     "--sign-up", "--new-level", "20", "--speed", "33600", "--utf8"},
                    settings, error))
      << error;
  EXPECT_EQ(settings.directory, "/srv/bbs");
  EXPECT_EQ(settings.address, "0.0.0.0");
  EXPECT_EQ(settings.port, 0);
  EXPECT_EQ(settings.nodes, 32);
  EXPECT_EQ(settings.idleSeconds, 0);
  EXPECT_TRUE(settings.signUp);
  EXPECT_EQ(settings.newLevel, 20);
  EXPECT_EQ(settings.speed, 33600);
  EXPECT_TRUE(settings.utf8);
}

TEST(ServeSettings, BadWordsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> words;
    const char *inError;
  };
  // The numbers lie just outside a limit or well past it: 0 and 256 around the node range 1 to
  // 255, and port 70000 above 65535. "4x" has a valid start but a bad end.
  const Case cases[] = {
      {{"--nodes", "0"}, "--nodes"},
      {{"--nodes", "256"}, "--nodes"},
      {{"--nodes", "4x"}, "--nodes"},
      {{"--listen", ":2323"}, "--listen"},
      {{"--listen", "1.2.3.4:70000"}, "--listen"},
      {{"--speed", "0"}, "--speed"},
      {{"--colour"}, "colour"},
      {{"extra"}, "extra"},
  };
  for (const Case &c : cases) {
    ServeSettings settings;
    std::string error;
    EXPECT_FALSE(parse(c.words, settings, error)) << c.words.front();
    // Only a fragment is compared, so the message can be reworded as long as it names the option
    // or word.
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
}
