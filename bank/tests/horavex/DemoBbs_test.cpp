// The time bank's transfers, sysop menu and external support file on a demo BBS through
// `tvxhost run`: the saved user records, the bankbook and the host's message base afterwards.
#include "DemoBbs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../ScreenGrid.h"
#include "common/BankbookRecord.h"

namespace {

class BankOnDemoBbs : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(bbs_.create());
    // Known balances to start from.
    for (int n : {DemoBbs::anna, DemoBbs::mikko, DemoBbs::liisa})
      bbs_.editAccount(n, [](AccountFields &fields) {
        fields.clearCounters();
        fields.setTimePaybackDate(Date());
        fields.setKbytePaybackDate(Date());
        fields.setLastUsedDate(Date(20, 12, 126));
      });
    bbs_.editAccount(DemoBbs::anna, [](AccountFields &fields) { fields.setTimeBalance(50); });
    bbs_.editAccount(DemoBbs::mikko, [](AccountFields &fields) { fields.setTimeBalance(40); });
  }
  DemoBbs bbs_;
};

TEST_F(BankOnDemoBbs, TransferLeavesTheAutomaticMessageForTheReceiver) {
  // The intro screen, T, time, 30 minutes, search "Mikko", A, no own message, the
  // confirmation, quit.
  ASSERT_EQ(bbs_.runBank("Anna Koivu", "\\rTT30\\rMikko\\rAN\\rQ"), 0);
  EXPECT_EQ(bbs_.savedCounter(DemoBbs::anna, AccountCounter::timeBalance), 20);
  EXPECT_EQ(bbs_.savedCounter(DemoBbs::mikko, AccountCounter::timeBalance), 70);
  std::vector<BankbookRecord> records = bbs_.bankbook();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].type(), bankbookTransferTime);
  EXPECT_EQ(records[1].userName(), "Anna Koivu");
  EXPECT_EQ(records[1].otherName(), "Mikko Laine");
  EXPECT_EQ(records[1].amount(), 30);

  std::string listing = bbs_.command({"messages", "--dir", bbs_.folder(), "1", "--text"});
  EXPECT_NE(listing.find("Horavex"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Mikko Laine"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Time transfered with Horavex!"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Anna Koivu has transfered 30 minutes of his timebank account to your "
                         "account."),
            std::string::npos)
      << listing;
}

TEST_F(BankOnDemoBbs, TheBanksNoticeIsPostedInAnAreaTheGiverMayNotWriteIn) {
  // Area 1 becomes a notices area: only the sysop's level writes there. Anna (level 20)
  // transfers twice: once declining to write, once writing a message of her own.
  bbs_.command({"area", "--dir", bbs_.folder(), "set", "1", "--write", "255"});
  ASSERT_EQ(bbs_.runBank("Anna Koivu", "\\rTT5\\rMikko\\rAN\\rQ"), 0);
  ASSERT_EQ(bbs_.runBank("Anna Koivu", "\\rTT7\\rMikko\\rAYMy own\\rNMine, Mikko.\\r/S\\r\\r\\rQ"),
            0);
  EXPECT_EQ(bbs_.savedCounter(DemoBbs::mikko, AccountCounter::timeBalance), 52);
  // Her own message needs her write access: the writer says so.
  EXPECT_NE(bbs_.capture.find("ERROR!"), std::string::npos) << bbs_.capture;
  std::string listing = bbs_.command({"messages", "--dir", bbs_.folder(), "1", "--text"});
  EXPECT_NE(listing.find("Anna Koivu has transfered 5 minutes of his timebank account"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("Anna Koivu has transfered 7 minutes of his timebank account"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("Mine, Mikko."), std::string::npos) << listing;
  EXPECT_EQ(listing.find("My own"), std::string::npos) << listing;
}

TEST_F(BankOnDemoBbs, TransferWithAMessageWrittenInTheHostsEditor) {
  // Yes to the message, subject, not private, two lines and /S in the editor, the writer's
  // pause, the confirmation, quit.
  ASSERT_EQ(
      bbs_.runBank("Anna Koivu", "\\rTT5\\rMikko\\rAYEnjoy\\rNHave fun, Mikko.\\r/S\\r\\r\\rQ"), 0);
  EXPECT_EQ(bbs_.savedCounter(DemoBbs::mikko, AccountCounter::timeBalance), 45);
  // The editor files are the node's own, in its folder.
  std::vector<std::uint8_t> info = DemoBbs::readFile(bbs_.path("Nodes/1/MsgInf"));
  EXPECT_EQ(std::string(info.begin(), info.end()),
            "Anna Koivu\r\nMikko Laine\r\nEnjoy\r\n3\r\nGeneral\r\nNO\r\n");
  EXPECT_FALSE(std::filesystem::exists(bbs_.path("MsgInf")));
  EXPECT_FALSE(std::filesystem::exists(bbs_.path("Nodes/1/MsgTmp")));
  std::string listing = bbs_.command({"messages", "--dir", bbs_.folder(), "1", "--text"});
  EXPECT_NE(listing.find("Enjoy"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Have fun, Mikko."), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Time transfered with Horavex!"), std::string::npos) << listing;
  EXPECT_NE(bbs_.capture.find("\x06Ok!\n"), std::string::npos);
}

TEST_F(BankOnDemoBbs, SysopEditsAnAccountFromTheSysopMenu) {
  // The intro screen, S, search "Anna", A, Total Time Deposited 77, Time borrowed 20, quit
  // both menus.
  ASSERT_EQ(bbs_.runBank("Sysop", "\\rSAnna\\rA077\\r320\\rQQ"), 0);
  std::vector<std::uint8_t> anna = bbs_.savedUser(DemoBbs::anna);
  AccountView account(anna.data());
  EXPECT_EQ(account.timeBalance(), 77);
  EXPECT_EQ(account.timeBorrowed(), 20);
  EXPECT_TRUE(account.timePaybackDate() == Date(20, 12, 126));
  // The edits leave no bankbook record: only the sysop's session start.
  ASSERT_EQ(bbs_.bankbook().size(), 1u);
  EXPECT_EQ(bbs_.bankbook()[0].userName(), "Sysop");
  // Anna's next CHECK run on the same day warns; her debt is due today.
  ASSERT_EQ(bbs_.runBank("Anna Koivu", "\\r", {"CHECK"}), 0);
  EXPECT_NE(bbs_.capture.find("should repay them \x12TODAY"), std::string::npos);
}

TEST_F(BankOnDemoBbs, ExternalSupportLinesAreAppliedAtTheNextStart) {
  std::string profile;
  {
    std::vector<std::uint8_t> bytes = DemoBbs::readFile(bbs_.path("Horavex.Ini"));
    profile.assign(bytes.begin(), bytes.end());
  }
  std::size_t key = profile.find("ExternalSupport =");
  ASSERT_NE(key, std::string::npos);
  profile.insert(key + std::string("ExternalSupport =").size(), " C:\\EXTERN.TXT");
  std::ofstream(bbs_.path("Horavex.Ini"), std::ios::binary | std::ios::trunc) << profile;
  std::ofstream(bbs_.path("Extern.Txt"), std::ios::binary)
      << "anna koivu:+15\r\nliisa virta:-30\r\n";

  // Mikko starts the bank: the intro screen, the support report, quit.
  ASSERT_EQ(bbs_.runBank("Mikko Laine", "\\r\\rQ"), 0);
  EXPECT_EQ(bbs_.savedCounter(DemoBbs::anna, AccountCounter::timeBalance), 65);
  EXPECT_EQ(bbs_.savedCounter(DemoBbs::liisa, AccountCounter::timeBalance), 0);
  EXPECT_EQ(bbs_.savedCounter(DemoBbs::liisa, AccountCounter::timeBorrowed), 33); // 30 + 10 %
  EXPECT_FALSE(std::filesystem::exists(bbs_.path("Extern.Txt")));
  EXPECT_NE(bbs_.capture.find("Liisa Virta \x06has to repay \x03"
                              "33\x06 minutes in \x03"
                              "14\x06 days..."),
            std::string::npos);
}

TEST_F(BankOnDemoBbs, ARelativeBbsFolderStillShowsTheHelpScreen) {
  // tvxhost run --dir with a folder relative to the working directory (the BBS folder's
  // parent): the screen files are found through the drive mapping all the same.
  std::vector<std::string> words =
      bbs_.runWords("Anna Koivu", "\\r?\\r\\rQ", bbs_.folder() + "/../capture");
  ASSERT_EQ(words[1], "--dir");
  words[2] = "../bbs";
  ASSERT_EQ(DemoBbs::wait(bbs_.start(words, "/dev/null")), 0);
  std::vector<std::uint8_t> bytes = DemoBbs::readFile(bbs_.folder() + "/../capture");
  std::string capture(bytes.begin(), bytes.end());
  EXPECT_NE(capture.find("Horavex Time Bank - Help"), std::string::npos) << capture;
}

TEST_F(BankOnDemoBbs, AccountListAndBankbookViewer) {
  // L with an empty search text and its pause, K with 1 day and its pause, quit.
  ASSERT_EQ(bbs_.runBank("Mikko Laine", "\\rL\\r\\rK1\\r\\rQ"), 0);
  ScreenGrid list = bbs_.screenUpTo("List Accounts");
  // The accounts with a balance (Liisa's was emptied), Mikko's own line marked; Mikko reads
  // dates day first.
  EXPECT_EQ(list.row(3).substr(0, 75),
            "User name                              Time  Kbyte   Time  Kbyte  DD/MM/YY ");
  EXPECT_EQ(list.row(5), "Anna Koivu                               50      0      0      0  "
                         "20/12/26      ");
  EXPECT_EQ(list.row(6), "Mikko Laine                              40      0      0      0  "
                         "20/12/26<*>   ");
  EXPECT_EQ(list.row(7).substr(0, 10), "Juha Niemi");
  EXPECT_EQ(list.row(8), std::string(80, ' '));
  std::string viewer = bbs_.capture.substr(bbs_.capture.find("List Bankbook"));
  EXPECT_NE(viewer.find("maximum = 1)?: "), std::string::npos);
  EXPECT_NE(viewer.find("\x06Mikko Laine started the timebank."), std::string::npos);
}

} // namespace
