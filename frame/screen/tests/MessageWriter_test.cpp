/*
 * Runs the message dialog, the MsgInf writer and the file posting against a TestHost with a real
 * message store and a scripted caller. Each test sets the caller's keys in the order the dialog
 * reads them, calls the function, then checks the screen, the stored messages, the exchange files
 * and the log. Keys left over or missing would shift later answers, so several tests also check
 * that no key remains.
 */
#include "frame/screen/MessageWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/screen/LibraryError.h"
#include "frame/testing/TestHost.h"
#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

namespace {

// Each test runs in a folder of its own: MsgInf and MsgTmp live in the current directory. The
// host's message base holds General (three messages), Time Bank (none) and Closed, where the
// caller (level 0) may not write; the host's editor takes the text typed after the questions.
class MessageWriterTest : public ::testing::Test {
protected:
  // General's three messages give the count that MsgInf shows and make the next message number 4.
  // Area 5 asks for write level 10, which makes the host refuse this caller's posts.
  void SetUp() override {
    host_.addMessageArea(1, "General");
    for (int i = 0; i < 3; ++i)
      host_.addMessage(1, "Sysop", "All", "Welcome", "Hello.\n");
    host_.addMessageArea(4, "Time Bank");
    host_.addMessageArea(5, "Closed", 10);
  }
  // The messages the writer added to an area (General's three are left out).
  std::vector<TestHost::StoredPost> posts(int area = 1) {
    std::vector<TestHost::StoredPost> all = host_.messagesIn(area);
    // The host's list is a copy, so erasing here leaves the store alone. The minimum keeps the
    // range valid should the area hold fewer than three messages.
    if (area == 1)
      all.erase(all.begin(), all.begin() + std::min<size_t>(3, all.size()));
    return all;
  }
  // The editor's screen is looked for in the terminal bytes, since the captured output holds the
  // dialog without it.
  bool editorShown() const {
    return host_.terminalOutput().find("Message editor") != std::string::npos;
  }
  // A missing file reads as an empty string, so tests that need a file to be absent ask exists()
  // instead.
  static std::string readFile(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const char *name) const { return std::filesystem::exists(folder_ + "/" + name); }

  // The order matters: folder_ takes its path from scratch_ and working_ is built from folder_.
  // Destruction runs the other way, so working_ ends before scratch_ does.
  TestHost host_;
  TempFolder scratch_{"msgwriter"};
  std::string folder_ = scratch_.path();
  WorkingFolder working_{folder_};
};

// A host whose record of area 9 carries the number 8.
HostCall::ReadAreaFunction *hostReadArea = nullptr;
// Passes the call on to the host's own service and then alters the low byte of the number at the
// start of the record. The call still reports success, so only a comparison of the numbers can
// reject area 9.
int16_t readAreaNineAsEight(int16_t area, uint8_t *record) {
  int16_t found = hostReadArea(area, record);
  if (found != 0 && area == 9)
    record[0] = 8;
  return found;
}

TEST_F(MessageWriterTest, AreaExistsNeedsTheSameNumberAndAName) {
  host_.addMessageArea(7, "");
  host_.addMessageArea(9, "Odd");
  // The host's service has to be saved before the replacement goes in; read afterwards, the entry
  // would make the replacement call itself. The TestHost destructor empties the table, so the
  // replacement does not outlast the test.
  hostReadArea = HostCall::entry<HostCall::ReadArea>(tvxHostCallTable);
  HostCall::install<HostCall::ReadArea>(tvxHostCallTable, &readAreaNineAsEight);
  EXPECT_TRUE(areaExists(1));
  EXPECT_FALSE(areaExists(2)); // unknown to the host
  EXPECT_FALSE(areaExists(7)); // no name
  EXPECT_FALSE(areaExists(9)); // the record carries another number
  EXPECT_EQ(messageAreaName(4), "Time Bank");
}

TEST_F(MessageWriterTest, MessageInfoOfAPrivateMessage) {
  writeMessageInfo("Anna Koivu", "Mikko Laine", "Minutes for you", 1, messagePrivate);
  EXPECT_EQ(readFile("MsgInf"),
            "Anna Koivu\r\nMikko Laine\r\nMinutes for you\r\n3\r\nGeneral\r\nYES\r\n");
  // The second call replaces the longer first file completely, and an area without messages gives
  // the count 0.
  writeMessageInfo("Anna Koivu", "All", "Hello", 4, messagePublic);
  EXPECT_EQ(readFile("MsgInf"), "Anna Koivu\r\nAll\r\nHello\r\n0\r\nTime Bank\r\nNO\r\n");
}

// Area 3 is not among those SetUp defines, so the host cannot read it and not even an empty file
// may appear.
TEST_F(MessageWriterTest, NoMessageInfoForAnUnreadableArea) {
  writeMessageInfo("Anna Koivu", "All", "Hello", 3, messagePublic);
  EXPECT_FALSE(exists("MsgInf"));
}

TEST_F(MessageWriterTest, SuppliedRecipientAndSubjectAreShownAndOnlyThePrivateQuestionAsked) {
  // Y: private; the text in the editor, /S saves; Enter at the pause.
  host_.setKeys("YHello there.\r/S\r\r");
  EXPECT_TRUE(writeMessage("Anna Koivu", "Mikko Laine", messageAskPrivate, "Time for you", 1));
  // The whole dialog is compared byte for byte. The rule has 15 marks, the length of "Write a
  // message" without the area name, and the 4 after "Saving message" is the number the host gave
  // the new message.
  EXPECT_EQ(host_.output(), "\x0c\x07Write a message \x06[General]\n\x07" +
                                std::string(15, '\xc4') +
                                "\n\n\x06Write to : \x03Mikko Laine"
                                "\n\n\x06Subject  : \x03Time for you"
                                "\n\n\x06private message? "
                                "\n\n\n\x07Saving message\x03 4\x07... \x06Ok!\n"
                                "\n\n\n\x07Press \x04[ENTER]\x07 to continue.");
  EXPECT_EQ(host_.keysLeft(), 0u);
  // The editor showed the header the writer left in MsgInf.
  const std::string &shown = host_.terminalOutput();
  for (const char *line : {"Anna Koivu", "Mikko Laine", "Time for you", "General (3 messages)"})
    EXPECT_NE(shown.find(line), std::string::npos) << line;
  ASSERT_EQ(posts().size(), 1u);
  const TestHost::StoredPost post = posts()[0];
  EXPECT_EQ(post.number, 4);
  EXPECT_EQ(post.from, "Anna Koivu");
  EXPECT_EQ(post.to, "Mikko Laine");
  EXPECT_EQ(post.subject, "Time for you");
  EXPECT_TRUE(post.isPrivate);
  EXPECT_EQ(post.text, "Hello there.\n"); // the host took the editor's text
  // The text file must be gone after the post, or a later dialog could take it for newly saved
  // text.
  EXPECT_FALSE(exists("MsgTmp"));
}

TEST_F(MessageWriterTest, TypedRecipientAndSubjectWithAFixedPrivateFlag) {
  // The keys are recipient, subject, one line of text, /S to save and Enter at the pause. None
  // answers the private question, because a fixed flag is shown as NO without asking.
  host_.setKeys("Liisa Virta\rNews\rIn the news.\r/S\r\r");
  EXPECT_TRUE(writeMessage("Sysop", nullptr, messagePublic, nullptr, 4));
  EXPECT_NE(host_.output().find("\x06private message? \x07NO"), std::string::npos);
  ASSERT_EQ(posts(4).size(), 1u);
  EXPECT_EQ(posts(4)[0].to, "Liisa Virta");
  EXPECT_EQ(posts(4)[0].subject, "News");
  EXPECT_FALSE(posts(4)[0].isPrivate);
  EXPECT_EQ(host_.keysLeft(), 0u);
}

TEST_F(MessageWriterTest, SuppliedTextsAreCutAndTypedOnesLimited) {
  std::string longName(50, 'n');
  std::string longSubject(80, 's');
  // With recipient, subject and flag all supplied, the first key already belongs to the editor.
  host_.setKeys("x\r/S\r\r");
  EXPECT_TRUE(writeMessage("Anna", longName.c_str(), messagePrivate, longSubject.c_str(), 1));
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(posts()[0].to, std::string(35, 'n'));
  EXPECT_EQ(posts()[0].subject, std::string(69, 's'));

  // Of 40 typed characters 36 are kept, and of 70 only 65. The surplus keys are swallowed by their
  // own field, so each Enter still ends it and the editor gets its x.
  host_.setKeys(std::string(40, 't') + "\r" + std::string(70, 'u') + "\rx\r/S\r\r");
  host_.clearOutput();
  EXPECT_TRUE(writeMessage("Anna", nullptr, messagePublic, nullptr, 1));
  ASSERT_EQ(posts().size(), 2u);
  EXPECT_EQ(posts()[1].to, std::string(36, 't'));
  EXPECT_EQ(posts()[1].subject, std::string(65, 'u'));
}

TEST_F(MessageWriterTest, EmptySubjectEndsAtOnceWithoutMessageInfo) {
  // The first Enter ends the recipient and the second gives an empty subject. The private question
  // would come next, but there is no key for it and the dialog has to stop before asking.
  host_.setKeys("Mikko Laine\r\r");
  EXPECT_FALSE(writeMessage("Anna Koivu", nullptr, messageAskPrivate, nullptr, 1));
  EXPECT_FALSE(exists("MsgInf"));
  EXPECT_FALSE(editorShown());
  EXPECT_TRUE(posts().empty());
  EXPECT_EQ(host_.output().find("Press"), std::string::npos); // no pause
  EXPECT_EQ(host_.keysLeft(), 0u);
}

TEST_F(MessageWriterTest, LeavingTheEditorWithoutSavingPausesAndPostsNothing) {
  host_.setKeys("/A\r\r"); // the editor left with /A, then Enter at the pause
  EXPECT_FALSE(writeMessage("Anna Koivu", "Mikko Laine", messagePublic, "Hi", 1));
  EXPECT_TRUE(editorShown());
  EXPECT_TRUE(posts().empty());
  // Without a saved text the host is not asked to post, so the saving line must not show, yet the
  // pause still does.
  EXPECT_EQ(host_.output().find("Saving message"), std::string::npos);
  EXPECT_NE(host_.output().find("\x07Press \x04[ENTER]\x07 to continue."), std::string::npos);
  EXPECT_EQ(host_.keysLeft(), 0u);
}

TEST_F(MessageWriterTest, RefusedPostShowsErrorAndFails) {
  // The keys are those of a successful dialog: the refusal comes only after the text was saved,
  // and the last Enter is again for the pause.
  host_.setKeys("x\r/S\r\r");
  EXPECT_FALSE(writeMessage("Anna Koivu", "Mikko Laine", messagePublic, "Hi", 5));
  EXPECT_TRUE(posts(5).empty());
  EXPECT_NE(host_.output().find("\x07Saving message...\x11 ERROR!\n"), std::string::npos);
}

TEST_F(MessageWriterTest, UndefinedAreaIsLoggedOnlyAndShowsNothing) {
  EXPECT_FALSE(writeMessage("Anna Koivu", "Mikko Laine", messagePublic, "Hi", 12));
  // No file of this name exists either, yet the log names the area, so the area is checked before
  // the file is opened.
  EXPECT_FALSE(postFile("anything.txt", 12, "Anna", "All", "Hi", 0));
  EXPECT_TRUE(host_.output().empty());
  ASSERT_EQ(host_.logLines.size(), 2u);
  EXPECT_EQ(host_.logLines[0].first, 0);
  EXPECT_EQ(host_.logLines[0].second, "<PlugLibrary>: Area 12 seems to be undefined!");
  EXPECT_EQ(host_.logLines[1].second, "<PlugLibrary>: Area 12 seems to be undefined!");
}

TEST_F(MessageWriterTest, PostFileBuildsTheTextFromHeaderLinesAndFooters) {
  struct Case {
    const char *content;
    const char *header;
    const char *footer1;
    const char *footer2;
    const char *text;
  } cases[] = {
      {"", nullptr, nullptr, nullptr, "\n\n"},
      {"", "Head", "Foot 1", "Foot 2", "\nHead\n\n\nFoot 1\nFoot 2\n"},
      {"one\r\ntwo\r\n", nullptr, nullptr, nullptr, "\none\ntwo\n\n"},
      {"one\r\nlast", "Head", nullptr, "Foot 2", "\nHead\n\none\nlast\nFoot 2\n"},
  };
  for (const Case &c : cases) {
    std::ofstream("orders.txt", std::ios::binary | std::ios::trunc) << c.content;
    // The file is written in lower case and asked for in upper case, so the name must be found
    // whatever its case.
    EXPECT_TRUE(postFile("ORDERS.TXT", 4, "Horavex", "Anna Koivu", "Report", 1, c.header, c.footer1,
                         c.footer2));
    ASSERT_FALSE(posts(4).empty());
    // Posts pile up in area 4 from case to case, so the newest is the one to compare.
    const TestHost::StoredPost post = posts(4).back();
    EXPECT_EQ(post.text, c.text) << c.content;
    EXPECT_EQ(post.to, "Anna Koivu");
    EXPECT_TRUE(post.isPrivate);
  }
}

TEST_F(MessageWriterTest, PostFileOfAMissingFileIsLogged) {
  EXPECT_FALSE(postFile("missing.txt", 1, "Anna", "All", "Hi", 0));
  EXPECT_TRUE(posts().empty());
  ASSERT_EQ(host_.logLines.size(), 1u);
  EXPECT_EQ(host_.logLines[0].second, "<PlugLibrary>: Can't open the missing.txt file!");
}

TEST_F(MessageWriterTest, PostFileSucceedsWhateverTheHostAnswers) {
  std::ofstream("note.txt") << "x\n";
  EXPECT_TRUE(postFile("note.txt", 5, "Anna", "All", "Hi", 0));
  EXPECT_TRUE(posts(5).empty()); // the host refused it: the caller may not write in Closed
}

TEST_F(MessageWriterTest, LibraryErrorCutsTheMessageAt127Characters) {
  // The limit covers the message alone: the prefix is added on top of the 127 characters.
  libraryError("%s", std::string(200, 'x').c_str());
  ASSERT_EQ(host_.logLines.size(), 1u);
  EXPECT_EQ(host_.logLines[0].second, "<PlugLibrary>: " + std::string(127, 'x'));
}

} // namespace
