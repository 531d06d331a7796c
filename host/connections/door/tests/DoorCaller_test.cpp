/*
 * Checks how the caller named in a drop file is matched with a stored user record, or given a new
 * one. The tests open a DoorCaller on the demo board's user store, then compare its record with
 * what storedUser reads from the folder on its own. The name spelling and the call stamp are
 * tested directly through static methods, without a store.
 */
#include "host/connections/door/DoorCaller.h"

#include "host/connections/door/tests/DoorFixture.h"

#include <gtest/gtest.h>

namespace {

class DoorCallerTest : public DoorFixture {};

// A drop file as the parser would hand it over, with fixed minutes and location; the tests vary
// only the name, the level and the emulation.
DropFile dropFor(const std::string &name, int level, Emulation emulation = Emulation::Ansi) {
  DropFile drop;
  drop.format = DropFormat::Door32;
  drop.alias = name;
  drop.level = level;
  drop.minutesLeft = 45;
  drop.emulation = emulation;
  drop.location = "Oulu";
  return drop;
}

TEST_F(DoorCallerTest, FindsAKnownCallerIgnoringCaseAndTakesTheBoardsLevel) {
  BbsUserStore store{BbsFolder(bbs)};
  BbsUser before;
  int number = -1;
  // Read before the call is opened, so the number and the password hash can be compared with the
  // untouched record.
  ASSERT_TRUE(storedUser("Mikko Laine", before, &number));
  DoorCaller caller;
  std::string error;
  // The year counts from 1900, so 126 is 2026.
  ASSERT_TRUE(
      caller.open(store, dropFor("MIKKO LAINE", 77, Emulation::Ascii), Date(20, 12, 126), error))
      << error;
  EXPECT_FALSE(caller.added());
  EXPECT_EQ(caller.number(), number);
  // The stored level stays available after the board's level has replaced it in the record: 50
  // before, 77 now.
  EXPECT_EQ(caller.levelBefore(), 50);
  EXPECT_EQ(caller.record().level(), 77);
  EXPECT_EQ(caller.record().name(), "Mikko Laine"); // the stored spelling stays
  // The drop file's Ascii emulation decides this, as Ansi does the other way in the next test.
  EXPECT_FALSE(caller.record().record().hasGraphics());
  // A new day: the daily counters start again; the rest of the record is his own.
  EXPECT_EQ(caller.record().kbytesToday(), 0);
  EXPECT_EQ(caller.record().passwordHash(), before.passwordHash());
}

TEST_F(DoorCallerTest, AddsAnUnknownCallerWithoutAPassword) {
  BbsUserStore store{BbsFolder(bbs)};
  // Users are numbered from 0, so the count before the call is the number the new user gets.
  int count = store.count();
  DoorCaller caller;
  std::string error;
  ASSERT_TRUE(caller.open(store, dropFor("NIGHT OWL", 30), Date(20, 12, 126), error)) << error;
  EXPECT_TRUE(caller.added());
  EXPECT_EQ(caller.number(), count);
  BbsUser stored;
  // Found through a separate UserBase, which shows that open has already written the new record.
  ASSERT_TRUE(storedUser("night owl", stored));
  EXPECT_EQ(stored.name(), "Night Owl");
  EXPECT_EQ(stored.level(), 30);
  EXPECT_EQ(stored.location(), "Oulu");
  EXPECT_TRUE(stored.passwordHash().empty());
  EXPECT_TRUE(caller.record().record().hasGraphics());

  // The next call finds him.
  DoorCaller again;
  ASSERT_TRUE(again.open(store, dropFor("Night Owl", 30), Date(20, 12, 126), error)) << error;
  EXPECT_FALSE(again.added());
  EXPECT_EQ(again.number(), count);
}

TEST_F(DoorCallerTest, StoredNames) {
  EXPECT_EQ(DoorCaller::storedName("JOHN DOE"), "John Doe");
  // A capital follows a space or a hyphen, but not an apostrophe.
  EXPECT_EQ(DoorCaller::storedName("O'BRIEN-SMITH JR"), "O'brien-Smith Jr");
  // A name that already has small letters keeps its spelling; only one wholly in capitals is
  // changed.
  EXPECT_EQ(DoorCaller::storedName("DJ ace"), "DJ ace");
  EXPECT_EQ(DoorCaller::storedName("X1"), "X1");
  // Longer names are cut to 35 characters.
  EXPECT_EQ(DoorCaller::storedName(std::string(50, 'a')), std::string(35, 'a'));
}

TEST_F(DoorCallerTest, StampsTheCall) {
  BbsUser user;
  user.setName("A");
  // Works on the raw record bytes. On a user without calls it sets the first call date along with
  // the last.
  DoorCaller::stampCall(user.data(), Date(31, 12, 255), 23, 59);
  EXPECT_EQ(user.calls(), 1u);
  EXPECT_TRUE(user.lastCallDate() == Date(31, 12, 255)); // 31 December 2155
  EXPECT_TRUE(user.firstCallDate() == Date(31, 12, 255));
  EXPECT_EQ(user.lastCallHour(), 23);
  EXPECT_EQ(user.lastCallMinute(), 59);
}

} // namespace
