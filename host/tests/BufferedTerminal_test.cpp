/*
 * Tests when a BufferedTerminal passes held output on to the terminal beneath it. A
 * RecordingTerminal stands there, so a test can check both the joined text and the number of
 * writes it came in. Tests that must not see the interval run out use longInterval; those about
 * timing use 5 ms and sleep 20 ms to be past it. Each test turns holding on before its first
 * write.
 */
#include "host/terminal/BufferedTerminal.h"

#include "host/terminal/ScriptedTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Keeps every write apart, so a test sees how the bytes were cut.
class RecordingTerminal : public ScriptedTerminal {
public:
  explicit RecordingTerminal(std::string keys) : ScriptedTerminal(std::move(keys)) {}
  bool write(const std::string &bytes) override {
    // Recorded first, then passed on, so that written() and the sink still work as in the base
    // class.
    writes.push_back(bytes);
    return ScriptedTerminal::write(bytes);
  }
  std::vector<std::string> writes;
};

// Long enough that no test machine takes it between two calls of a test.
constexpr int longInterval = 60 * 1000;

void sendPieces(BufferedTerminal &terminal, int count) {
  // Each piece is two bytes, a backspace and the next sign of a turning bar, so it overwrites the
  // one before.
  for (int i = 0; i < count; ++i)
    terminal.write(std::string(1, '\b').append(1, "|/-\\"[i % 4]));
}

TEST(BufferedTerminal, TheFirstTextAfterAQuietLineGoesAtOnceAndTheRestBeforeTheNextWait) {
  RecordingTerminal inner("k");
  BufferedTerminal terminal(inner, longInterval);
  terminal.setHolding(true);
  terminal.write("Reading data...");
  ASSERT_EQ(inner.writes, std::vector<std::string>{"Reading data..."});
  sendPieces(terminal, 1000);
  terminal.write("done\n");
  EXPECT_EQ(inner.writes.size(), 1u) << "nothing more is sent until the caller is asked";
  EXPECT_EQ(terminal.readByte(0), 'k') << "a poll takes the key";
  EXPECT_EQ(inner.writes.size(), 1u) << "a poll is no wait: the output stays held";
  EXPECT_EQ(terminal.readByte(100), Terminal::hungUp);
  ASSERT_EQ(inner.writes.size(), 2u) << "a read that waits sends what is held first, in one write";
  // 1000 pieces of 2 bytes each, and the 5 bytes of "done" with its line feed.
  EXPECT_EQ(inner.writes[1].size(), 2000u + 5u);
  EXPECT_EQ(inner.written().substr(0, 17), "Reading data...\b|");
  // The last piece has i = 999, and 999 % 4 = 3 picks the backslash.
  EXPECT_EQ(inner.written().substr(inner.written().size() - 7), "\b\\done\n");
}

TEST(BufferedTerminal, HeldOutputGoesAfterTheIntervalAndFlushSoonIsHonouredOnce) {
  RecordingTerminal inner("");
  BufferedTerminal terminal(inner, 5);
  terminal.setHolding(true);
  terminal.write("a");
  terminal.write("b");
  terminal.flushSoon(); // the send of "a" was just now: this one waits
  EXPECT_EQ(inner.written(), "a");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The script has no keys, but a zero-wait poll then answers noKey and not yet hungUp.
  EXPECT_EQ(terminal.readByte(0), Terminal::noKey);
  EXPECT_EQ(inner.written(), "ab") << "a poll after the interval sends the due output";
  // "c" is held because "b" went out just before; the write of "d" finds it due and takes it
  // along.
  terminal.write("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  terminal.write("d");
  EXPECT_EQ(inner.written(), "abcd") << "output held for the interval goes with the next write";
}

TEST(BufferedTerminal, FlushSoonAfterAQuietLineSendsAtOnce) {
  RecordingTerminal inner("");
  BufferedTerminal terminal(inner, 5);
  terminal.setHolding(true);
  terminal.write("a");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  terminal.write("b"); // quiet line: at once
  terminal.write("c");
  EXPECT_EQ(inner.written(), "ab");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  terminal.flushSoon();
  EXPECT_EQ(inner.written(), "abc");
}

TEST(BufferedTerminal, NoMoreThanTheLimitIsHeldAndWithoutHoldingEveryWriteGoes) {
  RecordingTerminal inner("");
  BufferedTerminal terminal(inner, longInterval);
  terminal.setHolding(true);
  terminal.write("x");
  // Quarters of the limit: three are held together, and the fourth makes them go.
  std::string block(BufferedTerminal::holdLimit / 4, 'y');
  for (int i = 0; i < 4; ++i)
    terminal.write(block);
  // The fourth block would pass the limit: what is held goes, then the block itself.
  ASSERT_EQ(inner.writes.size(), 3u);
  EXPECT_EQ(inner.writes[1].size(), 3 * block.size());
  EXPECT_EQ(inner.writes[2].size(), block.size());
  terminal.write(std::string(BufferedTerminal::holdLimit * 3, 'w'));
  EXPECT_EQ(inner.writes.size(), 4u) << "a large text goes at once, in one write";
  terminal.write("z");
  terminal.setHolding(false); // sends what is held
  // "x", the three blocks, the fourth block, the long text and now "z" make five.
  EXPECT_EQ(inner.writes.size(), 5u);
  terminal.write("1");
  terminal.write("2");
  EXPECT_EQ(inner.writes.size(), 7u);
  EXPECT_EQ(inner.written(), "x" + std::string(BufferedTerminal::holdLimit, 'y') +
                                 std::string(BufferedTerminal::holdLimit * 3, 'w') + "z12");
}

TEST(BufferedTerminal, WhatIsHeldGoesWhenTheTerminalEnds) {
  // inner stands outside the block so that it outlives the buffer, which still writes to it as it
  // ends.
  RecordingTerminal inner("");
  {
    BufferedTerminal terminal(inner, longInterval);
    terminal.setHolding(true);
    terminal.write("first");
    terminal.write(" last");
    EXPECT_EQ(inner.written(), "first");
  }
  EXPECT_EQ(inner.written(), "first last");
}

} // namespace
