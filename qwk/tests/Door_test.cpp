/*
 * Runs the whole door in process, from its command words and the caller's keys to its output, its
 * host calls and the user record. The fixture's callback stands in for the archivers and file
 * transfers by leaving the files these would leave, and the door judges success by those files.
 * Each test sets the callback's switches, passes words and keys to run, and then compares the
 * recorded calls, the pointers and the text shown. The records, the output and the recorded calls
 * outlive a run, so a test that runs the door several times clears what it wants to check afresh.
 */
#include "qwk/Door.h"

#include "common/LittleEndian.h"
#include "qwk/tests/FakeMessageBase.h"
#include "qwk/tests/ReplyPacket.h"
#include "qwk/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The literal is split before "Enter" because a hex escape takes in every hex digit that follows,
// and E is one; the strings below are split for the same reason.
const std::string noPacket = "\n\n\x01No mail packet has been created yet!\x07\n\nPress [\x03"
                             "Enter\x07] to continue.\t";

// The door with a message base and a host whose functions 7, 32 and 33 act like archivers and
// transfers: packing makes the archive, unpacking leaves the reply file, the download writes
// the transfer log and the upload leaves the reply packet.
class DoorTest : public ::testing::Test {
protected:
  TestFolder folder;
  TestHost host;
  FakeMessageBase base{host};
  bool packWorks = true;
  // First byte of the transfer log, which tells the door how the download ended; 0 writes no log
  // at all.
  char logByte = 'D';
  // Empty means that the caller sends nothing, so function 33 leaves no file.
  std::string uploadBytes;
  // While this is empty, unpacking leaves no message file behind.
  std::string unpackedReply;
  std::vector<std::string> batchTexts;

  // The caller's upload is a zip archive that unpacks to a reply packet of one reply in area 1.
  void uploadsReply(const char *to, const char *subject, const char *body) {
    // The first four bytes are the zip signature, by which the door picks the unpacker; the rest
    // is filler, as nothing really unpacks it.
    uploadBytes = "PK\x03\x04zip";
    Reply reply;
    reply.to = to;
    reply.subject = subject;
    reply.body = body;
    unpackedReply = replyFile("TALVDEMO", {reply});
  }

  void SetUp() override {
    host.baseDirectory = "C:\\BBS\\";
    host.systemDirectory = "C:\\TX\\";
    host.userNumber = 4;
    std::strcpy(reinterpret_cast<char *>(host.userRecord.data() + 4), "John Doe");
    // The packet id from the configuration record names the packet files, hence TALVDEMO.QWK, .MSG
    // and .REP in the callback below.
    std::strcpy(reinterpret_cast<char *>(host.configRecord.data() + 0x64C), "TALVDEMO");
    host.publish();
    FakeArea &area = base.addArea(1, "General");
    area.messages = {FakeMessageBase::message(1), FakeMessageBase::message(2)};
    base.select(1);
    base.onFunction = [this](int16_t number, const std::string &option) -> int16_t {
      if (number == 7) {
        // Cutting the switches and the drive from "*W*Q*N*ZC:\BBS\_PACKUP.BAT" leaves
        // BBS\_PACKUP.BAT, which with its slashes turned is a path within the test folder. The
        // batch must be read now, because it is deleted when the call returns.
        std::string batch = option.substr(std::strlen("*W*Q*N*ZC:\\"));
        std::replace(batch.begin(), batch.end(), '\\', '/');
        std::string text = folder.read(batch);
        batchTexts.push_back(text);
        if (text.find("pkzip -m ") != std::string::npos && packWorks)
          folder.write("BBS/QWK_WORK/TALVDEMO.QWK", "PK\x03\x04");
        // Also matches "pkunzip -o ", the command the door issues for a zip upload.
        if (text.find("unzip -o ") != std::string::npos && !unpackedReply.empty())
          folder.write("BBS/QWK_WORK/TALVDEMO.MSG", unpackedReply);
      } else if (number == 32 && logByte != 0) {
        folder.write("BBS/QWK_WORK/_QWK.LOG", std::string(1, logByte) + " TALVDEMO.QWK\r\n");
      } else if (number == 33 && !uploadBytes.empty()) {
        folder.write("BBS/QWK_WORK/TALVDEMO.REP", uploadBytes);
      }
      // The result is 0 even when no archive, log or upload was left, so a failure shows through
      // the missing file alone.
      return 0;
    };
  }

  // Makes one complete call of the door, with a new Door object each time; settings carry over
  // between calls through the host's user record. The keys must cover every menu, question and
  // pause up to the exit, or the checks at the end fail.
  void run(const std::vector<std::string> &words, const std::string &keys) {
    host.setKeys(keys);
    std::vector<std::string> storage = {"C:\\BBS\\MAILPACK.SO"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char *> pointers;
    // The pointers are taken after the last word is stored, since a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (auto &word : storage)
      pointers.push_back(word.data());
    Door door;
    door.run(static_cast<int>(pointers.size()), pointers.data());
    EXPECT_EQ(base.waitKeyRefusals, 0) << "the keys ran out";
    EXPECT_FALSE(host.hungUp()) << "the keys ran out at a pause";
  }
  // The numbers of the host functions in the order the door called them: 7 runs a batch file, 32
  // sends a file and 33 receives one.
  std::vector<int16_t> functions() const {
    std::vector<int16_t> numbers;
    for (auto &call : base.functionCalls)
      numbers.push_back(call.first);
    return numbers;
  }
  uint16_t maximum() const { return LittleEndian::loadUInt16(host.userRecord.data() + 0x39D); }
  // Searches everything shown since the last clearOutput, including the text of earlier runs.
  bool shown(const std::string &text) const {
    return host.output().find(text) != std::string::npos;
  }
};

TEST_F(DoorTest, WritesTheDefaultsOfEmptySettingsAndShowsTheMenu) {
  run({}, "X");
  EXPECT_EQ(host.userRecord[0x3A1], 1);
  EXPECT_EQ(host.userRecord[0x226], 'Z');
  EXPECT_EQ(maximum(), 100);
  EXPECT_EQ(LittleEndian::loadUInt16(host.userRecord.data() + 0x39F), 500);
  std::string rule(76, '\xC4');
  std::string bar(16, '\xB0');
  std::string menu = std::string("\n\x0c\n\x07") + "\xDA" + rule + "\xBF\n" + "\xB3\x07 " + bar +
                     "  \x05Talvenix QWK Offline Mail Packer v2.00\x07  " + bar + " \x07\xB3\n" +
                     "\xC0" + rule + "\xD9\n" + "\n";
  std::string in(25, ' ');
  menu += in + "\x07[\x03P\x07] \x06" + "Create Mail Packet\n" + in +
          "\x07[\x03K\x07] \x06Kill Mail Packet\n\n" + in + "\x07[\x03" + "D\x07] \x06" +
          "Download Mail Packet\n" + in + "\x07[\x03U\x07] \x06Upload Reply Packet\n\n" + in +
          "\x07[\x03" + "C\x07] \x06" + "Configuration / Select Areas\n\n" + in +
          "\x07[\x03X\x07] \x01" + "EXIT\n" + "\n\n\x07Make Your Choice: ";
  // Compares the entire output: after the echoed X nothing follows, so a run without a download
  // prints no line about pointers.
  EXPECT_EQ(host.output(), menu + "X");
  EXPECT_FALSE(folder.exists("BBS/QWK_WORK"));
}

TEST_F(DoorTest, KeptSettingsStay) {
  host.userRecord[0x3A1] = 2;
  host.userRecord[0x226] = 'X';
  LittleEndian::storeUInt16(host.userRecord.data() + 0x39D, 30);
  run({}, "X");
  EXPECT_EQ(host.userRecord[0x3A1], 2);
  EXPECT_EQ(host.userRecord[0x226], 'X');
  EXPECT_EQ(maximum(), 30);
}

// Case and the rest of the word do not matter. The recordings are cleared for each word, so that
// one pass cannot satisfy the checks of the next.
TEST_F(DoorTest, TheFirstLetterOfTheFirstWordSelectsTheMode) {
  for (const char *word : {"d", "Download", "D"}) {
    base.functionCalls.clear();
    base.setLastRead.clear();
    host.clearOutput();
    run({word}, "\r"); // Enter at the pause after the download
    EXPECT_EQ(functions(), (std::vector<int16_t>{7, 32})) << word;
    EXPECT_FALSE(shown("Make Your Choice")) << word;
    // 1002 belongs to message 2, the last one of area 1 that went into the packet.
    EXPECT_EQ(base.setLastRead, (std::vector<std::pair<int, int32_t>>{{1, 1002}})) << word;
    EXPECT_TRUE(shown("\n\n\x06"
                      "Download successful!"));
  }
  ASSERT_EQ(base.functionCalls.size(), 2u);
  EXPECT_EQ(base.functionCalls[1].second, "/F=C:\\BBS\\QWK_WORK\\TALVDEMO.QWK /N /I /T /D /K=Z /Q "
                                          "/L=C:\\BBS\\QWK_WORK\\_QWK.LOG");
  EXPECT_EQ(host.logLines.back().second, "QWK: Packet downloaded (2 msgs)");

  // A first letter that names no mode leads to the menu, as if no word had been given.
  base.functionCalls.clear();
  run({"xyz"}, "X");
  EXPECT_TRUE(functions().empty());
  EXPECT_TRUE(shown("Make Your Choice"));
}

TEST_F(DoorTest, DownloadModeWithoutAnArchiveEndsWithoutDownload) {
  // The batch still runs and returns 0, but no archive appears. The door must then skip function
  // 32 and leave the pointers alone, or the caller would lose messages he never received.
  packWorks = false;
  run({"D"}, "\r"); // Enter at the pause after the error
  EXPECT_EQ(functions(), (std::vector<int16_t>{7}));
  EXPECT_TRUE(base.setLastRead.empty());
  EXPECT_TRUE(shown("\x01"
                    "Error!\n\n\x07Press [\x03"
                    "Enter\x07] to continue.\t"));
  EXPECT_EQ(host.logLines.back().second, "QWK: Error compressing mail!");
  EXPECT_FALSE(folder.exists("BBS/QWK_WORK"));
}

TEST_F(DoorTest, TheBuildPacksEveryPacketFileFromTheWorkDirectory) {
  std::vector<std::string> files;
  // Keeps the fixture's callback to pass the calls on to. The directory is listed before that,
  // because the callback adds TALVDEMO.QWK to it and the list should hold just what gets packed.
  auto simulate = base.onFunction;
  base.onFunction = [&](int16_t number, const std::string &option) -> int16_t {
    if (number == 7)
      for (auto &entry : std::filesystem::directory_iterator(folder.path("BBS/QWK_WORK")))
        files.push_back(entry.path().filename().string());
    return simulate(number, option);
  };
  run({}, "PNX");
  // A directory is iterated in no fixed order.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"001.NDX", "CONTROL.DAT", "DOOR.ID", "MESSAGES.DAT"}));
  ASSERT_EQ(batchTexts.size(), 1u);
  EXPECT_EQ(batchTexts[0],
            "@echo off\r\nC:\r\ncd \\BBS\\QWK_WORK\r\npkzip -m TALVDEMO.QWK *.*\r\n");
  EXPECT_TRUE(shown("\x03"
                    "Done.\n\n\x07"
                    "Download now? \x06[Y/n] \x03No"));
  EXPECT_TRUE(shown("(\x02Mail Packet Created\x07)\n\n"));
  EXPECT_EQ(functions(), (std::vector<int16_t>{7}));
  EXPECT_TRUE(base.setLastRead.empty()); // nothing was downloaded
}

TEST_F(DoorTest, ADownloadAfterTheBuildMovesThePointersAtTheEnd) {
  // The first Enter takes the default answer, Y, to "Download now?".
  run({}, "P\r\rX"); // build, download it, Enter at the pause after the download
  EXPECT_EQ(functions(), (std::vector<int16_t>{7, 32}));
  EXPECT_EQ(base.setLastRead, (std::vector<std::pair<int, int32_t>>{{1, 1002}}));
  EXPECT_TRUE(shown("Yes\x07\n\nStarting download..."));
  std::string end = "\x07\n\nUpdating lastread pointers...\x02"
                    "Done\n\n";
  // The pointer update is the last thing shown, after the X that leaves the menu: it waits for the
  // end of the run and does not follow the download directly.
  EXPECT_EQ(host.output().substr(host.output().size() - end.size()), end);
}

TEST_F(DoorTest, TheTransferLogDecidesTheDownload) {
  struct {
    char logByte;
    bool moved;
    const char *text;
  } cases[] = {{'D', true, "Download successful!"},
               {'E', false,
                "\n\n\x06Packet not downloaded.\n\n\x07Press [\x03"
                "Enter\x07] to continue.\t"},
               {0, false, "Starting download..."}};
  for (auto &c : cases) {
    logByte = c.logByte;
    base.setLastRead.clear();
    host.clearOutput();
    // N declines the download offered after the build, so that D in the menu starts it instead.
    run({}, "PND\r X"); // Enter at the pause that follows the download (the menu ignores it)
    EXPECT_EQ(!base.setLastRead.empty(), c.moved) << int(c.logByte);
    EXPECT_TRUE(shown(c.text)) << int(c.logByte);
  }
  // The output was cleared at the start of each pass, so this looks at the last case, the one
  // without a log.
  EXPECT_FALSE(shown("Packet not downloaded.")); // no log at all: silent
}

TEST_F(DoorTest, KillThenDownloadFindsNoPacket) {
  // K removes the built packet, so D finds nothing to send and function 32 is not called.
  run({}, "PNKD\rX"); // Enter at the pause after "no packet"
  EXPECT_TRUE(shown("D" + noPacket));
  EXPECT_EQ(functions(), (std::vector<int16_t>{7}));
}

TEST_F(DoorTest, MaximumMessagesTakesOnlyPositiveNumbers) {
  struct {
    // C opens the configuration, M asks for the number and - goes back to the main menu. A 0 or an
    // empty answer keeps the 100 stored before each case.
    const char *keys;
    uint16_t maximum;
  } cases[] = {{"CM0\r-X", 100}, {"CM\r-X", 100}, {"CM9999\r-X", 9999}, {"CM250\r-X", 250}};
  for (auto &c : cases) {
    LittleEndian::storeUInt16(host.userRecord.data() + 0x39D, 100);
    run({}, c.keys);
    EXPECT_EQ(maximum(), c.maximum) << c.keys;
  }
  // This answer takes the place of typed digits, so the keys hold neither a number nor an Enter
  // for it. The negative value is refused and the 250 of the last case stays.
  base.inputAnswer = "-5";
  run({}, "CM-X");
  EXPECT_EQ(maximum(), 250);
  EXPECT_TRUE(shown("\x06M\n\n\n\x02Maximum # messages per area: "));
  EXPECT_TRUE(shown("\x07[\x03M\x07] \x06Maximum # messages per area (\x03"
                    "250\x06)\n"));
}

// E in the configuration menu switches QWKE; the other bits of its byte stay.
TEST_F(DoorTest, QwkeIsOffByDefaultAndSwitchedWithE) {
  const std::string off = std::string(23, ' ') + "\x07[\x03" + "E\x07] \x06" +
                          "QWKE long headers and threads (\x03" + "Off\x06)\n";
  const std::string on = std::string(23, ' ') + "\x07[\x03" + "E\x07] \x06" +
                         "QWKE long headers and threads (\x03" + "On\x06)\n";
  // With bit 7 set and bit 0 clear the setting must read as off, which shows that bit 0 alone
  // decides. E then gives 0x81, and a second E gives 0x80 again.
  host.userRecord[0x3A2] = 0x80;
  run({}, "C-X");
  EXPECT_TRUE(shown(off));
  EXPECT_EQ(host.userRecord[0x3A2], 0x80);
  run({}, "CE-X");
  EXPECT_TRUE(shown(std::string("\x06") + "E\n\n\x0c\n"));
  EXPECT_TRUE(shown(on));
  EXPECT_EQ(host.userRecord[0x3A2], 0x81);
  run({}, "CE-X");
  EXPECT_EQ(host.userRecord[0x3A2], 0x80);
}

// Enter and Escape leave archiver 3 in place; a listed number is stored at once, without an Enter.
TEST_F(DoorTest, ArchiverSelectionKeepsTheOldOneOnEnterAndEscape) {
  host.userRecord[0x3A1] = 3;
  run({}, "CA\r-X");
  EXPECT_EQ(host.userRecord[0x3A1], 3);
  run({}, "CA\x1b-X");
  EXPECT_EQ(host.userRecord[0x3A1], 3);
  run({}, "CA2-X");
  EXPECT_EQ(host.userRecord[0x3A1], 2);
  EXPECT_TRUE(shown("\n\x0c\n\x02"
                    "Available Archivers:\n\n    \x07[\x03"
                    "1\x07] \x06PkZip 2.04g\n    \x07[\x03"
                    "2\x07] \x06"
                    "ARJ\n    \x07[\x03"
                    "3\x07] \x06PkPak (ARC)\n\n\x07Select Archiver: \x03"
                    "2"));
  EXPECT_TRUE(shown("\x07[\x03"
                    "A\x07] \x06"
                    "Archiver (\x03"
                    "ARJ\x06)\n"));
}

// Functions 28 and 44 are called with an empty option. Afterwards the configuration menu is shown
// again, so - and X are still needed to get out.
TEST_F(DoorTest, ConfigurationMenuAsksTheHostToSelectAreas) {
  run({}, "CSG\r-X");
  ASSERT_EQ(base.functionCalls.size(), 2u);
  EXPECT_EQ(base.functionCalls[0], std::make_pair<int16_t>(28, std::string()));
  EXPECT_EQ(base.functionCalls[1], std::make_pair<int16_t>(44, std::string()));
  std::string bar(22, '\xB0');
  EXPECT_TRUE(shown("C\n\x0c\n\x07\xDA"));
  EXPECT_TRUE(
      shown("\xB3\x07 " + bar + "  \x05Talvenix QWK Configuration\x07  " + bar + " \x07\xB3\n"));
  EXPECT_TRUE(shown(std::string(23, ' ') + "\x07[\x03P\x07] \x06Protocol (\x03\x06)\n"));
  EXPECT_TRUE(shown("\n\n\x07Select: \x06S\n"));
  EXPECT_TRUE(shown("\n\n\x07Select: \x06-\n"));
}

TEST_F(DoorTest, UploadModeImportsWithoutMenu) {
  host.userRecord[0x3A1] = 2; // ARJ, yet a zip upload is unpacked as zip
  uploadsReply("SYSOP", "Thanks", "Thank you\xE3");
  run({"u"}, "\r"); // Enter at the pause that ends the import
  EXPECT_FALSE(shown("Make Your Choice"));
  // 61: the post that follows skips a reply its area already holds.
  EXPECT_EQ(functions(), (std::vector<int16_t>{33, 7, 61}));
  // The upload is given the work directory and no file name.
  EXPECT_EQ(base.functionCalls[0].second, "C:\\BBS\\QWK_WORK\\ /N /I /T /D /Q /K=Z");
  ASSERT_EQ(batchTexts.size(), 1u);
  EXPECT_EQ(batchTexts[0], "@echo off\r\nC:\r\ncd \\BBS\\QWK_WORK\r\n"
                           "pkunzip -o C:\\BBS\\QWK_WORK\\TALVDEMO.REP\r\n");
  ASSERT_EQ(base.posts.size(), 1u);
  // The name in capitals is posted in mixed case, and the packet's line end \xE3 becomes a line
  // feed.
  EXPECT_EQ(base.posts[0].to, "Sysop");
  EXPECT_EQ(base.posts[0].text, "Thank you\n");
  EXPECT_TRUE(shown("\n\x03"
                    "Begin Upload Now...\n\x06"
                    "Decompressing mail packet...\x03"
                    "Done.\n\n\x07Unpacking reply packet..."));
}

// A RESET uploaded after a download in the same call is not undone by the pointers of that
// download, which move at the end; the other areas' pointers still move.
TEST_F(DoorTest, AResetAfterADownloadKeepsItsPointer) {
  base.addArea(2, "Other").messages = {FakeMessageBase::message(1)};
  base.select(2);
  host.userRecord[0x3A2] = 1; // QWKE: RESET is announced
  uploadsReply("TALVENIX", "RESET", "1\xE3");
  run({}, "P\r\rU\rX"); // Enter at the pauses after the download and the import
  // The RESET acts at once and sets area 1 to 2 - 1 = 1. At the end the download's pointers are
  // applied: area 2 gets 1001, while area 1 is passed over, since a later {1, 1002} would undo the
  // caller's request.
  EXPECT_EQ(base.setLastRead, (std::vector<std::pair<int, int32_t>>{{1, 1}, {2, 1001}}));
}

TEST_F(DoorTest, UploadsThatAreMissingOrUnknownAreReported) {
  // The upload bytes are still empty, so the transfer leaves no file.
  run({"U"}, "\r"); // Enter at the pause after the message
  EXPECT_TRUE(shown("\n\n\x01No valid mail packet has been received!\x07\n\nPress [\x03"
                    "Enter\x07] to continue.\t"));
  EXPECT_FALSE(shown("Unpacking reply packet"));

  uploadBytes = "garbage";
  // Without this, the text of the first run would still be searched below.
  host.clearOutput();
  run({"U"}, "\r");
  EXPECT_TRUE(shown("\n\x06Unknown archive type!\n\n\x07Press [\x03"
                    "Enter\x07] to continue.\t"));
  EXPECT_EQ(host.logLines.back().second, "QWK: Unknown archive type uploaded");
  // The one line says why; no import follows to report a missing message file as well.
  EXPECT_FALSE(shown("Mail packet not found!"));
  EXPECT_FALSE(shown("Unpacking reply packet"));
}

// Nothing is uploaded here, yet the packet built earlier is gone: starting an upload is enough to
// remove it. Neither unpacking nor a download follows, so functions 7 and 33 are the only calls.
TEST_F(DoorTest, AnUploadRemovesAPacketBuiltBefore) {
  run({}, "PNU\rD\rX"); // Enter at the pauses after the upload and "no packet"
  EXPECT_TRUE(shown("D" + noPacket));
  EXPECT_EQ(functions(), (std::vector<int16_t>{7, 33}));
}

TEST_F(DoorTest, TheSessionEndHandlerRemovesTheWorkDirectory) {
  host.setKeys("");
  // Run directly and not through the helper, which expects the caller to stay connected and
  // destroys its Door on return; this one must still exist when the host ends the run.
  Door door;
  std::vector<std::string> storage = {"MAILPACK", "X"};
  char *words[] = {storage[0].data(), storage[1].data()};
  door.run(2, words);
  host.hangUp();
  // Puts back a work directory with a file in it, as a session cut off midway would leave it; the
  // handler has to remove the directory together with its contents.
  std::filesystem::create_directories(folder.path("BBS/QWK_WORK"));
  folder.write("BBS/QWK_WORK/LEFT.DAT", "x");
  // The host calls the door's kind-7 handler when the run has ended with the hang-up.
  host.endRun();
  EXPECT_FALSE(folder.exists("BBS/QWK_WORK"));
}

} // namespace
