// Host services through the real loader: listings with the More prompt and stop keys, screen
// files, and what the session does with the caller's time.
#include "testkit/host/ScriptedHost.h"

#include "common/AccessFlags.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace {

using Services = ScriptedHost;

std::string lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i)
    text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(Services, ListingsStopAtTheMorePromptOrAStopKey) {
  const struct {
    const char *keys;
    int pageLength;
    std::string sent;
    SessionEnd end;
  } cases[] = {
      {"yn", 10, lines(1, 20) + "stopped\n", SessionEnd::None},
      {"=", 10, lines(1, 30), SessionEnd::None},
      {"S", 10, lines(1, 1) + "stopped\n", SessionEnd::None},
      {"", 0, lines(1, 30), SessionEnd::None},
      // No key at the prompt: the caller is gone, the listing ends at once.
      {"", 10, lines(1, 10), SessionEnd::HangUp},
  };
  for (const auto &c : cases) {
    Session &s = start(c.keys);
    s.pageLength = c.pageLength;
    ModuleRun outcome = run({"listing"});
    ASSERT_TRUE(outcome.loaded) << outcome.error;
    EXPECT_EQ(captured(), c.sent) << c.keys;
    EXPECT_EQ(outcome.end, c.end) << c.keys;
  }
  // The prompt is the host's: the caller saw it, the capture does not hold it.
  start("yn");
  session->pageLength = 10;
  run({"listing"});
  EXPECT_NE(terminal->written().find("More "), std::string::npos);
}

TEST_F(Services, ScreenFilesFollowTheCallersTerminal) {
  ASSERT_EQ(mkdir((folder + "/Screens").c_str(), 0755), 0);
  std::ofstream(folder + "/Screens/WELCOME.ASC", std::ios::binary) << "plain\x1a"
                                                                      "after the end";
  std::ofstream(folder + "/Screens/welcome.ans", std::ios::binary) << "\x1b[1mcolour";
  start("");
  run({"screen"});
  EXPECT_EQ(captured(), "plainshown=1\n");
  Session &s = start("");
  s.userRecord[0x260] = 0x02; // ANSI graphics
  run({"screen"});
  EXPECT_EQ(captured(), "\x1b[1mcolourshown=1\n");
  std::remove((folder + "/Screens/WELCOME.ASC").c_str());
  std::remove((folder + "/Screens/welcome.ans").c_str());
  start("");
  run({"screen"});
  EXPECT_EQ(captured(), "shown=0\n");
}

TEST_F(Services, ScreenFileLinesEndInOneCrLf) {
  ASSERT_EQ(mkdir((folder + "/Screens").c_str(), 0755), 0);
  std::ofstream(folder + "/Screens/Welcome.ASC", std::ios::binary) << "one\r\ntwo\nthree\rfour\r\n";
  start("");
  run({"screen"});
  EXPECT_EQ(terminal->written(), "one\r\ntwo\r\nthree\rfour\r\nshown=1\r\n");
  EXPECT_EQ(captured(), "one\ntwo\nthree\rfour\nshown=1\n");
  // Raw output passes the file as it is.
  Session &s = start("");
  s.rawOutput(0);
  EXPECT_EQ(s.showFile("Welcome"), 1);
  EXPECT_EQ(terminal->written(), "one\r\ntwo\nthree\rfour\r\n");
}

TEST_F(Services, ControlBytesFromOutsideCannotForgeLogLines) {
  Session &s = start("");
  // A subject or name out of an uploaded packet, as a plug-in logs it.
  const char subject[] = "Msg to 'x\r\n1994-03-05 14:05:09 node 1 > forged\x1b[2J\x7f\0z'";
  s.logText(0, std::string(subject, sizeof subject - 1));
  s.logText(1, "next");
  std::ifstream in(folder + "/Tvxhost.Log", std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log, "1994-03-05 14:05:09 node 1 ! Msg to 'x??1994-03-05 14:05:09 node 1 > "
                 "forged?[2J??z'\n"
                 "1994-03-05 14:05:09 node 1 > next\n");
}

TEST_F(Services, TimeLeftFollowsTheClockAndTheNextEvent) {
  Session &s = start("");
  s.setTimeLimit(30);
  EXPECT_EQ(s.timeLeft(), 30);
  EXPECT_EQ(s.maxTimeLeft(), 24 * 60);
  clock.steadySeconds += 5 * 60 + 1;
  EXPECT_EQ(s.timeLeft(), 24);
  s.setNextEvent(20);
  EXPECT_EQ(s.timeLeft(), 20); // the event comes first
  s.adjustTime(60);
  EXPECT_EQ(s.timeLeft(), 20);
  s.setNextEvent(-1);
  EXPECT_EQ(s.timeLeft(), 20);
  s.adjustTime(-25);
  EXPECT_EQ(s.timeLeft(), 0);
  // With no time left the next key is not waited for.
  EXPECT_EQ(s.waitKey("YN"), 'Y');
  EXPECT_EQ(s.ended(), SessionEnd::TimeOut);
}

TEST_F(Services, FuzzyMatchAndAccess) {
  Session &s = start("");
  EXPECT_EQ(s.fuzzyMatch("Anna Koivu", "koivu", 75), 100);
  EXPECT_GE(s.fuzzyMatch("John Smith", "smyth", 75), 75);
  EXPECT_EQ(s.fuzzyMatch("John Smith", "Brown", 75), 0);
  uint8_t low[6] = {20, 0, 0, 0, 0, 0};
  uint8_t high[6] = {21, 0, 0, 0, 0, 0};
  uint8_t flagged[6] = {1, 0, 0, 0, 0, 0x80};
  EXPECT_EQ(s.checkAccess(low), 1); // Ann Lee has level 20
  EXPECT_EQ(s.checkAccess(high), 0);
  EXPECT_EQ(s.checkAccess(flagged), 0);
  // The caller's flags in the host's field of the record (A is the top bit of the value).
  const struct {
    uint32_t held;
    uint8_t requirement[6]; // level, then the flags, little-endian
    int16_t met;
  } cases[] = {
      {0x80000000u, {1, 0, 0, 0, 0, 0x80}, 1},           // A held, A needed
      {0xC0000001u, {1, 0, 1, 0, 0, 0xC0}, 1},           // A B 6 held, A B 6 needed
      {0x80000000u, {1, 0, 0, 0, 0, 0xC0}, 0},           // A held, A and B needed
      {0x40000000u, {1, 0, 0, 0, 0, 0x80}, 0},           // B held, A needed
      {0xFFFFFFFFu, {21, 0, 0, 0, 0, 0x80}, 0},          // every flag, but the level is too low
      {0xFFFFFFFFu, {20, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 1}, // every flag needed and held
  };
  for (const auto &c : cases) {
    UserLayout::accessFlags.set(s.userRecord.data(), c.held);
    EXPECT_EQ(s.checkAccess(c.requirement), c.met) << std::hex << c.held;
  }
}

TEST_F(Services, RawOutputPassesTextUnchangedAndPagingCanBeSwitchedOff) {
  Session &s = start("\r");
  s.putChar(0x01);
  s.rawOutput(0);
  for (char c : std::string("\x01\n!|1K@\t\xC4"))
    s.putChar(static_cast<uint8_t>(c));
  s.rawOutput(1);
  s.putChar('\n');
  EXPECT_EQ(terminal->written(), "\x1b[0;1;31;40m\x01\n!|1K@\t\xC4\r\n");
  EXPECT_EQ(terminal->keysLeft(), 1u); // no wait for Enter while raw
  EXPECT_EQ(captured(), "\x01\x01\n!|1K@\t\xC4\n");
  s.pageLength = 2;
  s.pagingSwitch(0);
  s.resetLines();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s.moreCheck(), 1);
  EXPECT_EQ(terminal->keysLeft(), 1u);
}

// A caller who types nothing: every wait for a key lets ten seconds pass.
class SilentTerminal : public Terminal {
public:
  explicit SilentTerminal(ManualClock &clock) : clock(clock) {}
  bool write(const std::string &) override { return true; }
  int readByte(int) override {
    clock.steadySeconds += 10;
    return noKey;
  }

private:
  ManualClock &clock;
};

// A connection that can be told to have gone, as the other side of a pty or socket closing.
class DroppingTerminal : public ScriptedTerminal {
public:
  DroppingTerminal() : ScriptedTerminal("") {}
  bool hasHungUp() override { return gone; }
  bool gone = false;
};

TEST_F(Services, APluginThatOnlySendsStopsAtTheTimeLimit) {
  Session &s = start("");
  s.setTimeLimit(1);
  clock.steadySeconds += 61; // the minute is over before the plug-in sends anything
  ModuleRun outcome = run({"flood"});
  ASSERT_TRUE(outcome.loaded) << outcome.error;
  EXPECT_EQ(outcome.end, SessionEnd::TimeOut);
  std::string sent = captured();
  EXPECT_LT(sent.size(), 1024u) << "output goes on only until the next look at the time";
  EXPECT_EQ(sent.rfind("tick 0\n", 0), 0u);
  std::vector<std::string> log = logLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), "> probe: flood done"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "> probe: handler kind 7"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "> probe: exit entry"), 1);
  // With time left the same plug-in sends everything.
  start("");
  outcome = run({"flood"});
  EXPECT_EQ(outcome.end, SessionEnd::None);
  EXPECT_NE(captured().find("tick 19999\n"), std::string::npos);
  log = logLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), "> probe: flood done"), 1);
}

TEST_F(Services, APluginThatOnlySendsStopsAfterAHangUp) {
  DroppingTerminal dropping;
  session = std::make_unique<Session>(dropping, users, clock, palette, CharacterSet::Utf8);
  session->setCapture(capture = std::tmpfile());
  session->bbsDirectory = folder;
  session->logPath = folder + "/Tvxhost.Log";
  session->setTimeLimit(60);
  // Output and colour calls alike: within a few dozen of them the hang-up is seen.
  int calls = 0;
  for (; calls < 10000 && session->ended() == SessionEnd::None; ++calls) {
    if (calls == 100)
      dropping.gone = true;
    if (calls % 2 == 0)
      session->putChar('x');
    else
      session->setColor(0x1F);
  }
  EXPECT_EQ(session->ended(), SessionEnd::HangUp);
  EXPECT_GT(calls, 100);
  EXPECT_LE(calls, 100 + 64);
  size_t written = dropping.written().size();
  session->putChar('y');
  session->gotoXY(1, 1);
  EXPECT_EQ(dropping.written().size(), written) << "nothing goes out after the hang-up";
  session.reset();
}

TEST_F(Services, ACallerWhoTypesNothingIsHungUpAfterTheIdleLimit) {
  SilentTerminal silent(clock);
  Session s(silent, users, clock, palette, CharacterSet::Utf8);
  s.setTimeLimit(60);
  s.idleLimitSeconds = 300;
  int64_t before = clock.steadySeconds;
  EXPECT_EQ(s.waitKey("YN"), 'Y');
  EXPECT_EQ(s.ended(), SessionEnd::HangUp);
  EXPECT_EQ(clock.steadySeconds - before, 300);
  // Without a limit the time left ends the wait instead.
  Session patient(silent, users, clock, palette, CharacterSet::Utf8);
  patient.setTimeLimit(2);
  char line[8];
  EXPECT_EQ(patient.input(line, 5, 0), 0);
  EXPECT_EQ(patient.ended(), SessionEnd::TimeOut);
}

} // namespace

namespace {

TEST_F(Services, HeldOutputReachesTheCallerWholeBeforeAKeyWaitAndPutCharMinusOneSendsNoByte) {
  Session &s = start("x");
  s.setOutputHeld(true);
  s.putChar('a');
  for (int i = 0; i < 200; ++i) {
    s.putChar(8);
    s.putChar("|/-\\"[i % 4]);
    s.putChar(-1);
  }
  s.putChar('z');
  EXPECT_EQ(s.waitKey("X"), 'X');
  std::string spinner;
  for (int i = 0; i < 200; ++i)
    spinner += std::string("\b") + "|/-\\"[i % 4];
  EXPECT_EQ(terminal->written(), "a" + spinner + "z") << "every byte, in order, and no 0xFF";
  EXPECT_EQ(captured(), "a" + spinner + "z");
}

} // namespace

namespace {

// Long screens go out in blocks: a CR LF cut by a block's end is still one line end, a lone CR
// stays, and the DOS end-of-file mark ends the screen wherever it stands.
TEST_F(Services, ALongScreenFileKeepsItsLineEndsAcrossBlocks) {
  ASSERT_EQ(mkdir((folder + "/Screens").c_str(), 0755), 0);
  const size_t block = 64 * 1024;
  const struct {
    std::string file;
    std::string shown;
  } cases[] = {
      {std::string(block - 1, 'a') + "\r\nb\r\rc\r", std::string(block - 1, 'a') + "\nb\r\rc\r"},
      {std::string(block - 2, 'a') + "\r\n\r\n", std::string(block - 2, 'a') + "\n\n"},
      {std::string(block - 1, 'a') + "\r" + std::string(block, 'b'),
       std::string(block - 1, 'a') + "\r" + std::string(block, 'b')},
      {std::string(block - 1, 'a') + "\r\x1a\nafter", std::string(block - 1, 'a') + "\r"},
      {std::string(3 * block, 'x') + "\r\n\x1a" + std::string(block, 'y'),
       std::string(3 * block, 'x') + "\n"},
  };
  for (const auto &c : cases) {
    std::ofstream(folder + "/Screens/LONG.ASC", std::ios::binary | std::ios::trunc) << c.file;
    Session &s = start("");
    EXPECT_EQ(s.showFile("LONG"), 1);
    std::string sent = captured();
    EXPECT_EQ(sent.size(), c.shown.size());
    EXPECT_TRUE(sent == c.shown)
        << "the screen differs from byte "
        << std::mismatch(sent.begin(), sent.end(), c.shown.begin(), c.shown.end()).first -
               sent.begin();
  }
}

// Where nothing wants the host's form of a screen (no capture, no kept screen, as on a telnet
// node), blocks that translate back to themselves go out whole: the caller gets the same bytes
// as when every block is cut and translated.
TEST_F(Services, AScreenSentWholeReachesTheCallerAsTheTranslatedOne) {
  ASSERT_EQ(mkdir((folder + "/Screens").c_str(), 0755), 0);
  const size_t block = 64 * 1024;
  std::string frames;
  while (frames.size() < 3 * block)
    frames += "\x1b[1;33m\xc9\xcd\xcd\xbb\x1b[0;36m The quick brown fox \xb0\xb1\xdb\x1b[37m\r\n";
  const std::string files[] = {
      frames,
      frames.substr(0, block - 1) + "\r\n" + frames, // a CR LF cut by the block's end
      frames.substr(0, block - 1) + "\n" + frames,   // a lone line feed at its start
      frames +
          "a lone\nline feed\r\n\x03"
          "colour\r\n" +
          frames, // blocks to translate
      std::string(block - 1, 'a') + "\r" + std::string(block, 'b') + "\r\x1a\nafter",
      frames.substr(0, 2 * block) + "\x1a" + frames,
  };
  for (CharacterSet characters : {CharacterSet::Cp437, CharacterSet::Utf8})
    for (const std::string &file : files) {
      std::ofstream(folder + "/Screens/LONG.ASC", std::ios::binary | std::ios::trunc) << file;
      start("", 1, characters).showFile("LONG");
      std::string translated = terminal->written();
      Session &s = start("", 1, characters);
      s.setCapture(nullptr);
      s.setScreenKept(false);
      EXPECT_EQ(s.showFile("LONG"), 1);
      std::string sent = terminal->written();
      EXPECT_EQ(sent.size(), translated.size());
      EXPECT_TRUE(sent == translated)
          << "the screen differs from byte "
          << std::mismatch(sent.begin(), sent.end(), translated.begin(), translated.end()).first -
                 sent.begin();
    }
}

} // namespace
