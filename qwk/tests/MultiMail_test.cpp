// The door against a real offline reader: a packet built by the door (with the real zip as its
// archiver) opens in MultiMail, which shows the areas and letters; a reply written in MultiMail
// is unpacked (real unzip) and posted by the door in the right area with the right text.
// MultiMail is a curses program: it runs in a detached tmux session of its own, driven by keys,
// its screen read back with capture-pane. Skipped when mm, tmux, zip or unzip is missing.
#include "qwk/Door.h"

#include "qwk/tests/FakeMessageBase.h"
#include "qwk/tests/ReaderSession.h"
#include "qwk/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Runs the door in this process on a fake message base, while onFunction plays the programs the
// door starts through the host: the archiver, the download and the upload. Files pass between door
// and reader through the folders reader/packets and reader/replies.
class MultiMailTest : public ::testing::Test {
protected:
  TestFolder folder;
  TestHost host;
  // Must stay declared after host, because its constructor puts its services over those the host
  // has already set.
  FakeMessageBase base{host};

  void SetUp() override {
    for (const char *program : {"mm", "tmux", "zip", "unzip"})
      if (!haveProgram(program))
        GTEST_SKIP() << program << " is not installed";
    host.baseDirectory = "C:\\BBS\\";
    host.systemDirectory = "C:\\TX\\";
    host.userNumber = 3;
    std::strcpy(reinterpret_cast<char *>(host.userRecord.data() + 4), "John Doe");
    std::strcpy(reinterpret_cast<char *>(host.configRecord.data() + 0x54A), "Talvenix Demo");
    std::strcpy(reinterpret_cast<char *>(host.configRecord.data() + 0x51), "Sysop");
    // The board id names the packet files, so it must agree with the TALVDEMO names in onFunction
    // and in the test.
    std::strcpy(reinterpret_cast<char *>(host.configRecord.data() + 0x64C), "TALVDEMO");
    host.publish();
    std::filesystem::create_directories(folder.path("reader/home"));
    std::filesystem::create_directories(folder.path("reader/packets"));
    std::filesystem::create_directories(folder.path("reader/replies"));

    FakeArea &general = base.addArea(1, "General Chat");
    FakeMessage welcome = FakeMessageBase::message(1);
    welcome.from = "Anna Koivu";
    welcome.subject = "Welcome aboard";
    welcome.text = "Hello John,\r\nwelcome to the board.\r\n";
    FakeMessage other = FakeMessageBase::message(2);
    other.from = "Mikko Laine";
    other.subject = "Meeting on Friday";
    other.text = "We meet at six.\r\n";
    general.messages = {welcome, other};
    FakeArea &sysop = base.addArea(2, "Sysop Corner");
    FakeMessage note = FakeMessageBase::message(1);
    note.from = "Sysop";
    note.to = "John Doe";
    note.subject = "Your account";
    note.text = "Your account is ready.\r\n";
    sysop.messages = {note};
    // Lowers the default of 1000 to the two areas that exist here.
    base.areaCount = 2;
    base.select(1);
    base.select(2);

    std::string work = folder.path("BBS/QWK_WORK").string();
    // The lambda is called long after SetUp has returned, so it holds its own copy of work; this
    // stays valid as long as the fixture.
    base.onFunction = [this, work](int16_t number, const std::string &option) -> int16_t {
      if (number == 7) {
        // The option ends in the batch file's DOS path. What follows the last backslash is its
        // name, which is then read from the test's BBS folder.
        std::string batch = folder.read("BBS/" + option.substr(option.rfind('\\') + 1));
        // The batch is not run: its DOS archiver command is recognised by its text and the native
        // program does the same work. With -m, zip also removes the files it has packed, as the
        // door's own command asks.
        if (batch.find("pkzip -m TALVDEMO.QWK *.*") != std::string::npos)
          std::system(("cd " + quoted(work) + " && zip -q -m TALVDEMO.QWK *").c_str());
        else if (batch.find("pkunzip -o ") != std::string::npos)
          std::system(("cd " + quoted(work) + " && unzip -o -q TALVDEMO.REP").c_str());
      } else if (number == 32) {
        // copy_file throws when the target exists, so a test can download only once into this
        // folder.
        std::filesystem::copy_file(work + "/TALVDEMO.QWK",
                                   folder.path("reader/packets/TALVDEMO.QWK"));
        // Leaves a log of the transfer beside the packet; after this download the test expects the
        // last-read pointers to have moved.
        folder.write("BBS/QWK_WORK/_QWK.LOG", "D");
      } else if (number == 33) {
        // Whatever name the reader gave its reply file, the door gets it in capitals. A second
        // file in the folder would make copy_file throw, as both go to the same target.
        for (auto &entry : std::filesystem::directory_iterator(folder.path("reader/replies")))
          std::filesystem::copy_file(entry.path(), work + "/TALVDEMO.REP");
      }
      return 0;
    };
  }

  // Each call uses a new Door, so the upload depends on nothing the download left in memory. The
  // single key must be enough to end the mode without a hang-up.
  void runDoor(const char *mode) {
    // The door takes its arguments as writable char pointers, so the literal is copied first.
    std::string word = mode;
    char path[] = "MAILPACK";
    char *words[] = {path, word.data()};
    Door door;
    host.setKeys("\r"); // Enter at the pause that ends the mode
    door.run(2, words);
    EXPECT_FALSE(host.hungUp());
  }

  // Replaces the reader's editor with a script that writes a fixed reply, so no one has to type.
  // The script dates the file five seconds ahead, so that its time differs from that of the file
  // it was given even within the same second.
  void writeReaderSettings() {
    std::string reader = folder.path("reader").string();
    folder.write("reader/home/.mmailrc",
                 "Version: 0.52\nUserName: John Doe\nmmHomeDir: " + reader + "/home/mmail\n" +
                     "PacketDir: " + reader + "/packets\nReplyDir: " + reader + "/replies\n" +
                     "editor: " + reader + "/edit.sh\nAutoSaveReplies: Yes\nUseTaglines: No\n" +
                     "UseColors: No\nMouse: No\nClockMode: Off\n" +
                     "zipUncompressCommand: unzip -joLq\nzipCompressCommand: zip -jkq\n");
    folder.write("reader/edit.sh", "#!/bin/sh\nprintf 'Thanks for the welcome.\\nSee you "
                                   "soon.\\n' > \"$1\"\ntouch -d '+5 seconds' \"$1\"\n");
    // The script is written as an ordinary file and needs the execute right before the reader can
    // start it.
    std::filesystem::permissions(folder.path("reader/edit.sh"), std::filesystem::perms::owner_all);
  }
};

TEST_F(MultiMailTest, AReaderOpensThePacketAndItsReplyIsPosted) {
  runDoor("D");
  ASSERT_TRUE(folder.exists("reader/packets/TALVDEMO.QWK")) << host.output();
  // The pointers hold message ids, not numbers: message 2 of area 1 has id 1000 + 2, message 1 of
  // area 2 has 1000 + 1.
  EXPECT_EQ(base.setLastRead, (std::vector<std::pair<int, int32_t>>{{1, 1002}, {2, 1001}}));

  writeReaderSettings();
  std::string reader = folder.path("reader").string();
  // The process id keeps test runs at the same time out of each other's session.
  Tmux tmux("qwk_mm_" + std::to_string(getpid()));
  // env -i drops the developer's own environment, and HOME leads the reader to the settings
  // written above.
  ASSERT_TRUE(tmux.start("env -i HOME=" + reader + "/home TERM=screen TZ=UTC PATH=/usr/bin:/bin " +
                         "mm " + reader + "/packets/TALVDEMO.QWK"));
  bool areaList = false;
  // The reader may ask about bulletins before it shows the areas. Each failed wait answers that
  // question if it is on the screen, then waits again.
  for (int i = 0; i < 3 && !areaList; ++i) {
    areaList = tmux.waitFor("Area#");
    if (!areaList && tmux.screen().find("View bulletins") != std::string::npos)
      tmux.keys("n");
  }
  std::string areas = tmux.screen();
  EXPECT_NE(areas.find("General Chat"), std::string::npos) << areas;
  EXPECT_NE(areas.find("Sysop Corner"), std::string::npos) << areas;
  // PERSONAL.NDX makes the reader's personal area: the sysop's note to the caller.
  EXPECT_NE(areas.find("Letters addressed to you                                      "
                       "                                1       1"),
            std::string::npos)
      << areas;

  tmux.keys("Down Enter");
  ASSERT_TRUE(tmux.waitFor("Unread in General Chat")) << tmux.screen();
  std::string letters = tmux.screen();
  // Names travel in capitals in the packet; the upload below must give Anna Koivu back in mixed
  // case.
  EXPECT_NE(letters.find("ANNA KOIVU                 ALL                       Welcome aboard"),
            std::string::npos)
      << letters;
  EXPECT_NE(letters.find("MIKKO LAINE"), std::string::npos) << letters;

  // Meeting on Friday sorts before Welcome aboard, so one Down reaches the letter to answer.
  tmux.keys("Down Enter"); // the letters are listed by subject
  ASSERT_TRUE(tmux.waitFor("Subj: Welcome aboard")) << tmux.screen();
  std::string letter = tmux.screen();
  EXPECT_NE(letter.find("Hello John,\nwelcome to the board."), std::string::npos) << letter;
  EXPECT_NE(letter.find("From: ANNA KOIVU"), std::string::npos) << letter;

  tmux.keys("R");
  ASSERT_TRUE(tmux.waitFor("Reply goes to area:")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor("Subj: Re: Welcome aboard")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor("Make letter private?")) << tmux.screen();
  tmux.keys("n");
  bool replyWritten = false;
  // Waits up to 15 seconds, 150 times 100 ms, for the reader to save the reply by itself.
  for (int i = 0; i < 150 && !replyWritten; ++i) {
    replyWritten = folder.exists("reader/replies/talvdemo.rep");
    if (!replyWritten)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(replyWritten) << tmux.screen();
  // The file can exist before it is complete, so the reader gets half a second more before it is
  // told to quit.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // One q may close only the current view, so it is repeated until the session ends, five times at
  // most.
  for (int i = 0; i < 5 && tmux.running(); ++i) {
    tmux.keys("q");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // Drops the download's output, so that the checks below see only what the upload printed.
  host.clearOutput();
  runDoor("U");
  ASSERT_EQ(base.posts.size(), 1u) << host.output();
  const FakePost &post = base.posts[0];
  EXPECT_EQ(post.area, 1);
  EXPECT_EQ(post.from, "John Doe");
  EXPECT_EQ(post.to, "Anna Koivu");
  EXPECT_EQ(post.subject, "Re: Welcome aboard");
  EXPECT_EQ(post.isPrivate, 0);
  // rfind from position 0 tests for a beginning: the reader adds its own line after the text,
  // which is checked next.
  EXPECT_EQ(post.text.rfind("Thanks for the welcome.\nSee you soon.\n", 0), 0u) << post.text;
  EXPECT_NE(post.text.find("--- MultiMail/Linux"), std::string::npos) << post.text;
  // The literal is split after \x03 because the A of Anna is a hex digit and would be read as part
  // of the escape.
  EXPECT_NE(host.output().find("\x07To '\x03"
                               "Anna Koivu\x07' (Area \x03General Chat\x07)\n"),
            std::string::npos)
      << host.output();
}

} // namespace
