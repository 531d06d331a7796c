/*
 * Checks how a caller's terminal is recognised from its answer to the probe, without any
 * connection. The parser is first given fixed answers directly; then the whole detection runs
 * against a fake terminal that queues its answer when the query is written and hands it out byte
 * by byte. What the fake recorded shows whether the query was wiped afterwards.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "host/connections/serve/TerminalProbe.h"

namespace {

// A terminal that answers the queries with fixed bytes once they were asked.
class AnsweringTerminal : public Terminal {
public:
  explicit AnsweringTerminal(std::string answer) : answer_(std::move(answer)) {}
  bool write(const std::string &bytes) override {
    written += bytes;
    // The answer is queued only if the query arrives whole, in a single write; anything else is
    // just recorded.
    if (bytes == TerminalProbe::query)
      pending_.insert(pending_.end(), answer_.begin(), answer_.end());
    return true;
  }
  // The timeout is ignored: an empty queue reports noKey at once, so a silent terminal costs the
  // test no waiting.
  int readByte(int) override {
    if (pending_.empty())
      return noKey;
    unsigned char byte = static_cast<unsigned char>(pending_.front());
    pending_.pop_front();
    return byte;
  }
  std::string written;

private:
  std::string answer_;
  std::deque<char> pending_;
};

} // namespace

TEST(TerminalProbe, AnswersTellTheTerminal) {
  struct Case {
    const char *answer;
    bool ansi, rip;
    const char *version;
  };
  // A position report needs exactly two numbers, and other characters around it do no harm. RIP is
  // judged separately: the name alone is enough, and the version is then empty.
  const Case cases[] = {
      {"", false, false, ""},
      {"\x1b[24;80R", true, false, ""},
      {"RIPSCRIP015400\x1b[1;1R", true, true, "015400"},
      {"xy\x1b[3;4Rz", true, false, ""},
      {"\x1b[24R", false, false, ""},    // no column: not a position report
      {"\x1b[;R", false, false, ""},     // no digits
      {"\x1b[2;3;4R", false, false, ""}, // three numbers
      {"RIPSCRIP", false, true, ""},
  };
  for (const Case &c : cases) {
    TerminalProbe::Result result = TerminalProbe::parse(c.answer);
    EXPECT_EQ(result.ansi, c.ansi) << c.answer;
    EXPECT_EQ(result.rip, c.rip) << c.answer;
    EXPECT_EQ(result.ripVersion, c.version) << c.answer;
  }
}

TEST(TerminalProbe, APlainTerminalHasTheQueriesWipedFromItsLine) {
  AnsweringTerminal plain("");
  TerminalProbe::Result result = TerminalProbe::detect(plain, 100);
  EXPECT_FALSE(result.ansi);
  EXPECT_EQ(plain.written, std::string(TerminalProbe::query) + TerminalProbe::wipe);

  // This terminal answered, so nothing is written after the query.
  AnsweringTerminal rip("RIPSCRIP015400\x1b[5;1R");
  result = TerminalProbe::detect(rip, 1000);
  EXPECT_TRUE(result.ansi);
  EXPECT_TRUE(result.rip);
  EXPECT_EQ(rip.written, TerminalProbe::query);
}
