/*
 * Checks both directions of the terminal layer: host text turned into ANSI output or into the
 * cells of a screen model, and incoming bytes turned into keys. Key bytes come from a scripted
 * terminal or a pipe, so nobody has to type, and each test builds its own objects.
 */
#include "host/terminal/AnsiTranslator.h"
#include "host/terminal/ConsoleTerminal.h"
#include "host/terminal/KeyReader.h"
#include "host/terminal/Palette.h"
#include "host/terminal/ScreenModel.h"
#include "host/terminal/ScriptedTerminal.h"
#include "testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

TEST(AnsiTranslator, ControlBytesBecomeAnsi) {
  Palette palette;
  AnsiTranslator utf8(palette, CharacterSet::Utf8);
  AnsiTranslator cp437(palette, CharacterSet::Cp437);
  // The two outputs differ only for bytes above 0x7F: 0xC9 becomes three UTF-8 bytes or passes
  // unchanged. "\x07" and "a" are separate literals because a hex escape takes in every hex digit
  // after it. The last input needs its length of 3, or the string would end at the NUL.
  const struct {
    std::string in;
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"a\nb", "a\r\nb", "a\r\nb"},
      {"\x0c", "\x1b[2J\x1b[H", "\x1b[2J\x1b[H"},
      {"x\x08y", "x\by", "x\by"},
      {"\x07"
       "a",
       "\x1b[0;37;40ma", "\x1b[0;37;40ma"},
      {"\x11!", "\x1b[0;1;33;41m!", "\x1b[0;1;33;41m!"},
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},
      {"\x81\xE1\xFE", "\xC3\xBC\xC3\x9F\xE2\x96\xA0", "\x81\xE1\xFE"},
      {"\x1b[1;5H", "\x1b[1;5H", "\x1b[1;5H"},
      {std::string("a\0b", 3), "ab", "ab"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(utf8.translate(c.in), c.utf8);
    EXPECT_EQ(cp437.translate(c.in), c.cp437);
  }
}

TEST(Palette, FileChangesOnlyTheCodesItNames) {
  TempFolder folder("tvx-palette");
  std::string path = folder.file("palette");
  // Keys and values may be hex or decimal, with blanks around the equals sign. The lines "9" and
  // "nonsense=3" are passed over without making the load fail.
  std::ofstream(path) << "# house colours\n1=0x1F\n0x12 = 78\n8=0x0F\n9\nnonsense=3\n";
  Palette palette;
  uint8_t before = palette.attribute(2);
  ASSERT_TRUE(palette.load(path));
  EXPECT_EQ(palette.attribute(1), 0x1F);
  EXPECT_EQ(palette.attribute(0x12), 78);
  EXPECT_EQ(palette.attribute(2), before);
  EXPECT_EQ(palette.attribute(8), 0x07); // not a colour code
  std::remove(path.c_str());
  // A failed load leaves the palette as it was.
  EXPECT_FALSE(palette.load(path));
  EXPECT_EQ(palette.attribute(1), 0x1F);
}

TEST(KeyReader, EscapeIsToldApartFromCursorKeys) {
  ScriptedTerminal terminal("\x1b[A"
                            "a\x1b"
                            "b\x1bOP\x1b[15~z\x1b");
  KeyReader reader(terminal);
  // The b after a lone ESC must not be lost, and an ESC at the very end still counts as a key
  // before the hang-up.
  const int expected[] = {
      KeyReader::otherKey, 'a', 0x1B, 'b', KeyReader::otherKey, KeyReader::otherKey, 'z', 0x1B,
      Terminal::hungUp};
  for (int key : expected)
    EXPECT_EQ(reader.next(1000), key);
}

TEST(ScriptedTerminal, EscapesOfTheKeys) {
  EXPECT_EQ(ScriptedTerminal::unescape("a\\rb\\n\\e\\x41\\x4a\\\\\\t\\101\\q\\x"), "a\rb\n\x1b"
                                                                                   "AJ\\\tAqx");
  ScriptedTerminal terminal("k");
  EXPECT_EQ(terminal.readByte(0), 'k');
  // With the script used up, a read that does not wait gives noKey and one that may wait gives
  // hungUp.
  EXPECT_EQ(terminal.readByte(0), Terminal::noKey);
  EXPECT_EQ(terminal.readByte(1000), Terminal::hungUp);
}

TEST(ConsoleTerminal, HasHungUpOnlyWhenTheInputEndedWithNothingLeft) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  {
    ConsoleTerminal terminal(keys[0], STDOUT_FILENO);
    EXPECT_FALSE(terminal.hasHungUp()) << "open, nothing typed";
    ASSERT_EQ(write(keys[1], "ab", 2), 2);
    // The pipe reports its end only once the write end is closed.
    close(keys[1]);
    EXPECT_FALSE(terminal.hasHungUp()) << "closed, but two keys are still to be read";
    EXPECT_EQ(terminal.readByte(0), 'a');
    EXPECT_EQ(terminal.readByte(0), 'b');
    EXPECT_TRUE(terminal.hasHungUp());
    EXPECT_EQ(terminal.readByte(0), Terminal::hungUp);
  }
  close(keys[0]);
}

TEST(ScreenModel, FollowsTextCursorAndScrolling) {
  ScreenModel screen;
  screen.feed("\x03Hello\nWorld\rw");
  EXPECT_EQ(screen.row(1).substr(0, 6), "Hello ");
  EXPECT_EQ(screen.row(2).substr(0, 6), "world ");
  screen.gotoXY(78, 3);
  // From column 78 of 80, abc fills the row and d wraps to row 4.
  screen.feed("abcd");
  EXPECT_EQ(screen.row(3).substr(77), "abc");
  EXPECT_EQ(screen.row(4).substr(0, 2), "d ");
  // ANSI positions give the row first, gotoXY the column, so 2;3 hits the r of "world".
  screen.feed("\x1b[4;1H\x1b[KX\x1b[2;3H\x1b[0;1;33m!");
  EXPECT_EQ(screen.row(4).substr(0, 2), "X ");
  EXPECT_EQ(screen.row(2).substr(0, 6), "wo!ld ");
  screen.gotoXY(1, 25);
  screen.feed("last\nnew");
  EXPECT_EQ(screen.row(24).substr(0, 5), "last ");
  EXPECT_EQ(screen.row(25).substr(0, 4), "new ");
  EXPECT_EQ(screen.row(1).substr(0, 6), "wo!ld "); // the first line scrolled away
  screen.feed("\x0c\xC4");
  EXPECT_EQ(screen.render().substr(0, 4), "\xE2\x94\x80\n");
}

} // namespace
