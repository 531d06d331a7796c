/*
 * Checks protocol records, option texts and the limits on folders, and runs whole transfers in a
 * temporary tree. The fixture maps C: to a BBS folder and D: to a folder outside it, and
 * TransferFunctions is called with option texts as a plug-in would write them. Transfers over a
 * line put a host and a caller on the two ends of a socket pair, one of them in a second thread.
 * The refusal tests mostly use the local protocol, which needs no line, so that a failure comes
 * from the path and not from the connection.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "host/transfer/TransferFunctions.h"
#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

namespace {

// Builds a PROTOCOL.TVX record in memory. The zero fill ends the name, which is copied without its
// NUL, and an engine of 0 leaves the choice to the first word of the name.
std::vector<std::uint8_t> record(const char *name, char key, std::uint8_t attributes,
                                 char engine = 0) {
  std::vector<std::uint8_t> bytes(ProtocolList::recordSize, 0);
  std::memcpy(bytes.data(), name, std::strlen(name));
  ProtocolLayout::key.set(bytes.data(), static_cast<std::uint8_t>(key));
  ProtocolLayout::attributes.set(bytes.data(), attributes);
  ProtocolLayout::engine.set(bytes.data(), static_cast<std::uint8_t>(engine));
  return bytes;
}

// The order matters, as tests index this list from 0 to 5. Kermit is offered but has no engine
// here, "Hidden Zmodem" has an engine but is not offered, and only the Xmodem entry sets the
// engine byte.
std::vector<ProtocolList::Protocol> demoProtocols() {
  std::vector<ProtocolList::Protocol> list;
  for (const auto &bytes :
       {record("Zmodem", 'Z', 2), record("Ymodem batch", 'Y', 2), record("Xmodem-1K", 'X', 2, 'X'),
        record("Local copy (console)", 'L', 2), record("Kermit", 'K', 2),
        record("Hidden Zmodem", 'H', 0)})
    list.push_back(ProtocolList::parseRecord(bytes.data()));
  return list;
}

TEST(ProtocolList, ReadsNameKeyOfferAndEngine) {
  std::vector<ProtocolList::Protocol> list = demoProtocols();
  EXPECT_EQ(list[0].name, "Zmodem");
  EXPECT_EQ(list[0].engine, ProtocolList::Engine::zmodem);
  EXPECT_EQ(list[1].engine, ProtocolList::Engine::ymodem);
  EXPECT_EQ(list[2].engine, ProtocolList::Engine::xmodem); // from the engine byte
  EXPECT_EQ(list[3].engine, ProtocolList::Engine::local);
  EXPECT_EQ(list[4].engine, ProtocolList::Engine::none);
  EXPECT_FALSE(list[5].offered);

  // A lower-case key finds its record; the three lookups that fail are a record without an engine,
  // one not offered, and a key that no record has.
  ProtocolList::Protocol found;
  EXPECT_TRUE(ProtocolList::find(list, 'z', found));
  EXPECT_EQ(found.name, "Zmodem");
  EXPECT_FALSE(ProtocolList::find(list, 'K', found)) << "no engine for Kermit";
  EXPECT_FALSE(ProtocolList::find(list, 'H', found)) << "not offered";
  EXPECT_FALSE(ProtocolList::find(list, 'Q', found));
}

// The file is 2 * 670 + 5 = 1345 bytes long, so two records are whole and the last 5 bytes must be
// dropped.
TEST(ProtocolList, LoadsWholeRecordsOfAFile) {
  TempFolder scratch("tvx-protocols");
  const std::string &folder = scratch.path();
  std::string path = folder + "/PROTOCOL.TVX";
  {
    std::ofstream file(path, std::ios::binary);
    auto first = record("Zmodem", 'Z', 2);
    auto second = record("Ymodem", 'Y', 2);
    file.write(reinterpret_cast<const char *>(first.data()), first.size());
    file.write(reinterpret_cast<const char *>(second.data()), second.size());
    file.write("short", 5);
  }
  std::vector<ProtocolList::Protocol> list;
  ASSERT_TRUE(ProtocolList::load(path, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].key, 'Y');
  EXPECT_FALSE(ProtocolList::load(folder + "/missing", list));
}

// The switches without a value must leave no trace in the request. The key keeps its letter case
// ('y' stays 'y'), since ignoring case is the business of ProtocolList::find.
TEST(TransferFunctions, ReadsTheDoorsOptionTexts) {
  auto download = TransferFunctions::parseOption(
      "/F=C:\\QWK_WORK\\TVXDEMO.QWK /N /I /T /D /K=Z /Q /L=C:\\QWK_WORK\\_QWK.LOG");
  EXPECT_EQ(download.files, std::vector<std::string>{"C:\\QWK_WORK\\TVXDEMO.QWK"});
  EXPECT_EQ(download.key, 'Z');
  EXPECT_EQ(download.logFile, "C:\\QWK_WORK\\_QWK.LOG");
  auto upload = TransferFunctions::parseOption("C:\\QWK_WORK\\ /N /I /T /D /Q /K=y");
  EXPECT_EQ(upload.folder, "C:\\QWK_WORK\\");
  EXPECT_EQ(upload.key, 'y');
  EXPECT_TRUE(upload.logFile.empty());
}

// Gives each test its own tree: bbs with the work folders QWK_WORK and UP, a folder outside beside
// it, and a packet to send. The console folder of the local protocol is only named in the
// settings, not created, so tests can see whether a transfer made it.
class TransferTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(bbs + "/QWK_WORK");
    std::filesystem::create_directories(bbs + "/UP");
    std::filesystem::create_directories(top + "/outside");
    packet.reserve(70000);
    // Since 7 is odd, each full run of 256 bytes holds every byte value, control characters
    // included. The i / 256 part shifts each run by one (byte 0 is 0, byte 256 is 1), so a lost or
    // repeated run of 256 would show in the comparison.
    for (int i = 0; i < 70000; ++i)
      packet += static_cast<char>((i * 7 + i / 256) & 0xFF);
    write(bbs + "/QWK_WORK/TVXDEMO.QWK", packet);
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next step reads it.
  static void write(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as "", so a missing log fails a comparison with "D" or "E"
  // instead of throwing.
  static std::string read(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Host and caller share these settings, so both are held to the same BBS folder; xmodemName is
  // the name expected after an XMODEM upload.
  FileTransfer::Settings settings() const {
    FileTransfer::Settings value;
    value.allowedRoot = bbs;
    value.localFolder = top + "/console";
    value.xmodemName = "TVXDEMO.REP";
    value.timeoutSeconds = 60;
    return value;
  }

  // Members are initialised in the order they are declared, and each of top, bbs and drives_ uses
  // one above it, so the order must stay.
  TempFolder folder_{"tvx-transfer"};
  std::string top = folder_.path();
  std::string bbs = top + "/bbs";
  DriveMapping drives_{bbs, "D=" + top + "/outside"};
  std::string packet;
};

// The host sends the packet with sz over one end of a socket pair while the caller's rz takes
// it at the other end, for each of the three lrzsz protocols; the log says D.
TEST_F(TransferTest, SendsThePacketToRzWithEveryProtocol) {
  for (char key : {'Z', 'Y', 'X'}) {
    // Emptied for each protocol, because the last check of the loop looks at the first entry of UP
    // and a file from an earlier round could take that place.
    std::filesystem::remove_all(bbs + "/UP");
    std::filesystem::create_directories(bbs + "/UP");
    int ends[2];
    // SOCK_CLOEXEC keeps stray copies of these descriptors out of started programs; a copy left
    // open there could hide the end of the line from the other side.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // A socket carries both directions, so the same descriptor is given twice.
    FileTransfer host(settings(), {ends[0], ends[0]});
    FileTransfer caller(settings(), {ends[1], ends[1]});
    std::vector<std::string> callerLog;
    // Neither 0 nor -1, so a result that was never set can be told from a failure.
    int received = -2;
    // Both sides must run at the same time, as each waits for the other's answers.
    std::thread other([&] {
      received = TransferFunctions::upload(std::string("C:\\UP\\ /N /Q /K=") + key, demoProtocols(),
                                           caller, callerLog);
    });
    std::vector<std::string> log;
    int sent =
        TransferFunctions::download(std::string("/F=C:\\QWK_WORK\\TVXDEMO.QWK /N /I /T /D /K=") +
                                        key + " /Q /L=C:\\QWK_WORK\\_QWK.LOG",
                                    demoProtocols(), host, log);
    // The join comes before the checks because the thread writes received and callerLog, and
    // before the closes because it still uses its end of the line.
    other.join();
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(sent, 0) << key << ": " << (log.empty() ? "" : log.back());
    EXPECT_EQ(received, 0) << key << ": " << (callerLog.empty() ? "" : callerLog.back());
    std::string name = key == 'X' ? "TVXDEMO.REP" : "TVXDEMO.QWK";
    // The file may be longer than the packet: 70000 bytes are 546 blocks of 128 and 112 bytes
    // more, so a last block of 128 ends in 16 bytes of padding. Only the packet's own length is
    // compared.
    std::string got = read(bbs + "/UP/" + name);
    // XMODEM pads the last block of 128 bytes with ^Z.
    EXPECT_EQ(got.substr(0, packet.size()), packet) << key;
    EXPECT_EQ(read(bbs + "/QWK_WORK/_QWK.LOG").substr(0, 1), "D") << key;
    EXPECT_EQ(std::filesystem::directory_iterator(bbs + "/UP")->path().filename(), name);
  }
}

// A connection without descriptors that relays: the host's program runs on a socket pair and
// the relay copies its bytes to and from the caller's line (here the other end of the caller's
// rz or sz), both ways, for a download and an upload.
TEST_F(TransferTest, AConnectionThatRelaysCarriesDownloadsAndUploads) {
  // The host sends in the first round and receives in the second; the caller always takes the
  // opposite part.
  for (bool download : {true, false}) {
    std::filesystem::remove_all(bbs + "/UP");
    std::filesystem::create_directories(bbs + "/UP");
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    std::size_t relayed = 0;
    int calls = 0;
    FileTransfer::Connection relaying;
    // Returns the number of bytes moved, or 0 when there was nothing to move. It holds line,
    // relayed and calls by reference, so they have to outlive the host that uses it.
    relaying.relay = [&](int programEnd, int waitMs) {
      ++calls;
      // A negative descriptor means there is no program to relay for, so poll is not tried.
      if (programEnd < 0)
        return 0;
      // Index 0 is the program and index 1 the line, so 1 - i below is always the opposite side.
      pollfd waiting[2] = {{programEnd, POLLIN, 0}, {line[0], POLLIN, 0}};
      // A timeout and a poll error are treated alike: nothing was moved this time.
      if (poll(waiting, 2, waitMs) <= 0)
        return 0;
      int moved = 0;
      char buffer[4096];
      for (int i = 0; i < 2; ++i) {
        if ((waiting[i].revents & POLLIN) == 0)
          continue;
        // The leading :: is needed for the system calls, because the fixture's own read and write
        // hide them inside the test.
        ssize_t n = ::read(waiting[i].fd, buffer, sizeof buffer);
        if (n > 0 && ::write(waiting[1 - i].fd, buffer, static_cast<std::size_t>(n)) == n)
          moved += static_cast<int>(n);
      }
      relayed += static_cast<std::size_t>(moved);
      return moved;
    };
    FileTransfer host(settings(), relaying);
    FileTransfer caller(settings(), {line[1], line[1]});
    std::vector<std::string> hostLog, callerLog;
    int callerResult = -2;
    std::thread other([&] {
      callerResult =
          download ? TransferFunctions::upload("C:\\UP\\ /K=Z", demoProtocols(), caller, callerLog)
                   : TransferFunctions::download("/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=Z",
                                                 demoProtocols(), caller, callerLog);
    });
    int hostResult =
        download ? TransferFunctions::download("/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=Z", demoProtocols(),
                                               host, hostLog)
                 : TransferFunctions::upload("C:\\UP\\ /K=Z", demoProtocols(), host, hostLog);
    shutdown(line[0], SHUT_RDWR); // a caller program still waiting sees the line drop
    other.join();
    close(line[0]);
    close(line[1]);
    EXPECT_EQ(hostResult, 0) << download << ": " << (hostLog.empty() ? "" : hostLog.back());
    EXPECT_EQ(callerResult, 0) << download << ": " << (callerLog.empty() ? "" : callerLog.back());
    EXPECT_EQ(read(bbs + "/UP/TVXDEMO.QWK"), packet) << download;
    // Headers, checks and answers come on top of the 70000 bytes of the packet, so a larger count
    // shows that the whole transfer went through the relay.
    EXPECT_GT(relayed, packet.size()) << download;
    EXPECT_GT(calls, 1) << download;
  }
}

// A caller who hangs up during a relayed transfer ends it at once, as a failure.
TEST_F(TransferTest, ARelayWhoseCallerHasGoneFailsTheTransfer) {
  FileTransfer::Connection gone;
  // A result of -1 reports that the caller is gone, unlike the 0 of an idle line.
  gone.relay = [](int, int) { return -1; };
  FileTransfer host(settings(), gone);
  std::vector<std::string> log;
  EXPECT_EQ(
      TransferFunctions::download("/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=Z /L=C:\\QWK_WORK\\_QWK.LOG",
                                  demoProtocols(), host, log),
      -1);
  // The whole line is compared: the letter, the plain name without its DOS folder, the reason and
  // CR LF.
  EXPECT_EQ(read(bbs + "/QWK_WORK/_QWK.LOG"),
            "E TVXDEMO.QWK the caller hung up during the transfer\r\n");
  // The upload names no log, so only its result and the empty folder can be checked.
  EXPECT_EQ(TransferFunctions::upload("C:\\UP\\ /K=Z", demoProtocols(), host, log), -1);
  EXPECT_TRUE(std::filesystem::is_empty(bbs + "/UP")) << "nothing left behind";
}

// Each case fails for a different reason but must still leave an E line. The cases with /K=L need
// no line, so there the path decides. The last one names no file at all, and its empty name leaves
// two spaces: "E  no file named".
TEST_F(TransferTest, RefusedDownloadsWriteAnELog) {
  write(top + "/outside/secret", "secret");
  struct Case {
    std::string option;
    FileTransfer::Connection connection;
  } cases[] = {
      {"/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=H /L=C:\\QWK_WORK\\_QWK.LOG", {-1, -1}}, // not offered
      {"/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=K /L=C:\\QWK_WORK\\_QWK.LOG", {-1, -1}}, // no engine
      {"/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=Z /L=C:\\QWK_WORK\\_QWK.LOG", {-1, -1}}, // no line
      {"/F=D:\\secret /K=L /L=C:\\QWK_WORK\\_QWK.LOG", {-1, -1}},                // outside
      {"/F=C:\\QWK_WORK\\MISSING.QWK /K=L /L=C:\\QWK_WORK\\_QWK.LOG", {-1, -1}},
      {"/K=L /L=C:\\QWK_WORK\\_QWK.LOG", {-1, -1}},
  };
  for (const Case &c : cases) {
    // The old log goes first, so the E read below was written by this case.
    std::filesystem::remove(bbs + "/QWK_WORK/_QWK.LOG");
    FileTransfer transfer(settings(), c.connection);
    std::vector<std::string> log;
    EXPECT_EQ(TransferFunctions::download(c.option, demoProtocols(), transfer, log), -1)
        << c.option;
    EXPECT_EQ(read(bbs + "/QWK_WORK/_QWK.LOG").substr(0, 1), "E") << c.option;
  }
  EXPECT_FALSE(std::filesystem::exists(top + "/console/secret"));
}

// Runs without descriptors, since the local protocol copies between a work folder and the console
// folder. The lower-case l in the first option also has to find the protocol.
TEST_F(TransferTest, LocalProtocolCopiesToAndFromTheConsoleFolder) {
  FileTransfer transfer(settings(), {-1, -1});
  std::vector<std::string> log;
  ASSERT_EQ(
      TransferFunctions::download("/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=l /L=C:\\QWK_WORK\\_QWK.LOG",
                                  demoProtocols(), transfer, log),
      0);
  EXPECT_EQ(read(top + "/console/TVXDEMO.QWK"), packet);
  EXPECT_EQ(read(bbs + "/QWK_WORK/_QWK.LOG").substr(0, 1), "D");

  write(top + "/console/TVXDEMO.REP", "reply");
  // The link stands in the console folder beside the reply; the upload has to bring in the reply
  // and leave the link out.
  std::filesystem::create_symlink(top + "/outside", top + "/console/link");
  ASSERT_EQ(TransferFunctions::upload("C:\\UP\\ /N /K=L", demoProtocols(), transfer, log), 0);
  EXPECT_EQ(read(bbs + "/UP/TVXDEMO.REP"), "reply");
  EXPECT_FALSE(std::filesystem::exists(bbs + "/UP/link"));
  // The folder behind D: exists, so it is its place outside the BBS folder that gets it refused.
  EXPECT_EQ(TransferFunctions::upload("D:\\ /K=L", demoProtocols(), transfer, log), -1)
      << "the target lies outside the BBS";
  EXPECT_FALSE(std::filesystem::exists(top + "/outside/TVXDEMO.REP"));
}

} // namespace

namespace {

// The accepted ids use only letters, digits, '_' and '-'. The others are empty or have at least
// one other character, such as a space, a dot, a colon or a slash, and all of them end up under
// the fixed name.
TEST(TransferFunctions, AnXmodemUploadIsNamedAfterThePacketId) {
  EXPECT_EQ(TransferFunctions::xmodemName("TVXDEMO"), "TVXDEMO.REP");
  EXPECT_EQ(TransferFunctions::xmodemName("MY_BBS-2"), "MY_BBS-2.REP");
  for (const char *id : {"", "../X", "A B", "C:\\X", "a/b"})
    EXPECT_EQ(TransferFunctions::xmodemName(id), "UPLOAD.DAT") << id;
}

// Downloads come only from a work folder below the BBS folder that holds none of the host's
// files, and the log goes only there: the user file, "..", other drives, links and the BBS
// folder itself are refused, and no log is written beside the host's files.
TEST_F(TransferTest, DownloadsComeOnlyFromAWorkFolder) {
  write(bbs + "/Users.Tvx", "password hashes");
  write(bbs + "/Notes.Txt", "in the BBS folder itself");
  write(top + "/outside/secret", "secret");
  // Backup lies below the BBS folder but holds a file named like the user file, so even its
  // Notes.Txt must be refused.
  std::filesystem::create_directories(bbs + "/Backup");
  write(bbs + "/Backup/Users.Tvx", "old password hashes");
  write(bbs + "/Backup/Notes.Txt", "beside a copy of the user file");
  std::filesystem::create_directories(bbs + "/Bank");
  write(bbs + "/Bank/Horavex.Bin", "every caller's transactions");
  std::filesystem::create_symlink(bbs + "/Users.Tvx", bbs + "/QWK_WORK/LINK.QWK");
  // The hard link raises the link count of Users.Tvx itself to 2 as well, so allowsFile turns that
  // path down at the count, before it gets to the name.
  std::filesystem::create_hard_link(bbs + "/Users.Tvx", bbs + "/QWK_WORK/HARD.QWK");
  // ROOT leads back to the BBS folder and AWAY leads out of it; both look like folders below it
  // until their real paths are taken.
  std::filesystem::create_directory_symlink(bbs, bbs + "/QWK_WORK/ROOT");
  std::filesystem::create_directory_symlink(top + "/outside", bbs + "/AWAY");
  const char *refused[] = {
      "C:\\Users.Tvx",
      "C:\\Notes.Txt",
      "C:\\QWK_WORK\\..\\Users.Tvx",
      "C:\\QWK_WORK\\..\\..\\outside\\secret",
      "D:\\secret",
      "C:\\QWK_WORK\\LINK.QWK",
      "C:\\QWK_WORK\\HARD.QWK",
      "C:\\QWK_WORK\\ROOT\\Notes.Txt",
      "C:\\AWAY\\secret",
      "C:\\Backup\\Notes.Txt",
      "C:\\Backup\\Users.Tvx",
      "C:\\Bank\\Horavex.Bin",
  };
  for (const char *file : refused) {
    std::filesystem::remove(bbs + "/QWK_WORK/_QWK.LOG");
    // Without a console folder at the start, its absence after the download shows that nothing was
    // copied.
    std::filesystem::remove_all(top + "/console");
    FileTransfer transfer(settings(), {-1, -1});
    std::vector<std::string> log;
    EXPECT_EQ(
        TransferFunctions::download(std::string("/F=") + file + " /K=L /L=C:\\QWK_WORK\\_QWK.LOG",
                                    demoProtocols(), transfer, log),
        -1)
        << file;
    EXPECT_EQ(read(bbs + "/QWK_WORK/_QWK.LOG").substr(0, 1), "E") << file;
    EXPECT_FALSE(std::filesystem::exists(top + "/console")) << file;
  }

  // The download itself must succeed with 0 while its log is refused, and the refusal is the last
  // line because writeLog runs after the "sent" line. In the last path the folder is allowed and
  // holds no Users.Tvx yet, so only the check of the log's own name can stop it.
  for (const char *logFile : {"C:\\_QWK.LOG", "C:\\Backup\\_QWK.LOG", "D:\\_QWK.LOG",
                              "C:\\QWK_WORK\\..\\_QWK.LOG", "C:\\QWK_WORK\\Users.Tvx"}) {
    FileTransfer transfer(settings(), {-1, -1});
    std::vector<std::string> log;
    EXPECT_EQ(
        TransferFunctions::download(std::string("/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=L /L=") + logFile,
                                    demoProtocols(), transfer, log),
        0);
    EXPECT_NE(log.back().find("no log written"), std::string::npos) << logFile;
  }
  EXPECT_FALSE(std::filesystem::exists(bbs + "/_QWK.LOG"));
  EXPECT_FALSE(std::filesystem::exists(bbs + "/Backup/_QWK.LOG"));
  EXPECT_FALSE(std::filesystem::exists(top + "/outside/_QWK.LOG"));
  EXPECT_EQ(read(bbs + "/Users.Tvx"), "password hashes");
  // A log that is a link to a host file is not written through.
  std::filesystem::create_symlink(bbs + "/Users.Tvx", bbs + "/QWK_WORK/_LINK.LOG");
  // Only the user file is checked afterwards: writing through the link would have changed its
  // text.
  FileTransfer transfer(settings(), {-1, -1});
  std::vector<std::string> log;
  TransferFunctions::download("/F=C:\\QWK_WORK\\TVXDEMO.QWK /K=L /L=C:\\QWK_WORK\\_LINK.LOG",
                              demoProtocols(), transfer, log);
  EXPECT_EQ(read(bbs + "/Users.Tvx"), "password hashes");
}

// The console folder holds a reply from the start, so a target accepted by mistake would receive a
// file and fail the checks after the loop.
TEST_F(TransferTest, UploadsGoOnlyIntoAWorkFolder) {
  std::filesystem::create_directories(top + "/console");
  write(top + "/console/TVXDEMO.REP", "reply");
  std::filesystem::create_directories(bbs + "/Backup");
  write(bbs + "/Backup/Users.Tvx", "old password hashes");
  std::filesystem::create_directory_symlink(bbs, bbs + "/QWK_WORK/ROOT");
  // The first three paths all lead to the BBS folder itself: directly, through ".." and through a
  // link. Then come a folder with a host file name in it, one outside, and one that does not
  // exist.
  for (const char *folder : {"C:\\", "C:\\QWK_WORK\\..\\", "C:\\QWK_WORK\\ROOT\\", "C:\\Backup\\",
                             "D:\\", "C:\\MISSING\\"}) {
    FileTransfer transfer(settings(), {-1, -1});
    std::vector<std::string> log;
    EXPECT_EQ(
        TransferFunctions::upload(std::string(folder) + " /K=L", demoProtocols(), transfer, log),
        -1)
        << folder;
  }
  EXPECT_FALSE(std::filesystem::exists(bbs + "/TVXDEMO.REP"));
  EXPECT_FALSE(std::filesystem::exists(bbs + "/Backup/TVXDEMO.REP"));
  EXPECT_FALSE(std::filesystem::exists(top + "/outside/TVXDEMO.REP"));
  FileTransfer transfer(settings(), {-1, -1});
  std::vector<std::string> log;
  // The same reply now arrives, which shows that the refusals above were due to their targets. The
  // ROOT link inside QWK_WORK does no harm, as the scan of the folder goes by entry names and does
  // not follow links.
  EXPECT_EQ(TransferFunctions::upload("C:\\QWK_WORK\\ /K=L", demoProtocols(), transfer, log), 0);
  EXPECT_EQ(read(bbs + "/QWK_WORK/TVXDEMO.REP"), "reply");
}

} // namespace
