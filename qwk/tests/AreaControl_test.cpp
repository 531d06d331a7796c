// Offline area selection through the reply import: control replies to the door's name and the
// lines of TODOOR.EXT change the caller's selection and pointers within his read access.
#include "qwk/ReplyImport.h"

#include "qwk/tests/DoorFixture.h"
#include "qwk/tests/ReplyPacket.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A reply file of control replies: (area, subject, body) each to TALVENIX.
std::string
controlFile(const std::vector<std::tuple<uint16_t, std::string, std::string>> &replies) {
  std::vector<Reply> all;
  for (const auto &[area, subject, body] : replies) {
    Reply reply;
    reply.to = "TALVENIX";
    reply.area = area;
    reply.subject = subject;
    reply.body = body + "\xE3";
    all.push_back(reply);
  }
  return replyFile("TALVDEMO", all);
}

class AreaControlTest : public DoorFixture {
protected:
  void SetUp() override {
    johnDoeWithWorkFolder();
    door.user = 7;
    for (int number : {1, 2, 3}) {
      FakeArea &area = base.addArea(number, "Area " + std::to_string(number));
      for (int32_t message = 1; message <= 10; ++message)
        area.messages.push_back(FakeMessageBase::message(message));
    }
    base.areas[3].readable = false;
    base.areas[2].writable = false; // control replies need no write access
    base.select(1);
    base.select(3);
  }
  void import(const std::string &replies, const std::string &toDoor = "") {
    folder.write("BBS/QWK_WORK/TALVDEMO.MSG", replies);
    if (!toDoor.empty())
      folder.write("BBS/QWK_WORK/todoor.ext", toDoor);
    // The caller presses Enter at the pause that ends the import.
    host.setKeys("\r");
    ReplyImport::run(door);
    EXPECT_FALSE(host.hungUp());
  }
  bool shown(const std::string &text) const {
    return host.output().find(text) != std::string::npos;
  }
  bool logged(const std::string &text) const {
    for (const auto &line : host.logLines)
      if (line.second == text)
        return true;
    return false;
  }
};

TEST_F(AreaControlTest, ControlRepliesAddDropAndAreRefusedWithoutReadAccess) {
  import(controlFile({{2, "ADD", ""}, {1, "drop", ""}, {3, "DROP", ""}, { 3, "ADD", "" }}));
  EXPECT_TRUE(door.settings.isSelected(2));
  EXPECT_FALSE(door.settings.isSelected(1));
  EXPECT_TRUE(door.settings.isSelected(3)) << "no read access: the selection stays";
  EXPECT_TRUE(base.posts.empty());
  EXPECT_TRUE(shown("\x06Msg #\x03"
                    "1  \x06 : \x07"
                    "Control message \x03"
                    "ADD\x07 (Area \x03"
                    "2\x07)\n"));
  EXPECT_TRUE(shown("\n\x02"
                    "Area selection:\n"
                    "\x07  Area \x03"
                    "2\x07 (\x03"
                    "Area 2\x07) added to your selection\n"
                    "\x07  Area \x03"
                    "1\x07 (\x03"
                    "Area 1\x07) dropped from your selection\n"
                    "\x01  DROP area 3: no read access\n"
                    "\x01  ADD area 3: no read access\n"
                    "\n\x07Press [\x03"))
      << host.output();
  EXPECT_TRUE(logged("QWK: Area 2 (Area 2) added to your selection"));
  EXPECT_TRUE(logged("QWK: ADD area 3 refused (no read access)"));
  EXPECT_FALSE(door.settings.qwke());
}

// RESET is announced in QWKE packets only; there it moves the pointer back by the count in the
// body, or to the start of the area without one.
TEST_F(AreaControlTest, ResetOnlyWhereAnnounced) {
  import(controlFile({{ 1, "RESET", "4" }}));
  EXPECT_TRUE(base.setLastRead.empty());
  EXPECT_TRUE(shown("\x01"
                    "Control message (not supported yet)\n"));

  host.clearOutput();
  door.settings.setQwke(true);
  import(controlFile({{1, "RESET", "4"}, {2, "Reset", ""}, {3, "RESET", "1"}, {
                        1,
                        "RESET",
                        "99"
                      }}));
  EXPECT_EQ(base.setLastRead, (std::vector<std::pair<int, int32_t>>{{1, 6}, {2, 0}, {1, 0}}));
  EXPECT_EQ(door.pointersSet, (std::vector<uint16_t>{1, 2, 1}));
  EXPECT_TRUE(shown("\x07  Area \x03"
                    "1\x07 (\x03"
                    "Area 1\x07) pointer set to 6\n"));
  EXPECT_TRUE(shown("\x01  RESET area 3: no read access\n"));
}

// The lines of TODOOR.EXT; a reply packet that holds one turns QWKE on for the caller.
TEST_F(AreaControlTest, ToDoorLinesAndTheQwkeSwitch) {
  import(controlFile({}), "AREA 2 a\r\nAREA 1 D\r\nRESET 1 3\r\nADD 9\r\nDROP 3\r\n\r\n"
                          "AREA 1 p\r\nRESET 1 x\r\nCONFIG 1\r\nADD\r\nAREA 1001 a\r\n"
                          "\x1b[2JRESET 2\r\n");
  EXPECT_TRUE(door.settings.qwke());
  EXPECT_TRUE(logged("QWK: QWKE turned on (the reply packet holds TODOOR.EXT)"));
  EXPECT_TRUE(door.settings.isSelected(2));
  EXPECT_FALSE(door.settings.isSelected(1));
  EXPECT_TRUE(door.settings.isSelected(3));
  EXPECT_EQ(base.setLastRead, (std::vector<std::pair<int, int32_t>>{{1, 7}}));
  for (const char *refused :
       {"ADD area 9: unknown area", "DROP area 3: no read access", "AREA 1 p: not supported",
        "RESET 1 x: not supported", "CONFIG 1: not supported", "ADD: not supported",
        "AREA 1001 a: not supported", " [2JRESET 2: not supported"})
    EXPECT_TRUE(shown(std::string("\x01  ") + refused + "\n")) << refused << host.output();
}

} // namespace
