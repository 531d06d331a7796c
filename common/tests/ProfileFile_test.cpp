/*
 * Runs ProfileFile against INI files on a temporary C: drive. The fixture writes one sample file
 * before each test; the tests open profiles by path, read them through the typed getters or the
 * section and entry lists, change values, and compare what is left on the drive. Changes reach the
 * disk through write() or when a modified profile goes out of scope, so several tests use inner
 * blocks and look at the file only after the block has ended.
 */
#include "common/ProfileFile.h"

#include <gtest/gtest.h>

#include "testkit/TempDrive.h"

namespace {

// The tests depend on the exact order and spacing here: padded values, a repeated key, a repeated
// header in another case, a line with an empty key, and text after the Ctrl-Z byte. A changed line
// also changes the entry list and the count of 12 in SectionsEntriesAndComments.
const char *const sampleProfile = "; top comment\r\n"
                                  ";second line\r\n"
                                  "[General]\r\n"
                                  "MessageBoard = 5\r\n"
                                  "; entry comment\r\n"
                                  "Name=  Talvenix BBS \t\r\n"
                                  "Key=Value=More\r\n"
                                  "Empty=\r\n"
                                  "; dropped with the empty key\r\n"
                                  "=nokey\r\n"
                                  "FlagOn = on\r\n"
                                  "FlagY=Y\r\n"
                                  "FlagOne = 1\r\n"
                                  "FlagOff = OFF\r\n"
                                  "Number = -12abc\r\n"
                                  "Dup = first\r\n"
                                  "\r\n"
                                  "  ; indented = comment\r\n"
                                  "  indented line without equals\r\n"
                                  "Dup = second\r\n"
                                  "[ General ]\r\n"
                                  "Spaced = yes\r\n"
                                  "[general]\r\n"
                                  "Later = 7\r\n"
                                  "; trailing comment\r\n"
                                  "\x1a"
                                  "After = ctrl-z\r\n";

class ProfileFileTest : public ::testing::Test {
protected:
  // Written anew for every test, so a test may overwrite BANK.INI without affecting the next one.
  void SetUp() override { drive.write("BANK.INI", sampleProfile); }
  TempDrive drive{"tvx-common"};
};

TEST_F(ProfileFileTest, TypedLookups) {
  ProfileFile profile("C:\\Bank.Ini");
  EXPECT_TRUE(profile.readComplete());
  std::uint16_t number = 99;
  EXPECT_TRUE(profile.getUnsigned("GENERAL", "messageboard", number));
  EXPECT_EQ(5, number);

  String text("untouched");
  EXPECT_TRUE(profile.getString("General", "Name", text));
  EXPECT_STREQ("Talvenix BBS", text.text());
  // The line splits at its first equals sign, so "Key=Value=More" keeps the second one in the
  // value.
  EXPECT_TRUE(profile.getString("General", "key", text));
  EXPECT_STREQ("Value=More", text.text());
  EXPECT_TRUE(profile.getString("General", "Empty", text));
  EXPECT_STREQ("", text.text());
  EXPECT_TRUE(profile.getString("General", "Dup", text));
  EXPECT_STREQ("second", text.text());
  EXPECT_TRUE(profile.getString("General", "Later", text)) << "a repeated header continues";
  EXPECT_STREQ("7", text.text());
  EXPECT_TRUE(profile.getString("General", "; indented", text));
  EXPECT_STREQ("comment", text.text());

  // Section present, key absent.
  text = "untouched";
  // For strings and numbers the result tells whether the section was found, not the key: a missing
  // key gives true and an empty or zero value. getBool differs, returning false and leaving the
  // variable alone.
  EXPECT_TRUE(profile.getString("General", "Missing", text));
  EXPECT_STREQ("", text.text());
  number = 99;
  EXPECT_TRUE(profile.getUnsigned("General", "Missing", number));
  EXPECT_EQ(0, number);
  bool flag = true;
  EXPECT_FALSE(profile.getBool("General", "Missing", flag));
  EXPECT_TRUE(flag);

  // Section absent: nothing changes.
  text = "untouched";
  number = 99;
  std::int32_t wide = 99;
  EXPECT_FALSE(profile.getString("Nowhere", "Name", text));
  EXPECT_FALSE(profile.getUnsigned("Nowhere", "Name", number));
  EXPECT_FALSE(profile.getLong("Nowhere", "Name", wide));
  EXPECT_FALSE(profile.getBool("Nowhere", "Name", flag));
  EXPECT_STREQ("untouched", text.text());
  EXPECT_EQ(99, number);
  EXPECT_EQ(99, wide);

  // Numbers stop at the first non-digit and wrap into their width.
  EXPECT_TRUE(profile.getLong("General", "Number", wide));
  EXPECT_EQ(-12, wide);
  // The same text read as 16 bits: -12 wraps to 65536 - 12 = 65524.
  EXPECT_TRUE(profile.getUnsigned("General", "Number", number));
  EXPECT_EQ(65524, number);
  // A text without leading digits counts as 0 and still succeeds.
  EXPECT_TRUE(profile.getUnsigned("General", "Name", number));
  EXPECT_EQ(0, number);

  // getBool succeeds only for a word it knows. "1" and ordinary text give false and leave the
  // value as it was, which is why the value column shows the starting true for them.
  struct BoolCase {
    const char *key;
    bool result;
    bool value;
  } bools[] = {{"FlagOn", true, true},
               {"FlagY", true, true},
               {"FlagOff", true, false},
               {"FlagOne", false, true},
               {"Name", false, true}};
  for (const BoolCase &c : bools) {
    bool value = true;
    EXPECT_EQ(c.result, profile.getBool("General", c.key, value)) << c.key;
    EXPECT_EQ(c.value, value) << c.key;
  }
}

TEST_F(ProfileFileTest, SectionsEntriesAndComments) {
  ProfileFile profile("C:\\BANK.INI");
  // "[general]" continues "[General]", so three headers make two sections.
  EXPECT_EQ(2, profile.sections().count());
  ProfileSection *general = profile.findSection("general");
  ASSERT_NE(nullptr, general);
  // The section keeps the spelling of its first header, while lookups ignore case.
  EXPECT_STREQ("General", general->name.text());
  EXPECT_STREQ("; top comment\n;second line\n", general->comment.text());
  // The "=nokey" line adds nothing; Dup keeps its first place.
  const char *keys[] = {"MessageBoard", "Name",    "Key",    "Empty", "FlagOn",     "FlagY",
                        "FlagOne",      "FlagOff", "Number", "Dup",   "; indented", "Later"};
  // Asserted before the loop, because the loop fetches by index and uses the pointer at once.
  ASSERT_EQ(12, general->entries.count());
  for (int i = 0; i < 12; ++i)
    EXPECT_STREQ(keys[i], static_cast<ProfileEntry *>(general->entries.get(i))->key.text());
  EXPECT_STREQ("; entry comment\n", general->find("Name")->comment.text());
  // The comment above "=nokey" goes away with that line and does not move on to FlagOn, the next
  // entry.
  EXPECT_STREQ("", general->find("FlagOn")->comment.text());

  // "[ General ]" keeps its spaces and is another section.
  ProfileSection *spaced = profile.findSection(" General ");
  ASSERT_NE(nullptr, spaced);
  EXPECT_EQ(spaced, static_cast<ProfileSection *>(profile.sections().get(1)));
  String text;
  // True because the General section exists; the empty text shows that the key is not in it.
  EXPECT_TRUE(profile.getString("General", "Spaced", text));
  EXPECT_STREQ("", text.text());
  EXPECT_TRUE(profile.getString(" general ", "Spaced", text));
  EXPECT_STREQ("yes", text.text());
  EXPECT_EQ(nullptr, general->find("After")) << "the data ends at Ctrl-Z";
  EXPECT_EQ(nullptr, spaced->find("After"));
}

TEST_F(ProfileFileTest, WritesTheWholeFileBack) {
  drive.write("SMALL.INI", "Top = 1\r\n"
                           "\r\n"
                           "; about limits\r\n"
                           "[Limits]\r\n"
                           "   \r\n"
                           "; max\r\n"
                           "; really\r\n"
                           "Max=10\r\n"
                           "Min =2\r\n"
                           "noise\r\n");
  // The writer's own layout: "key = value", one blank line before a comment block and two after a
  // section's entries. A line that is neither entry, comment nor header, such as "noise", is lost.
  const std::string expected = "Top = 1\r\n"
                               "\r\n\r\n"
                               "\r\n"
                               "; about limits\r\n"
                               "[Limits]\r\n"
                               "\r\n"
                               "; max\r\n"
                               "; really\r\n"
                               "Max = 10\r\n"
                               "Min = 2\r\n"
                               "\r\n\r\n";
  {
    ProfileFile profile("C:\\SMALL.INI");
    EXPECT_FALSE(profile.isModified());
    // An explicit write() does not depend on isModified(): the file is rewritten in the new layout
    // although nothing was changed.
    EXPECT_TRUE(profile.write());
    EXPECT_EQ(expected, drive.read("SMALL.INI"));
  }
  // Read again and written again: the same file.
  {
    // The second pass reads three blank lines before "; about limits" and must still write the
    // same bytes, so blank lines do not pile up from one save to the next.
    ProfileFile profile("C:\\SMALL.INI");
    ASSERT_EQ(2, profile.sections().count());
    // Entries above the first header belong to a section with an empty name, which is written
    // without a header line.
    EXPECT_STREQ("", static_cast<ProfileSection *>(profile.sections().get(0))->name.text());
    EXPECT_TRUE(profile.write());
    EXPECT_EQ(expected, drive.read("SMALL.INI"));
  }
}

TEST_F(ProfileFileTest, ChangesAndTheDestructor) {
  {
    ProfileFile profile("C:\\BANK.INI");
    EXPECT_TRUE(profile.set("Extra", "", ""));
    EXPECT_FALSE(profile.isModified()) << "an empty key changes nothing";
  }
  // A rewrite would normalise the spacing, for example of "Name=  Talvenix BBS", so equal bytes
  // prove that the destructor wrote nothing.
  EXPECT_EQ(sampleProfile, drive.read("BANK.INI")) << "an unchanged profile is not written";

  {
    ProfileFile profile("C:\\Bank.Ini");
    EXPECT_TRUE(profile.setUnsigned("general", "MessageBoard", 65535));
    EXPECT_TRUE(profile.setLong("New", "Balance", -40000));
    EXPECT_TRUE(profile.setBool("New", "Enabled", true));
    EXPECT_TRUE(profile.setBool("New", "Closed", false));
    EXPECT_TRUE(profile.isModified());
    // A section created by a setter goes to the end, at index 2 after the two that were read. The
    // next two setters reuse it.
    ProfileSection *added = static_cast<ProfileSection *>(profile.sections().get(2));
    ASSERT_NE(nullptr, added);
    EXPECT_STREQ("New", added->name.text());
  }
  // A fresh object reads from the drive, so these values must have been written when the block
  // above ended.
  ProfileFile again("C:\\BANK.INI");
  std::uint16_t number = 0;
  std::int32_t balance = 0;
  // Both flags start as the opposite of the stored value, so a getter that changes nothing is
  // noticed.
  bool enabled = false, closed = true;
  EXPECT_TRUE(again.getUnsigned("General", "MessageBoard", number));
  EXPECT_EQ(65535, number);
  EXPECT_TRUE(again.getLong("NEW", "balance", balance));
  EXPECT_EQ(-40000, balance);
  EXPECT_TRUE(again.getBool("New", "Enabled", enabled));
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(again.getBool("New", "Closed", closed));
  EXPECT_FALSE(closed);
  String text;
  EXPECT_TRUE(again.getString("General", "Name", text));
  EXPECT_STREQ("Talvenix BBS", text.text());
  EXPECT_STREQ("; entry comment\n", again.findSection("General")->find("Name")->comment.text());
}

TEST_F(ProfileFileTest, MissingFileAndFailedWrite) {
  {
    ProfileFile profile("C:\\NONE.INI");
    EXPECT_TRUE(profile.readComplete());
    EXPECT_EQ(0, profile.sections().count());
    String text("default");
    EXPECT_FALSE(profile.getString("General", "Name", text));
    EXPECT_STREQ("default", text.text());
    EXPECT_TRUE(profile.set("General", "Name", "x"));
  }
  // The missing file is created by the destructor, since set() marked the profile as modified.
  EXPECT_EQ("[General]\r\nName = x\r\n\r\n\r\n", drive.read("NONE.INI"));

  // The directory does not exist, so write() fails. The profile stays modified and its values
  // remain readable in memory.
  ProfileFile lost("C:\\NODIR\\NONE.INI");
  EXPECT_TRUE(lost.set("A", "B", "C"));
  EXPECT_FALSE(lost.write());
  EXPECT_TRUE(lost.isModified());
  String text;
  EXPECT_TRUE(lost.getString("a", "b", text));
  EXPECT_STREQ("C", text.text());
}

} // namespace
