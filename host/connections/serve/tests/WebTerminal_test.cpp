// The node's side of a web call against a scripted page on a socket pair: keys and output, the
// end of the call, a download handed to the page and uploads taken from it, with their limits.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/connections/serve/WebTerminal.h"
#include "host/connections/web/WebFrame.h"
#include "testkit/TempFolder.h"

namespace {

// Each test holds both ends of one socket pair: the terminal under test works on ends_[0], while
// page, pageGone and fromNode play the browser on ends_[1]. The fixture owns both descriptors, so
// TearDown drops the terminal first and then closes them.
class WebTerminalTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0);
    terminal_ = std::make_unique<WebTerminal>(ends_[0]);
    // Several tests leave the terminal waiting for a page that does not answer; a wait of one
    // second keeps them short.
    terminal_->setFileWaitSeconds(1);
    folder_ = temp_.path();
  }
  void TearDown() override {
    terminal_.reset();
    for (int end : ends_)
      if (end >= 0)
        close(end);
  }

  // What the page sends.
  void page(char kind, const std::string &payload = "") {
    std::string bytes = WebFrame::encode(kind, payload);
    // MSG_NOSIGNAL turns a send to a closed end into a failed assertion instead of a SIGPIPE that
    // ends the whole test program.
    ASSERT_EQ(::send(ends_[1], bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // The page goes (the tab is closed).
  void pageGone() {
    close(ends_[1]);
    // The -1 keeps TearDown from closing the number a second time, when it might already belong to
    // another descriptor.
    ends_[1] = -1;
  }
  // Every message the node has sent so far.
  std::vector<WebFrame::Message> fromNode() {
    char buffer[65536];
    for (;;) {
      // MSG_DONTWAIT makes this return at once when nothing is waiting, so the result may be empty
      // and a test that expects more has to call again.
      ssize_t n = ::recv(ends_[1], buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0)
        break;
      reader_.add(buffer, static_cast<std::size_t>(n));
    }
    std::vector<WebFrame::Message> messages;
    WebFrame::Message message;
    // The start of an unfinished message stays in reader_ and is completed by a later call.
    while (reader_.next(message))
      messages.push_back(message);
    return messages;
  }
  // Lists every entry in the folder, so a partly written file under a temporary name would show up
  // too.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  int ends_[2] = {-1, -1};
  std::unique_ptr<WebTerminal> terminal_;
  TempFolder temp_{"tvx-webterminal"};
  std::string folder_;
  WebFrame::StreamReader reader_;
};

TEST_F(WebTerminalTest, KeysArriveWithSingleLineEndsAndOutputGoesInPieces) {
  // Nine characters go out and eight come back: "\r\n" shrinks to one '\r', a lone '\n' becomes
  // '\r' and a lone '\r' stays. The noKey further down shows that no stray '\n' is left over.
  page(WebFrame::keys, "ab\r\nc\nd\re");
  std::string typed;
  for (int i = 0; i < 8; ++i)
    typed += static_cast<char>(terminal_->readByte(1000));
  EXPECT_EQ(typed, "ab\rc\rd\re");
  EXPECT_EQ(terminal_->readByte(50), Terminal::noKey);

  // Larger than one piece, read back while it is written (the socket's buffer is smaller).
  std::string text;
  // The loop stops at 196625 bytes or more (3 * 65536 + 17), so with pieces of at most 65536 bytes
  // at least four messages are needed.
  for (int i = 0; text.size() < 3 * WebFrame::pieceSize + 17; ++i)
    text += "line " + std::to_string(i) + "\r\n";
  std::string shown;
  std::thread reader([&] {
    while (shown.size() < text.size()) {
      for (const WebFrame::Message &message : fromNode()) {
        EXPECT_EQ(message.kind, WebFrame::output);
        EXPECT_LE(message.payload.size(), WebFrame::pieceSize);
        shown += message.payload;
      }
    }
  });
  EXPECT_TRUE(terminal_->write(text));
  // Until the join, shown and reader_ belong to the reading thread; comparing earlier would race
  // with it.
  reader.join();
  EXPECT_EQ(shown, text);
}

TEST_F(WebTerminalTest, AClosedTabOrABrokenStreamIsAHangUp) {
  page(WebFrame::keys, "x");
  pageGone();
  // Bytes already queued in a stream socket outlive the sender's close, so the key comes first and
  // the end of file after it.
  EXPECT_EQ(terminal_->readByte(1000), 'x') << "what came before the close is still read";
  EXPECT_EQ(terminal_->readByte(1000), Terminal::hungUp);
  EXPECT_TRUE(terminal_->hasHungUp());
  EXPECT_FALSE(terminal_->write("late"));

  // A message longer than any the page may send ends the call too.
  int other[2];
  // The fixture's terminal has already hung up, so the second case needs a pair and a terminal of
  // its own.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
  WebTerminal second(other[0]);
  std::string header = WebFrame::encode(WebFrame::keys, "");
  // The length is little-endian and its top byte stays 0, so the header announces 0x00FFFFFF =
  // 16777215 bytes against a largestPayload of 262144. No payload follows: the header alone must
  // end the call.
  header[1] = header[2] = header[3] = '\xFF';
  ASSERT_EQ(::send(other[1], header.data(), header.size(), 0), 5);
  EXPECT_EQ(second.readByte(1000), Terminal::hungUp);
  close(other[0]);
  close(other[1]);
}

TEST_F(WebTerminalTest, ADownloadIsHandedToThePageAndCountsOnceThePageHasIt) {
  std::string content;
  // 7919 is odd, so any 256 neighbouring bytes hold each byte value once, zeros and line ends
  // included; a transfer that treated the file as text would change it. The largest product,
  // 149999 * 7919, still fits an int.
  for (int i = 0; i < 150000; ++i)
    content += static_cast<char>((i * 7919) & 0xFF);
  std::string path = folder_ + "/TVXDEMO.QWK";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before sendFile opens it.
  std::ofstream(path, std::ios::binary) << content;
  std::string received;
  bool ended = false;
  // The page needs its own thread because sendFile returns only when the page has confirmed or the
  // wait has run out.
  std::thread browser([&] {
    // The page: takes the pieces, types a key meanwhile, says it has the file.
    bool begun = false;
    while (!ended) {
      for (const WebFrame::Message &message : fromNode()) {
        if (message.kind == WebFrame::downloadBegin) {
          EXPECT_EQ(message.payload, "150000 TVXDEMO.QWK");
          begun = true;
        } else if (message.kind == WebFrame::downloadPiece) {
          EXPECT_TRUE(begun);
          received += message.payload;
        } else if (message.kind == WebFrame::downloadEnd) {
          // The key goes out ahead of the confirmation, so the terminal meets it while still
          // waiting for downloadTaken and has to put it aside.
          page(WebFrame::keys, "Y");
          page(WebFrame::downloadTaken);
          ended = true;
        }
      }
    }
  });
  std::string why;
  EXPECT_TRUE(terminal_->sendFile(path, why)) << why;
  browser.join();
  EXPECT_EQ(received, content);
  EXPECT_EQ(terminal_->readByte(1000), 'Y') << "a key typed during the download stays";

  // A page that never says it has the file: the download has not gone through.
  EXPECT_FALSE(terminal_->sendFile(path, why));
  EXPECT_EQ(why, "the page did not confirm the download");
  // A link is not sent.
  std::filesystem::create_symlink(path, folder_ + "/LINK.QWK");
  EXPECT_FALSE(terminal_->sendFile(folder_ + "/LINK.QWK", why));
}

TEST_F(WebTerminalTest, AnUploadIsStoredWholeUnderItsPlainName) {
  terminal_->setUploadLimit(1000);
  std::string content(300, 'r');
  // A zero byte inside the content shows that the pieces are stored by length and not as C
  // strings.
  content[7] = '\0';
  // All of the page's messages are queued before receiveFiles starts, so no second thread is
  // needed. The pieces of 200 and 100 bytes add up to the 300 announced, with a key press between
  // them.
  page(WebFrame::uploadBegin, "300 TVXDEMO.REP");
  page(WebFrame::uploadPiece, content.substr(0, 200));
  page(WebFrame::keys, "\r");
  page(WebFrame::uploadPiece, content.substr(200));
  page(WebFrame::uploadEnd);
  std::string why;
  ASSERT_TRUE(terminal_->receiveFiles(folder_, why)) << why;
  std::vector<WebFrame::Message> sent = fromNode();
  // Exactly one message means that a successful upload sends no uploadStop.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, WebFrame::uploadWanted);
  EXPECT_EQ(sent[0].payload, "1000") << "the page is told the largest file taken";
  std::ifstream in(folder_ + "/TVXDEMO.REP", std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(stored.str(), content);
  struct stat info {};
  ASSERT_EQ(stat((folder_ + "/TVXDEMO.REP").c_str(), &info), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(terminal_->readByte(1000), '\r') << "a key typed during the upload stays";
}

// One row of the table below: the page's messages in order, whether the tab then closes, and how
// the two resulting texts must begin.
struct RefusedUpload {
  const char *what;
  std::vector<std::pair<char, std::string>> page; // the page's messages
  bool pageCloses;
  const char *why;    // the start of the reason for the host log
  const char *toPage; // the start of what the page is told; "" for nothing
};

class RefusedUploads : public WebTerminalTest,
                       public ::testing::WithParamInterface<RefusedUpload> {};

TEST_P(RefusedUploads, LeaveNoFileBehind) {
  const RefusedUpload &upload = GetParam();
  terminal_->setUploadLimit(100);
  for (const auto &[kind, payload] : upload.page)
    page(kind, payload);
  if (upload.pageCloses)
    pageGone();
  std::string why;
  EXPECT_FALSE(terminal_->receiveFiles(folder_, why)) << upload.what;
  // rfind with position 0 can match only at the very start, so this tests for a prefix and leaves
  // the rest of the wording free.
  EXPECT_EQ(why.rfind(upload.why, 0), 0u) << upload.what << ": " << why;
  // Rows that had already sent some bytes, such as "12" of 5, must leave no partial file either.
  EXPECT_EQ(files(), std::vector<std::string>()) << upload.what;
  // After pageGone the test has no end left to read from, so only the log text and the folder are
  // checked.
  if (!upload.pageCloses) {
    std::vector<WebFrame::Message> sent = fromNode();
    std::string told;
    for (const WebFrame::Message &message : sent)
      if (message.kind == WebFrame::uploadStop)
        told = message.payload;
    EXPECT_EQ(told.rfind(upload.toPage, 0), 0u) << upload.what << ": " << told;
    // An empty prefix matches every text, so the check above proves nothing for rows that expect
    // silence. This one demands that told is empty exactly when toPage is.
    EXPECT_EQ(std::string(upload.toPage).empty(), told.empty()) << upload.what << ": " << told;
  }
}

// The sizes follow from the limit of 100 set in the test: 101 is one byte over. The rows that
// announce 5 bytes then send 6, 3 or 2, so each ends at a different point of the transfer.
INSTANTIATE_TEST_SUITE_P(
    WebTerminal, RefusedUploads,
    ::testing::Values(
        RefusedUpload{"a name with a folder",
                      {{'F', "3 reply/x.rep"}},
                      false,
                      "refused the name of the upload",
                      "Not taken: a file name may hold only"},
        RefusedUpload{"a name with a blank",
                      {{'F', "3 my reply.rep"}},
                      false,
                      "refused the name of the upload",
                      "Not taken: a file name may hold only"},
        RefusedUpload{"a hidden name",
                      {{'F', "3 .rep"}},
                      false,
                      "refused the name of the upload",
                      "Not taken: a file name may not start"},
        RefusedUpload{"a name too long",
                      {{'F', "3 " + std::string(65, 'a')}},
                      false,
                      "refused the name of the upload",
                      "Not taken: a file name must have"},
        RefusedUpload{"a file over the limit",
                      {{'F', "101 BIG.REP"}},
                      false,
                      "refused BIG.REP: 101 bytes",
                      "Not taken: the file is larger than 100"},
        RefusedUpload{"more bytes than announced",
                      {{'F', "5 A.REP"}, {'u', "123456"}, {'e', ""}},
                      false,
                      "the page sent more than the 5 bytes",
                      "The upload failed"},
        RefusedUpload{"fewer bytes than announced",
                      {{'F', "5 A.REP"}, {'u', "123"}, {'e', ""}},
                      false,
                      "the upload ended after 3 of 5 bytes",
                      "The upload failed"},
        RefusedUpload{"no file chosen", {{'c', ""}}, false, "the caller chose no file", ""},
        RefusedUpload{"given up midway",
                      {{'F', "5 A.REP"}, {'u', "12"}, {'c', ""}},
                      false,
                      "the caller gave up the upload",
                      "The upload failed"},
        RefusedUpload{"the tab closed midway",
                      {{'F', "5 A.REP"}, {'u', "12"}},
                      true,
                      "the caller hung up during the transfer",
                      ""},
        RefusedUpload{
            "no answer at all", {}, false, "no file came in time", "No file came in time."}));

TEST(WebTerminalNames, PlainNamesAreTheOnlyOnesTaken) {
  std::string why;
  for (const char *name : {"TVXDEMO.REP", "tvxdemo.rep", "a-b_c.1", "X"})
    EXPECT_TRUE(WebTerminal::isPlainName(name, why)) << name;
  // The expected result is worked out for each name: "-" is the one entry of this list that must
  // be accepted, all others must be refused.
  for (const char *name :
       {"", ".", "..", "a/b", "a\\b", "C:X.REP", "a b", "n\xC3\xA4me.rep", "tab\tname", "-"})
    EXPECT_EQ(WebTerminal::isPlainName(name, why), std::string(name) == "-") << name;
}

} // namespace
