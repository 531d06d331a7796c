/*
 * Calls the area and messages sub-commands as functions, captures what they print, and compares
 * exit codes and text. Where a command changes or fills a message base, the test opens that base
 * itself, so it does not rely on the command's own listing. DemoAreas supplies ready-made areas
 * for the tests that need messages. Each test works in its own temporary folder, so no order
 * between them is needed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/commands/MessageCommands.h"
#include "host/demo/DemoAreas.h"
#include "host/storage/messages/MessageBaseFolder.h"
#include "testkit/TempFolder.h"

namespace {

// What one call left behind: its exit code and the text of both output streams, kept apart so that
// a test can tell an error message from a listing.
struct CommandRun {
  int code;
  std::string out;
  std::string err;
};

// The words are copied because an initializer_list holds constant strings, while argv needs
// pointers to writable characters. The copy is complete before the pointers are taken, so growth
// of the vector cannot leave them dangling.
CommandRun run(int (*command)(int, char **), std::initializer_list<std::string> words) {
  std::vector<std::string> storage(words);
  std::vector<char *> argv;
  for (std::string &word : storage)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  // GoogleTest allows one capture per stream at a time, so both must be collected after the call,
  // whatever the exit code, or the next run() would abort.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = command(static_cast<int>(storage.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {code, out, err};
}

TEST(AreaCommand, AddsListsAndChangesAreas) {
  TempFolder folder;
  const std::string &dir = folder.path();
  EXPECT_EQ(run(areaCommand, {"area", "--dir", dir, "add", "7", "Trading Post", "--kind", "public",
                              "--write", "20/B", "--qwk", "TRADING"})
                .code,
            0);
  // A number already in use gives 1, not 2: the words are well formed, but the base refuses them.
  CommandRun duplicate = run(areaCommand, {"area", "--dir", dir, "add", "7", "Again"});
  EXPECT_EQ(duplicate.code, 1);
  EXPECT_NE(duplicate.err.find("exists already"), std::string::npos);
  // Also covers the --dir=value spelling. Only the read and sysop access are named here, so the
  // kind, write access and QWK name given to add have to survive, as the listing and the area read
  // below confirm.
  EXPECT_EQ(
      run(areaCommand, {"area", "--dir=" + dir, "set", "7", "--read", "10", "--sysop", "100"}).code,
      0);

  CommandRun list = run(areaCommand, {"area", "--dir", dir, "list"});
  EXPECT_EQ(list.code, 0);
  EXPECT_NE(list.out.find("   7  public   10        20/B      100            0  TRADING"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("Trading Post"), std::string::npos);

  std::string error;
  auto base = MessageBaseFolder::open(dir, true, error);
  ASSERT_TRUE(base) << error;
  MessageArea area;
  ASSERT_TRUE(base->readArea(7, area));
  EXPECT_EQ(area.kind, MessageArea::kindPublicOnly);
  // The text 20/B is level 20 plus a flag letter, and B is stored as bit 30.
  EXPECT_EQ(area.writeAccess, (AccessRequirement{20, 1u << 30}));
  EXPECT_EQ(area.readAccess.minimumLevel, 10);
  EXPECT_EQ(area.qwkName, "TRADING");
}

TEST(AreaCommand, RefusesBadWordsAndChangesNothing) {
  TempFolder folder;
  const std::string &dir = folder.path();
  ASSERT_EQ(run(areaCommand, {"area", "--dir", dir, "add", "1", "General"}).code, 0);
  // Exit code 2 is for words that are wrong in themselves: area 0 or 1001, a name of 31
  // characters, an unknown kind, option or action, or no action. The change to area 3 is well
  // formed but there is no such area, so it gives 1.
  struct Case {
    std::vector<std::string> words;
    int code;
  } cases[] = {
      {{"area", "--dir", dir, "add", "0", "Zero"}, 2},
      {{"area", "--dir", dir, "add", "1001", "Big"}, 2},
      {{"area", "--dir", dir, "add", "2", std::string(31, 'x')}, 2},
      {{"area", "--dir", dir, "set", "1", "--kind", "echo"}, 2},
      {{"area", "--dir", dir, "set", "1", "--read", "lots"}, 2},
      {{"area", "--dir", dir, "set", "3", "--kind", "public"}, 1},
      {{"area", "--dir", dir, "set", "1", "--colour", "red"}, 2},
      {{"area", "--dir", dir, "drop", "1"}, 2},
      {{"area", "--dir", dir}, 2},
  };
  // Builds argv itself because run() takes an initializer_list and these words are in vectors.
  // Every refusal must also print something on the error stream.
  for (const Case &c : cases) {
    std::vector<std::string> storage = c.words;
    std::vector<char *> argv;
    for (std::string &word : storage)
      argv.push_back(word.data());
    testing::internal::CaptureStderr();
    int code = areaCommand(static_cast<int>(argv.size()), argv.data());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << storage.back();
    EXPECT_FALSE(err.empty());
  }
  std::string error;
  auto base = MessageBaseFolder::open(dir, true, error);
  ASSERT_TRUE(base);
  // Still just area 1 with its default kind, so none of the refused calls added an area or applied
  // part of a change.
  ASSERT_EQ(base->areas().size(), 1u);
  EXPECT_EQ(base->areas()[0].kind, MessageArea::kindMixed);
  EXPECT_EQ(base->areas()[0].sysopAccess.minimumLevel, 255) << "private mail stays private";
  EXPECT_EQ(run(areaCommand, {"area", "--help"}).code, 0);
}

TEST(AreaCommand, ListWithoutABaseSaysSoAndCreatesNothing) {
  TempFolder folder;
  CommandRun list = run(areaCommand, {"area", "--dir", folder.path(), "list"});
  EXPECT_EQ(list.code, 1);
  EXPECT_NE(list.err.find("no message base"), std::string::npos);
  EXPECT_EQ(run(messagesCommand, {"messages", "--dir", folder.path(), "1"}).code, 1);
  // Comes after both commands, since neither listing areas nor listing messages may create the
  // base as a side effect of looking for it.
  EXPECT_FALSE(std::filesystem::exists(MessageBaseFolder::path(folder.path())));
}

// The second create() must succeed without adding anything: area 1 still has 3 messages, not 6.
TEST(DemoAreas, MakesTheAreasWithMessagesOnce) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(DemoAreas::create(folder.path(), "Sysop", {"Anna Caller", "Bert Caller"}, error))
      << error;
  ASSERT_TRUE(DemoAreas::create(folder.path(), "Sysop", {"Anna Caller", "Bert Caller"}, error));
  auto base = MessageBaseFolder::open(folder.path(), true, error);
  ASSERT_TRUE(base);
  ASSERT_EQ(base->areas().size(), 5u);
  // Five areas with 5 as the highest number means they are numbered 1 to 5 without a gap.
  EXPECT_EQ(base->highestArea(), 5);
  EXPECT_EQ(base->messageCount(1), 3);
  EXPECT_EQ(base->messageCount(3), 2);
  MessageArea mail;
  ASSERT_TRUE(base->readArea(3, mail));
  EXPECT_EQ(mail.kind, MessageArea::kindPrivateOnly);
  StoredMessage message;
  // The arguments are the area and then the message number within it. The second private mail goes
  // to the second caller in the list given to create().
  ASSERT_TRUE(base->readMessage(3, 2, message));
  EXPECT_EQ(message.to, "Bert Caller");
  EXPECT_TRUE(message.isPrivate());
  ASSERT_TRUE(base->readMessage(1, 2, message));
  EXPECT_EQ(message.replyTo, 1);

  CommandRun listing = run(messagesCommand, {"messages", "--dir", folder.path(), "1", "--text"});
  EXPECT_EQ(listing.code, 0);
  EXPECT_NE(listing.out.find("Area 1: General, 3 messages"), std::string::npos);
  EXPECT_NE(listing.out.find("Anna Caller"), std::string::npos);
  EXPECT_NE(listing.out.find("| the time bank and the QWK door"), std::string::npos);
  EXPECT_NE(listing.out.find("(reply to 1)"), std::string::npos);
  // An area that does not exist is an error, not an empty listing.
  EXPECT_EQ(run(messagesCommand, {"messages", "--dir", folder.path(), "9"}).code, 1);
}

// Posts text in CP437, the character set of DOS, and checks its form in the listing. Byte 82 is e
// acute, c3 a9 in UTF-8, and byte c4 is a horizontal line, e2 94 80 in UTF-8.
TEST(MessagesCommand, ShowsCp437AsUtf8UnlessAskedForTheBytes) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(DemoAreas::create(folder.path(), "Sysop", {"Anna Caller"}, error)) << error;
  {
    auto base = MessageBaseFolder::open(folder.path(), true, error);
    ASSERT_TRUE(base) << error;
    StoredMessage message;
    message.from = "Anna Caller";
    message.to = "Andr\x82"; // e acute
    // A hex escape takes in every hex digit that follows, so the character after \x82 must not be
    // one; here the space ends it.
    message.subject = "Caf\x82 at noon";
    message.text = "See you at the caf\x82.\n\xc4\xc4\n"; // two line characters
    ASSERT_GT(base->post(1, message), 0) << base->lastError();
  }
  // The default and --utf8 must both convert, while --cp437 passes the stored bytes through
  // unchanged, in names, subjects and text lines alike.
  struct Case {
    const char *option; // null: the default
    std::vector<std::string> expected;
  } cases[] = {
      {nullptr,
       {"Andr\xc3\xa9", "Caf\xc3\xa9 at noon", "| See you at the caf\xc3\xa9.",
        "| \xe2\x94\x80\xe2\x94\x80"}},
      {"--utf8", {"Caf\xc3\xa9 at noon", "| See you at the caf\xc3\xa9."}},
      {"--cp437", {"Andr\x82", "Caf\x82 at noon", "| See you at the caf\x82.", "| \xc4\xc4"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.option != nullptr ? c.option : "default");
    CommandRun listing =
        c.option != nullptr
            ? run(messagesCommand, {"messages", "--dir", folder.path(), "1", "--text", c.option})
            : run(messagesCommand, {"messages", "--dir", folder.path(), "1", "--text"});
    EXPECT_EQ(listing.code, 0) << listing.err;
    for (const std::string &text : c.expected)
      EXPECT_NE(listing.out.find(text), std::string::npos) << listing.out;
    // The UTF-8 forms of the two characters do not contain byte 82, so finding it would mean that
    // a character was left unconverted.
    if (c.option == nullptr || std::string(c.option) == "--utf8") {
      EXPECT_EQ(listing.out.find('\x82'), std::string::npos) << "a raw CP437 byte";
    }
  }
  // The two options contradict each other, so giving both counts as wrong words and neither wins.
  EXPECT_EQ(
      run(messagesCommand, {"messages", "--dir", folder.path(), "1", "--utf8", "--cp437"}).code, 2);
}

} // namespace
