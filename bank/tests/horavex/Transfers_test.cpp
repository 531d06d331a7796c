// Transfers between callers, run in process: the receiver's record through the host, the
// bankbook, and the message to the receiver.
#include <gtest/gtest.h>

#include <filesystem>

#include "BankFixture.h"
#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

namespace {

class Transfers : public BankFixture {
protected:
  void SetUp() override {
    BankFixture::SetUp();
    addUser("Anna Berg", callerLevel, [](AccountFields &a) { a.setTimeBalance(50); });
    addUser("Carl Dahl", 10, [](AccountFields &a) {
      a.setTimeBalance(100);
      a.setKbyteBalance(7);
    });
    writeUserFiles();
    host_.addMessageArea(1, "General");
    host_.addMessageArea(4, "Time Bank");
  }
  // The messages of the bank's board (MessageBoard=4) as the host stored them.
  std::vector<TestHost::StoredPost> posts() { return host_.messagesIn(4); }
  void profile(const std::string &level) {
    writeProfile("[General]\nHideIntroScreen=Yes\nMessageBoard=4\n[OTHERS]\n" + level);
  }

  TempFolder folder_{"horavex-cwd"};
  WorkingFolder working_{folder_.path()}; // MsgInf and MsgTmp of the message writer
};

TEST_F(Transfers, MinutesGoToTheReceiverAboveHisMaximum) {
  profile("MaxTimeBalance=100\nWriteTransferMsg=No\n");
  // T, time, 30 minutes, every user, Carl (B), the confirmation, quit.
  runMenu("TT30\r\rB\rQ");
  EXPECT_EQ(account().timeBalance(), 20);
  EXPECT_EQ(user(1).timeBalance(), 130);
  EXPECT_EQ(user(1).kbyteBalance(), 7);
  EXPECT_EQ(account().timeDepositedToday(), 0);
  EXPECT_EQ(account().timeWithdrawnToday(), 0);
  EXPECT_EQ(host_.timeLeft(), 60); // the live time stays
  std::vector<BankbookRecord> records = bankbook();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].type(), bankbookTransferTime);
  EXPECT_EQ(records[1].amount(), 30);
  EXPECT_EQ(records[1].userName(), "Anna Berg");
  EXPECT_EQ(records[1].otherName(), "Carl Dahl");
  ScreenGrid pause = screenAtLastPause();
  std::string confirmation("30 minutes transfered to the account of Carl Dahl!");
  EXPECT_EQ(pause.row(23), std::string(15, ' ') + confirmation + std::string(15, ' '));
  EXPECT_EQ(pause.text(33, 6, 5), "   20"); // the account screen was drawn again
  EXPECT_EQ(host_.userChangedCount(), 1);
  // WriteTransferMsg no: the automatic message without a question.
  ASSERT_EQ(posts().size(), 1u);
  const TestHost::StoredPost post = posts()[0];
  EXPECT_EQ(post.from, "Horavex");
  EXPECT_EQ(post.to, "Carl Dahl");
  EXPECT_EQ(post.subject, "Time transfered with Horavex!");
  EXPECT_TRUE(post.isPrivate);
  EXPECT_EQ(post.text,
            "Anna Berg has transfered 30 minutes of his timebank account to your account.\n\n");
}

TEST_F(Transfers, KbytesWithTheirOwnTexts) {
  account().setKbyteBalance(40);
  profile("WriteTransferMsg=Yes\n");
  runMenu("TK25\r\rBN\rQ"); // N: no message of my own
  EXPECT_EQ(account().kbyteBalance(), 15);
  EXPECT_EQ(user(1).kbyteBalance(), 32);
  EXPECT_EQ(user(1).timeBalance(), 100);
  EXPECT_EQ(bankbook().back().type(), bankbookTransferKbytes);
  EXPECT_NE(output().find("\x07Would you like to write a message to \x06"
                          "Carl Dahl? "),
            std::string::npos);
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(posts()[0].subject, "Kbyte transfered with Horavex!");
  EXPECT_EQ(posts()[0].text, "Anna Berg has transfered 25 kbytes of his/her timebank "
                             "account to your account.\n\n");
  EXPECT_NE(screenAtLastPause().row(23).find("25 kbytes transfered to the account of Carl Dahl!"),
            std::string::npos);
}

TEST_F(Transfers, MessageOfTheGiverReplacesTheAutomaticOne) {
  struct Case {
    const char *keys;
    const char *from; // of the one message posted
    const char *subject;
    const char *text;
  } cases[] = {
      // Yes, subject, not private, the host's editor (a line, /S saves), the writer's pause, the
      // confirmation.
      {"TT10\r\rBYThanks\rNThanks a lot.\r/S\r\r\rQ", "Anna Berg", "Thanks", "Thanks a lot.\n"},
      // The caller leaves the editor without saving (/A): the automatic message follows.
      {"TT10\r\rBYThanks\rN/A\r\r\rQ", "Horavex", "Time transfered with Horavex!",
       "Anna Berg has transfered 10 minutes of his timebank account to your account.\n\n"},
      // An empty subject ends the writer at once.
      {"TT10\r\rBY\r\rQ", "Horavex", "Time transfered with Horavex!",
       "Anna Berg has transfered 10 minutes of his timebank account to your account.\n\n"},
  };
  profile("");
  size_t posted = 0;
  for (const Case &c : cases) {
    host_.clearOutput();
    runMenu(c.keys);
    ASSERT_EQ(posts().size(), ++posted) << c.keys;
    const TestHost::StoredPost post = posts().back();
    EXPECT_EQ(post.from, c.from) << c.keys;
    EXPECT_EQ(post.to, "Carl Dahl") << c.keys;
    EXPECT_EQ(post.subject, c.subject) << c.keys;
    EXPECT_EQ(post.text, c.text) << c.keys;
  }
  EXPECT_EQ(account().timeBalance(), 20);
  EXPECT_EQ(user(1).timeBalance(), 130);
}

TEST_F(Transfers, MessageBoardZeroSendsNoMessage) {
  writeProfile("[General]\nHideIntroScreen=Yes\nMessageBoard=0\n");
  runMenu("TT10\r\rB\rQ");
  EXPECT_TRUE(posts().empty());
  EXPECT_EQ(output().find("Would you like"), std::string::npos);
  EXPECT_EQ(user(1).timeBalance(), 110);
}

TEST_F(Transfers, ChoosingOneselfRedrawsAndRefuses) {
  profile("");
  runMenu("TT30\r\rA\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("Isn't it silly to transfer time or kbyte to your own account?"));
  EXPECT_EQ(screenAtLastPause().text(29, 20, 24), std::string(24, ' ')); // a fresh screen
  EXPECT_EQ(account().timeBalance(), 50);
  EXPECT_EQ(user(1).timeBalance(), 100);
  EXPECT_EQ(bankbook().size(), 1u);
  EXPECT_TRUE(posts().empty());
}

TEST_F(Transfers, RefusalsChangeNothing) {
  struct Case {
    const char *keys;
    const char *error; // null: none shown
  } cases[] = {
      {"TT\rQ", nullptr}, // 0 minutes
      {"TT51\r\rQ", "You've specified an illegal value!"},
      {"TT30\r\r\x1bQ", nullptr},   // the selection given up
      {"TT30\rNobody\rQ", nullptr}, // nobody found
  };
  profile("");
  for (const Case &c : cases) {
    host_.clearOutput();
    runMenu(c.keys);
    if (c.error != nullptr) {
      EXPECT_EQ(screenAtLastPause().row(23), errorLine(c.error)) << c.keys;
    }
    EXPECT_EQ(account().timeBalance(), 50) << c.keys;
    EXPECT_EQ(user(1).timeBalance(), 100) << c.keys;
  }
  EXPECT_TRUE(posts().empty());
  account().setKbyteBalance(0);
  host_.clearOutput();
  runMenu("TK\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("You can't withdraw, buy or transfer because your account is empty!"));
}

TEST_F(Transfers, MissingKbytePermissionIsReportedAfterTheChoice) {
  profile("CanTransferKbyte=No\n");
  runMenu("TK\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("You're not allowed to transfer kbytes to another user!"));
  EXPECT_EQ(output().find("Transfer Kbyte"), std::string::npos);
}

} // namespace
