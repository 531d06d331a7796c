/*
 * Feeds command lines to ServeSettings and checks the fields they set, the defaults left where a
 * word is absent, and the reason given when a word is refused. The parse() helper builds the
 * argument array, so that a test lists only the words after the command. Addresses are also split
 * and joined directly, without a command line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/connections/serve/ServeSettings.h"

namespace {

// Takes the words by value: argv needs writable text, and the pointers into this copy stay good
// for the whole call.
bool parse(std::vector<std::string> words, ServeSettings &settings, std::string &error) {
  // The first place holds the command's own name and is not read as an option; a stray word such
  // as "extra" after it is refused.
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
  // No level was named. A server started with sign-up alone then gives a new caller the lowest
  // level of the board's table.
  EXPECT_EQ(settings.newLevel, -1);
}

TEST(ServeSettings, WordsSetTheirFields) {
  ServeSettings settings;
  std::string error;
  // Zero is a legal port and a legal idle time here, so neither may be mistaken for a missing
  // value. Listening on port 0 lets the system pick a free one.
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
  // Each row breaks one rule: a number too low, too high or with letters after it, an address
  // without a host, a port above 65535, a speed of 0, an unknown option and a stray word. The
  // second column must appear in the error, so that the user learns which word was wrong.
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
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
}

TEST(ServeSettings, AddressesMayBeIPv4OrBracketedIPv6) {
  struct Case {
    const char *text;
    bool valid;
    const char *address;
    int port;
  };
  // Ports run from 0 to 65535, so 65536 is the first one refused. An address needs both a host and
  // a port: "[::1]" lacks the port and "[]:23" the host.
  const Case cases[] = {
      {"127.0.0.1:23", true, "127.0.0.1", 23},
      {"[::1]:2323", true, "::1", 2323},
      {"[::]:0", true, "::", 0},
      {"::1:2323", false, "", 0}, // without brackets the port cannot be told from the address
      {"[::1]", false, "", 0},
      {"[]:23", false, "", 0},
      {"host:65536", false, "", 0},
  };
  for (const Case &c : cases) {
    std::string address;
    // Starts at a value that is no port, so a split that forgets to set it fails the comparison.
    int port = -1;
    EXPECT_EQ(ServeSettings::splitAddress(c.text, address, port), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(address, c.address) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
      // Joining must give back the very text that was split, which means putting the brackets
      // round an IPv6 address again.
      EXPECT_EQ(ServeSettings::joinAddress(address, port), c.text);
    }
  }
}

TEST(ServeSettings, TheGuardsHaveDefaultsAndTheirWords) {
  ServeSettings defaults;
  std::string error;
  ASSERT_TRUE(parse({}, defaults, error)) << error;
  EXPECT_EQ(defaults.failDelayMs, 1000);
  EXPECT_EQ(defaults.banAfter, 10);
  EXPECT_EQ(defaults.banSeconds, 900);
  EXPECT_EQ(defaults.logOnSeconds, 60);
  EXPECT_EQ(defaults.drainSeconds, 30);
  EXPECT_EQ(defaults.perAddress, 2);
  EXPECT_TRUE(defaults.telnet);
  EXPECT_FALSE(defaults.ssh);

  ServeSettings settings;
  // Four of the guards accept 0, so 0 has to arrive as given and not be replaced by the default.
  ASSERT_TRUE(parse({"--fail-delay", "0", "--ban-after", "0", "--ban", "60", "--logon-time", "0",
                     "--drain", "5", "--per-address", "0", "--listen", "[::]:23"},
                    settings, error))
      << error;
  EXPECT_EQ(settings.failDelayMs, 0);
  EXPECT_EQ(settings.banAfter, 0);
  EXPECT_EQ(settings.banSeconds, 60);
  EXPECT_EQ(settings.logOnSeconds, 0);
  EXPECT_EQ(settings.drainSeconds, 5);
  EXPECT_EQ(settings.perAddress, 0);
  EXPECT_EQ(settings.address, "::");
  EXPECT_EQ(settings.port, 23);

  ServeSettings refused;
  // SSH and the web are off by default, so without telnet no way in would be left. The same word
  // is accepted further down, where --web comes with it.
  EXPECT_FALSE(parse({"--no-telnet"}, refused, error));
  EXPECT_NE(error.find("--ssh"), std::string::npos) << error;
}

TEST(ServeSettings, ARelativeFolderIsResolvedOnce) {
  ServeSettings settings;
  std::string error;
  std::string here = std::filesystem::current_path().string();
  // The stored folder is absolute, without a slash at the end or dots inside, so it means the same
  // place even if the process changes its working folder later.
  ASSERT_TRUE(parse({"--dir", "demo-bbs/"}, settings, error)) << error;
  EXPECT_EQ(settings.directory, here + "/demo-bbs");
  ASSERT_TRUE(parse({"--dir", "./a/../demo-bbs"}, settings, error)) << error;
  EXPECT_EQ(settings.directory, here + "/demo-bbs");
}

TEST(ServeSettings, TheWebIsOffUnlessAskedForAndTakesAnAddressLikeTelnet) {
  ServeSettings defaults;
  std::string error;
  ASSERT_TRUE(parse({}, defaults, error)) << error;
  EXPECT_FALSE(defaults.web);

  struct Case {
    std::vector<std::string> words;
    bool ok;
    const char *address;
    int port;
    bool telnet;
  };
  // The web address follows the same rules as --listen: a port alone is not enough, and IPv6 needs
  // its brackets. The second row shows that telnet may be off when the web is on.
  const Case cases[] = {
      {{"--web", "127.0.0.1:8023"}, true, "127.0.0.1", 8023, true},
      {{"--web", "[::]:80", "--no-telnet"}, true, "::", 80, false},
      {{"--web", "0.0.0.0:0"}, true, "0.0.0.0", 0, true},
      {{"--web", "8023"}, false, "", 0, true},
      {{"--web", "::1:80"}, false, "", 0, true},
      {{"--web", "1.2.3.4:65536"}, false, "", 0, true},
  };
  for (const Case &c : cases) {
    ServeSettings settings;
    EXPECT_EQ(parse(c.words, settings, error), c.ok) << c.words[1];
    if (!c.ok) {
      EXPECT_NE(error.find("--web needs ADDRESS:PORT"), std::string::npos) << error;
      // The address, port and telnet columns of a refused row are only fillers and are not
      // compared.
      continue;
    }
    EXPECT_TRUE(settings.web);
    EXPECT_EQ(settings.webAddress, c.address);
    EXPECT_EQ(settings.webPort, c.port);
    EXPECT_EQ(settings.telnet, c.telnet);
  }
}
