#include "frame/screen/MessageWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FakeMessageBase.h"
#include "frame/screen/LibraryError.h"
#include "frame/testing/TestHost.h"
#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

namespace {

// Each test runs in a folder of its own: MsgInf and MsgTmp live in the current directory.
class MessageWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    messages_.addArea(1, "General", 41);
    messages_.addArea(4, "Time Bank", 0);
  }
  static std::string readFile(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const char *name) const { return std::filesystem::exists(folder_ + "/" + name); }

  TestHost host_;
  FakeMessageBase messages_;
  TempFolder scratch_{"msgwriter"};
  std::string folder_ = scratch_.path();
  WorkingFolder working_{folder_};
};

TEST_F(MessageWriterTest, AreaExistsNeedsTheSameNumberAndAName) {
  messages_.addArea(7, "");
  messages_.addArea(9, "Odd");
  messages_.areas[9].recordNumber = 8;
  EXPECT_TRUE(areaExists(1));
  EXPECT_FALSE(areaExists(2)); // unknown to the host
  EXPECT_FALSE(areaExists(7)); // no name
  EXPECT_FALSE(areaExists(9)); // the record carries another number
  EXPECT_EQ(messageAreaName(4), "Time Bank");
}

TEST_F(MessageWriterTest, MessageInfoOfAPrivateMessage) {
  writeMessageInfo("Anna Koivu", "Mikko Laine", "Minutes for you", 1, messagePrivate);
  EXPECT_EQ(readFile("MsgInf"),
            "Anna Koivu\r\nMikko Laine\r\nMinutes for you\r\n41\r\nGeneral\r\nYES\r\n");
  writeMessageInfo("Anna Koivu", "All", "Hello", 4, messagePublic);
  EXPECT_EQ(readFile("MsgInf"), "Anna Koivu\r\nAll\r\nHello\r\n0\r\nTime Bank\r\nNO\r\n");
}

TEST_F(MessageWriterTest, NoMessageInfoForAnUnreadableArea) {
  writeMessageInfo("Anna Koivu", "All", "Hello", 3, messagePublic);
  EXPECT_FALSE(exists("MsgInf"));
}

TEST_F(MessageWriterTest, SuppliedRecipientAndSubjectAreShownAndOnlyThePrivateQuestionAsked) {
  host_.setKeys("Y\r");
  EXPECT_TRUE(writeMessage("Anna Koivu", "Mikko Laine", messageAskPrivate, "Time for you", 1));
  EXPECT_EQ(host_.output(), "\x0c\x07Write a message \x06[General]\n\x07" +
                                std::string(15, '\xc4') +
                                "\n\n\x06Write to : \x03Mikko Laine"
                                "\n\n\x06Subject  : \x03Time for you"
                                "\n\n\x06private message? "
                                "\n\n\n\x07Saving message\x03 42\x07... \x06Ok!\n"
                                "\n\n\n\x07Press \x04[ENTER]\x07 to continue.");
  EXPECT_EQ(host_.keysLeft(), 0u);
  EXPECT_EQ(messages_.infoAtEditor,
            "Anna Koivu\r\nMikko Laine\r\nTime for you\r\n41\r\nGeneral\r\nYES\r\n");
  ASSERT_EQ(messages_.posts.size(), 1u);
  const FakeMessageBase::Post &post = messages_.posts[0];
  EXPECT_EQ(post.from, "Anna Koivu");
  EXPECT_EQ(post.to, "Mikko Laine");
  EXPECT_EQ(post.subject, "Time for you");
  EXPECT_EQ(post.area, 1);
  EXPECT_EQ(post.isPrivate, 1);
  EXPECT_EQ(post.text, "Hello there.\r\n"); // the host took the editor's text
  EXPECT_FALSE(exists("MsgTmp"));
}

TEST_F(MessageWriterTest, TypedRecipientAndSubjectWithAFixedPrivateFlag) {
  host_.setKeys("Liisa Virta\rNews\r\r");
  EXPECT_TRUE(writeMessage("Sysop", nullptr, messagePublic, nullptr, 4));
  EXPECT_NE(host_.output().find("\x06private message? \x07NO"), std::string::npos);
  ASSERT_EQ(messages_.posts.size(), 1u);
  EXPECT_EQ(messages_.posts[0].to, "Liisa Virta");
  EXPECT_EQ(messages_.posts[0].subject, "News");
  EXPECT_EQ(messages_.posts[0].isPrivate, 0);
  EXPECT_EQ(host_.keysLeft(), 0u);
}

TEST_F(MessageWriterTest, SuppliedTextsAreCutAndTypedOnesLimited) {
  std::string longName(50, 'n');
  std::string longSubject(80, 's');
  host_.setKeys("\r");
  EXPECT_TRUE(writeMessage("Anna", longName.c_str(), messagePrivate, longSubject.c_str(), 1));
  ASSERT_EQ(messages_.posts.size(), 1u);
  EXPECT_EQ(messages_.posts[0].to, std::string(35, 'n'));
  EXPECT_EQ(messages_.posts[0].subject, std::string(69, 's'));

  host_.setKeys(std::string(40, 't') + "\r" + std::string(70, 'u') + "\r\r");
  host_.clearOutput();
  EXPECT_TRUE(writeMessage("Anna", nullptr, messagePublic, nullptr, 1));
  ASSERT_EQ(messages_.posts.size(), 2u);
  EXPECT_EQ(messages_.posts[1].to, std::string(36, 't'));
  EXPECT_EQ(messages_.posts[1].subject, std::string(65, 'u'));
}

TEST_F(MessageWriterTest, EmptySubjectEndsAtOnceWithoutMessageInfo) {
  host_.setKeys("Mikko Laine\r\r");
  EXPECT_FALSE(writeMessage("Anna Koivu", nullptr, messageAskPrivate, nullptr, 1));
  EXPECT_FALSE(exists("MsgInf"));
  EXPECT_EQ(messages_.editorRuns, 0);
  EXPECT_TRUE(messages_.posts.empty());
  EXPECT_EQ(host_.output().find("Press"), std::string::npos); // no pause
  EXPECT_EQ(host_.keysLeft(), 0u);
}

TEST_F(MessageWriterTest, LeavingTheEditorWithoutSavingPausesAndPostsNothing) {
  messages_.editorSaves = false;
  host_.setKeys("\r");
  EXPECT_FALSE(writeMessage("Anna Koivu", "Mikko Laine", messagePublic, "Hi", 1));
  EXPECT_EQ(messages_.editorRuns, 1);
  EXPECT_TRUE(messages_.posts.empty());
  EXPECT_EQ(host_.output().find("Saving message"), std::string::npos);
  EXPECT_NE(host_.output().find("\x07Press \x04[ENTER]\x07 to continue."), std::string::npos);
  EXPECT_EQ(host_.keysLeft(), 0u);
}

TEST_F(MessageWriterTest, RefusedPostShowsErrorAndFails) {
  messages_.refusePosts = true;
  host_.setKeys("\r");
  EXPECT_FALSE(writeMessage("Anna Koivu", "Mikko Laine", messagePublic, "Hi", 1));
  EXPECT_NE(host_.output().find("\x07Saving message...\x11 ERROR!\n"), std::string::npos);
}

TEST_F(MessageWriterTest, UndefinedAreaIsLoggedOnlyAndShowsNothing) {
  EXPECT_FALSE(writeMessage("Anna Koivu", "Mikko Laine", messagePublic, "Hi", 12));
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
    messages_.posts.clear();
    EXPECT_TRUE(postFile("ORDERS.TXT", 4, "Horavex", "Anna Koivu", "Report", 1, c.header, c.footer1,
                         c.footer2));
    ASSERT_EQ(messages_.posts.size(), 1u);
    EXPECT_EQ(messages_.posts[0].text, c.text) << c.content;
    EXPECT_EQ(messages_.posts[0].area, 4);
    EXPECT_EQ(messages_.posts[0].to, "Anna Koivu");
    EXPECT_EQ(messages_.posts[0].isPrivate, 1);
  }
}

TEST_F(MessageWriterTest, PostFileOfAMissingFileIsLogged) {
  EXPECT_FALSE(postFile("missing.txt", 1, "Anna", "All", "Hi", 0));
  EXPECT_TRUE(messages_.posts.empty());
  ASSERT_EQ(host_.logLines.size(), 1u);
  EXPECT_EQ(host_.logLines[0].second, "<PlugLibrary>: Can't open the missing.txt file!");
}

TEST_F(MessageWriterTest, PostFileSucceedsWhateverTheHostAnswers) {
  std::ofstream("note.txt") << "x\n";
  messages_.refusePosts = true;
  EXPECT_TRUE(postFile("note.txt", 1, "Anna", "All", "Hi", 0));
}

TEST_F(MessageWriterTest, LibraryErrorCutsTheMessageAt127Characters) {
  libraryError("%s", std::string(200, 'x').c_str());
  ASSERT_EQ(host_.logLines.size(), 1u);
  EXPECT_EQ(host_.logLines[0].second, "<PlugLibrary>: " + std::string(127, 'x'));
}

} // namespace
