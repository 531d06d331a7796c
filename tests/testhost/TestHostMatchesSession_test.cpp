// The in-process test host of plug-in unit tests is a host session over scripted keys: the same
// keys through the plug-in's stubs (the frame's table as the test host fills it) must give the
// answers and the screen of a session called directly. So the adapter hides nothing of the
// session (keys, echo, prompts, hang-up), and a plug-in test that passes on the test host holds
// under tvxhost as well.
#include "frame/HostServices.h"
#include "frame/testing/TestHost.h"
#include "host/services/MemoryUserStore.h"
#include "host/services/Session.h"
#include "host/terminal/ScriptedTerminal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The input services a case calls, one after another, each answer noted as a text. Both hosts
// get them with the same arguments: the test host through the plug-in's stubs, the session
// through its service methods.
struct Services {
  std::function<std::string(char *, int16_t, int16_t)> input;
  std::function<int16_t(int16_t)> askYesNo;
  std::function<int16_t(const char *)> waitKey;
  std::function<int16_t()> pollKey;
  std::function<void()> resetLines;
  std::function<int16_t()> moreCheck;
  std::function<void()> stopKeysOn;
  std::function<int16_t()> stopCheck;
};

struct Case {
  const char *name;
  std::string keys;
  int pageLength;
  std::function<std::string(Services &)> steps;
};

std::string line(Services &s, int16_t maximum, int16_t mode) {
  char buffer[100] = "untouched";
  // Appended piece by piece: GCC 12 at -O2 warns (-Wrestrict) on "[" + text + "]".
  std::string shown = "[";
  shown += s.input(buffer, maximum, mode);
  shown += ']';
  return shown;
}

std::string answers(std::initializer_list<int> values) {
  std::string text;
  for (int value : values)
    text += std::to_string(value) + " ";
  return text;
}

const std::vector<Case> &cases() {
  static const std::vector<Case> table = {
      {"a line", "Ann Lee\r", 0, [](Services &s) { return line(s, 20, HostCall::inputText); }},
      {"a line edited", "Anx\b\bnn\x7f Lee\r", 0,
       [](Services &s) { return line(s, 20, HostCall::inputText); }},
      {"a line cut at its length", "abcdef\r", 0,
       [](Services &s) { return line(s, 3, HostCall::inputText); }},
      {"digits only", "1a2-3\r", 0, [](Services &s) { return line(s, 5, HostCall::inputDigits); }},
      {"lines one after another", "12\rxy\n", 0,
       [](Services &s) {
         return line(s, 5, HostCall::inputDigits) + line(s, 5, HostCall::inputText);
       }},
      {"a hang-up during a line", "Ann", 0,
       [](Services &s) { return line(s, 20, HostCall::inputText); }},
      {"a hang-up before a line", "", 0,
       [](Services &s) { return line(s, 20, HostCall::inputText); }},
      {"yes, no and Enter", "yN\r\r", 0,
       [](Services &s) {
         return answers({s.askYesNo(0), s.askYesNo(1), s.askYesNo(1), s.askYesNo(0)});
       }},
      {"yes/no ignores other keys", "x5y", 0, [](Services &s) { return answers({s.askYesNo(0)}); }},
      {"a hang-up at yes/no", "", 0, [](Services &s) { return answers({s.askYesNo(1)}); }},
      {"a hang-up at yes/no, default no", "", 0,
       [](Services &s) { return answers({s.askYesNo(0)}); }},
      {"keys from a set", "xqd\r", 0,
       [](Services &s) {
         return answers({s.waitKey("QD"), s.waitKey("D"), s.waitKey("\r")});
       }},
      {"a hang-up at a key", "", 0, [](Services &s) { return answers({s.waitKey("XY")}); }},
      {"a poll takes a typed-ahead key", "k", 0,
       [](Services &s) { return answers({s.pollKey()}); }},
      {"More: go on, then stop", "yn", 2,
       [](Services &s) {
         s.resetLines();
         std::string text;
         for (int i = 0; i < 5; ++i)
           text += answers({s.moreCheck()});
         return text;
       }},
      {"More: non-stop", "=", 2,
       [](Services &s) {
         s.resetLines();
         std::string text;
         for (int i = 0; i < 6; ++i)
           text += answers({s.moreCheck()});
         return text;
       }},
      {"More: other keys are no answer", "x\x1b", 2,
       [](Services &s) {
         s.resetLines();
         return answers({s.moreCheck(), s.moreCheck()});
       }},
      {"More: a hang-up stops", "", 1,
       [](Services &s) {
         s.resetLines();
         return answers({s.moreCheck()});
       }},
      {"stop keys", "a ", 0,
       [](Services &s) {
         s.stopKeysOn();
         // A key that is not a stop key stays for the next input.
         std::string text = answers({s.stopCheck()}) + answers({s.waitKey("")});
         return text + answers({s.stopCheck(), s.stopCheck()});
       }},
      {"stop keys: ESC stops", "\x1b", 0,
       [](Services &s) {
         s.stopKeysOn();
         return answers({s.stopCheck()});
       }},
      {"stop keys: a pause waits for a key", "pxs", 0,
       [](Services &s) {
         s.stopKeysOn();
         return answers({s.stopCheck(), s.stopCheck()});
       }},
  };
  return table;
}

struct Outcome {
  std::string answers;
  std::string shown; // what the caller's terminal got
};

Outcome onTestHost(const Case &c) {
  TestHost host;
  host.setKeys(c.keys);
  host.pageLength = c.pageLength;
  Services s{
      [](char *buffer, int16_t maximum, int16_t mode) {
        HostInput(buffer, maximum, mode);
        return std::string(buffer);
      },
      &HostAskYesNo,
      &HostWaitKey,
      &HostPollKey,
      &HostResetLines,
      &HostMoreCheck,
      &HostStopKeysOn,
      &HostStopCheck,
  };
  Outcome outcome;
  outcome.answers = c.steps(s);
  outcome.shown = host.terminalOutput();
  return outcome;
}

Outcome onSession(const Case &c) {
  MemoryUserStore users;
  users.add("Ann Lee", 20);
  ManualClock clock;
  Palette palette;
  ScriptedTerminal terminal(c.keys);
  Session session(terminal, users, clock, palette, CharacterSet::Utf8);
  session.pageLength = c.pageLength;
  Services s{
      [&](char *buffer, int16_t maximum, int16_t mode) {
        session.input(buffer, maximum, mode);
        return std::string(buffer);
      },
      [&](int16_t defaultYes) { return session.askYesNo(defaultYes); },
      [&](const char *keys) { return session.waitKey(keys); },
      [&] { return session.pollKey(); },
      [&] { session.resetLines(); },
      [&] { return session.moreCheck(); },
      [&] { session.stopKeysOn(); },
      [&] { return session.stopCheck(); },
  };
  Outcome outcome;
  outcome.answers = c.steps(s);
  session.flushOutput();
  outcome.shown = terminal.written();
  return outcome;
}

TEST(TestHostMatchesSession, TheSameKeysGiveTheSameAnswersAndTheSameScreen) {
  for (const Case &c : cases()) {
    Outcome test = onTestHost(c);
    Outcome real = onSession(c);
    EXPECT_EQ(test.answers, real.answers) << c.name;
    EXPECT_EQ(test.shown, real.shown) << c.name;
  }
}

// The comparison above holds only if the cases reach what differed before: a hang-up in the
// middle of a line gives no answer, and yes/no is asked and answered on the screen.
TEST(TestHostMatchesSession, AHangUpInALineAnswersNothingAndYesNoIsShown) {
  EXPECT_EQ(onSession(cases()[5]).answers, "[]");
  EXPECT_EQ(onTestHost(cases()[5]).answers, "[]");
  Outcome yesNo = onTestHost(cases()[7]);
  EXPECT_EQ(yesNo.answers, "1 0 1 0 ");
  EXPECT_NE(yesNo.shown.find("(y/N) Yes"), std::string::npos) << yesNo.shown;
  EXPECT_NE(yesNo.shown.find("(Y/n) No"), std::string::npos) << yesNo.shown;
}

} // namespace
