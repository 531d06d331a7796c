/*
 * Writes small protocol lists to the test folder, runs ProtocolMenu::run on scripted keys and
 * compares the screen, the stored protocol key and the log. OfferedProtocols reads the list from
 * the system directory and keeps the records marked as offered; the menu shows these and takes
 * their keys. The fixture starts with key Z stored, so a test can tell a changed choice from an
 * untouched one.
 */
#include "qwk/ProtocolMenu.h"

#include "qwk/OfferedProtocols.h"
#include "qwk/tests/DoorFixture.h"

#include <gtest/gtest.h>

namespace {

// Name from offset 0 with zeros behind it, key at 50, attributes at 51. A name must stay shorter
// than 50 characters, or the key overwrites part of it.
std::string protocolRecord(const std::string &name, char key, uint8_t attributes) {
  std::string record(OfferedProtocols::recordSize, '\0');
  record.replace(0, name.size(), name);
  record[50] = key;
  record[51] = static_cast<char>(attributes);
  return record;
}

class ProtocolMenuTest : public DoorFixture {
protected:
  void SetUp() override {
    door.systemDirectory = "C:\\TX\\";
    door.settings.setProtocolKey('Z');
  }
};

TEST_F(ProtocolMenuTest, OffersOnlyMarkedRecordsAndNamesTheFirstOfAKey) {
  // Bit 0x02 marks a record as offered: 0x02 and 0x03 have it, 0x01 does not. The trailing "short"
  // is less than a whole record and adds no entry.
  folder.write("TX/PROTOCOL.TVX", protocolRecord("Xmodem", 'X', 0x02) +
                                      protocolRecord("Hidden", 'H', 0x01) +
                                      protocolRecord("Zmodem", 'Z', 0x03) +
                                      protocolRecord("Zmodem 8k", 'Z', 0x02) + "short");
  OfferedProtocols list;
  ASSERT_TRUE(list.load("C:\\TX\\"));
  ASSERT_EQ(list.offered().size(), 3u);
  EXPECT_STREQ(list.nameOf('Z').text(), "Zmodem");
  EXPECT_STREQ(list.nameOf('z').text(), "Zmodem");
  EXPECT_STREQ(list.nameOf('H').text(), "");

  // The h belongs to a record that is not offered, so it is passed over without an echo; x is
  // taken in either case and stored as 'X'.
  host.setKeys("hx");
  ProtocolMenu::run(door);
  EXPECT_EQ(host.output(), "\n\x0c\n\x02Select Default Protocol:\n\n"
                           "  \x07<\x03X\x07> \x06Xmodem\n"
                           "  \x07<\x03Z\x07> \x06Zmodem\n"
                           "  \x07<\x03Z\x07> \x06Zmodem 8k\n"
                           "\n\n\x07Select Protocol: "
                           "\x03Xmodem\n\n\x07Press [\x03"
                           "Enter\x07] to continue.\t");
  EXPECT_EQ(door.settings.protocolKey(), 'X');
  ASSERT_EQ(host.logLines.size(), 1u);
  EXPECT_EQ(host.logLines[0].first, 1);
  EXPECT_EQ(host.logLines[0].second, "Protocol changed to 'X'");
}

TEST_F(ProtocolMenuTest, WithoutOfferedRecordsOnlyEnterIsTaken) {
  folder.write("TX/PROTOCOL.TVX", protocolRecord("Hidden", 'H', 0x00));
  // Even Z, the current setting, is refused while no record offers it. Enter leaves the menu with
  // the setting unchanged and nothing logged.
  host.setKeys("HZ\r");
  ProtocolMenu::run(door);
  EXPECT_EQ(host.output(), "\n\x0c\n\x02Select Default Protocol:\n\n\n\n\x07Select Protocol: ");
  EXPECT_EQ(door.settings.protocolKey(), 'Z');
  EXPECT_EQ(host.keysLeft(), 0u);
  EXPECT_TRUE(host.logLines.empty());
}

TEST_F(ProtocolMenuTest, AMissingListEndsTheMenuAfterItsTitle) {
  host.setKeys("X");
  ProtocolMenu::run(door);
  EXPECT_EQ(host.output(), "\n\x0c\n\x02Select Default Protocol:\n\n");
  // The waiting key is still there, so the menu ended without asking for one.
  EXPECT_EQ(host.keysLeft(), 1u);
  OfferedProtocols list;
  EXPECT_FALSE(list.load("C:\\TX\\"));
  EXPECT_STREQ(list.nameOf('Z').text(), "");
}

} // namespace
