/*
 * Checks the telnet byte layer in both directions: encode() must double each 0xFF, and decode()
 * must drop commands and reduce line ends to the keys typed. The decoder keeps state between
 * calls, so the last test feeds one stream in two pieces, at each possible cut, and expects the
 * same keys.
 */
#include "host/connections/door/TelnetCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

std::string decodeAll(const std::string &wire) {
  TelnetCodec codec;
  std::string out;
  codec.decode(reinterpret_cast<const uint8_t *>(wire.data()), wire.size(), out);
  return out;
}

TEST(TelnetCodec, DoublesEveryIacOnTheWayOut) {
  EXPECT_EQ(TelnetCodec::encode("plain\r\n"), "plain\r\n");
  EXPECT_EQ(TelnetCodec::encode(std::string("\xFF", 1)), std::string("\xFF\xFF", 2));
  // The literal is split before the b because a hex escape takes in every hex digit that follows:
  // joined, FFb would be one value too large for a char.
  EXPECT_EQ(TelnetCodec::encode("a\xFF\xFF"
                                "b\xC4"),
            "a\xFF\xFF\xFF\xFF"
            "b\xC4");
  EXPECT_EQ(TelnetCodec::encode(std::string("\0\xFF", 2)), std::string("\0\xFF\xFF", 3));
}

TEST(TelnetCodec, StripsNegotiationsAndKeepsTheKeys) {
  struct Case {
    const char *what;
    std::string wire;
    std::string keys;
  } cases[] = {
      {"plain keys", "abc", "abc"},
      {"WILL, WONT, DO, DONT",
       "\xFF\xFB\x01"
       "a\xFF\xFC\x03"
       "b\xFF\xFD\x18"
       "c\xFF\xFE\x1F",
       "abc"},
      {"terminal type subnegotiation",
       "x\xFF\xFA\x18\x00"
       "ANSI\xFF\xF0y"s,
       "xy"},
      {"window size with an IAC inside",
       std::string("\xFF\xFA\x1F\x00\xFF\xFF\x00\x19\xFF\xF0z", 11), "z"},
      {"IAC IAC is 0xFF", "\xFF\xFFq", "\xFFq"},
      {"NOP and GA vanish",
       "a\xFF\xF1"
       "b\xFF\xF9",
       "ab"},
      {"CR NUL is CR",
       std::string("1\r\0"
                   "2",
                   4),
       "1\r2"},
      {"CR LF is CR", "1\r\n2", "1\r2"},
      {"CR CR LF is two Enters", "\r\r\n", "\r\r"},
      {"a bare LF stays", "\n", "\n"},
      {"CR then a key", "\rQ", "\rQ"},
      {"a command between CR and LF keeps the LF", "\r\xFF\xF1\n", "\r\n"},
      {"a compression marker vanishes and the keys after it stay plain",
       "a\xFF\xFA\x56\xFF\xF0"
       "bc\xFF\xFB\x01"
       "d",
       "abcd"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decodeAll(c.wire), c.keys);
  }
}

TEST(TelnetCodec, SequencesSplitBetweenReadsDecodeTheSame) {
  // The s suffix keeps the NULs; without it the stream would end at the first one, inside the
  // subnegotiation.
  const std::string wire = "A\xFF\xFB\x01"
                           "B\xFF\xFA\x18\x00xterm\xFF\xF0"
                           "C\xFF\xFF"
                           "D\r\0E\r\nF"s;
  const std::string keys = decodeAll(wire);
  // Checked before the loop, which only compares split with whole decoding and would pass if both
  // were wrong alike.
  ASSERT_EQ(keys, "AB"
                  "C\xFF"
                  "D\rE\rF");
  for (size_t cut = 1; cut < wire.size(); ++cut) {
    SCOPED_TRACE(cut);
    TelnetCodec codec;
    std::string out;
    codec.decode(reinterpret_cast<const uint8_t *>(wire.data()), cut, out);
    codec.decode(reinterpret_cast<const uint8_t *>(wire.data()) + cut, wire.size() - cut, out);
    EXPECT_EQ(out, keys);
  }
}

} // namespace
