#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "host/connections/serve/TelnetTerminal.h"
#include "host/connections/serve/TerminalProbe.h"
#include "testkit/TelnetTestClient.h"

namespace {

// A caller connected to a terminal on this side of a loopback connection.
class Connection : public ::testing::Test {
protected:
  void connect(TelnetTestClient::Terminal terminal = {}) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener_, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    client_ = std::make_unique<TelnetTestClient>(terminal);
    ASSERT_TRUE(client_->connect(ntohs(address.sin_port)));
    socket_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(socket_, 0);
    terminal_ = std::make_unique<TelnetTerminal>(socket_);
  }

  // Both sides answer each other until the negotiation is over.
  void negotiate() {
    terminal_->negotiate();
    for (int round = 0; round < 3; ++round) {
      client_->drain(100);
      terminal_->settle(100);
    }
  }

  std::string readAll(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      int byte = terminal_->readByte(2000);
      if (byte < 0)
        break;
      text += static_cast<char>(byte);
    }
    return text;
  }

  void TearDown() override {
    terminal_.reset();
    client_.reset();
    if (socket_ >= 0)
      close(socket_);
    if (listener_ >= 0)
      close(listener_);
    socket_ = listener_ = -1;
  }

  int listener_ = -1;
  int socket_ = -1;
  std::unique_ptr<TelnetTestClient> client_;
  std::unique_ptr<TelnetTerminal> terminal_;
};

// A caller's client that sends a compression start (COMPRESS2, which this side never offers)
// compresses nothing after it: the marker vanishes and the bytes behind it are the caller's plain
// keys and telnet commands, in one read with the marker or in later ones.
TEST(TelnetTerminalInput, ACompressionMarkerFromTheCallerLeavesWhatFollowsPlain) {
  using namespace std::string_literals;
  const std::string marker = "\xFF\xFA\x56\xFF\xF0"s;
  struct Case {
    const char *what;
    std::vector<std::string> reads;
    std::string keys;
  } cases[] = {
      {"keys behind the marker in the same read", {"a" + marker + "plain\r\n"}, "aplain\r"},
      {"keys in a later read", {"a" + marker, "plain\r\n"}, "aplain\r"},
      {"the marker cut between two reads", {"a\xFF\xFA\x56", "\xFF\xF0plain"}, "aplain"},
      {"a command behind the marker is still a command",
       {marker + "x\xFF\xFB\x01y\xFF\xFFz"},
       "xy\xFFz"},
      {"two markers", {marker + "p" + marker + "q"}, "pq"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string keys;
    {
      TelnetTerminal terminal(pair[0]);
      terminal.setBinary();
      for (const std::string &bytes : c.reads) {
        ASSERT_EQ(write(pair[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        terminal.settle(50); // each write arrives as a read of its own
      }
      shutdown(pair[1], SHUT_WR);
      for (int key = terminal.readByte(2000); key >= 0; key = terminal.readByte(2000))
        keys += static_cast<char>(key);
      EXPECT_EQ(terminal.readByte(0), Terminal::hungUp);
    }
    close(pair[0]);
    close(pair[1]);
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(Connection, TheClientTellsWindowSpeedAndTypeAndAgreesToBinary) {
  TelnetTestClient::Terminal terminal;
  terminal.columns = 132;
  terminal.rows = 43;
  terminal.speed = 38400;
  terminal.type = "VT100";
  connect(terminal);
  int reportedRows = 0;
  terminal_->onWindowSize = [&reportedRows](int, int rows) { reportedRows = rows; };
  negotiate();
  EXPECT_EQ(terminal_->columns(), 132);
  EXPECT_EQ(terminal_->rows(), 43);
  EXPECT_EQ(reportedRows, 43);
  EXPECT_EQ(terminal_->speed(), 38400);
  EXPECT_EQ(terminal_->terminalType(), "VT100");
  EXPECT_TRUE(terminal_->binaryOutput());
  EXPECT_TRUE(client_->serverEchoes());
}

TEST_F(Connection, LineEndsOfTheNetworkArriveAsOneCarriageReturn) {
  connect();
  negotiate();
  client_->send(std::string("a\r\nb\r", 5) + std::string(1, '\0') + "c\nd\re");
  EXPECT_EQ(readAll(9), "a\rb\rc\rd\re");
  EXPECT_EQ(terminal_->readByte(0), Terminal::noKey);
}

TEST_F(Connection, Cp437BytesAndTheTelnetEscapeByteArriveUnchanged) {
  connect();
  negotiate();
  std::string bytes = "\xc4\xb3\xff\xfe\xdb\r\n";
  ASSERT_TRUE(terminal_->write(bytes));
  ASSERT_TRUE(client_->expect(bytes, 2000));
  client_->send("\xff\xe4");
  EXPECT_EQ(readAll(2), "\xff\xe4");
}

// A transfer program's bytes pass both ways unchanged: 0xFF, CR, LF and NUL as they are; keys
// typed before the transfer stay for the host, and keys after it arrive as keys again.
TEST_F(Connection, ARelayCarriesAProgramsBytesUnchangedBothWays) {
  connect();
  negotiate();
  ASSERT_TRUE(client_->send("k"));
  terminal_->settle(100);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  ASSERT_TRUE(terminal_->canRelay());

  const std::string fromProgram("\xFF\xFF\r\x00\r\n\x18Z\xFF", 9);
  const std::string fromCaller("\r\x00\xFF\n\r\nA\xFF\xFF", 9);
  ASSERT_EQ(::write(ends[1], fromProgram.data(), fromProgram.size()),
            static_cast<ssize_t>(fromProgram.size()));
  client_->skipAll();
  std::size_t shownBefore = client_->received().size();
  ASSERT_TRUE(client_->send(fromCaller));
  std::string gotByProgram;
  for (int round = 0; round < 50 && (gotByProgram.size() < fromCaller.size() ||
                                     client_->received().size() < shownBefore + fromProgram.size());
       ++round) {
    ASSERT_GE(terminal_->relay(ends[0], 50), 0);
    client_->drain(20);
    char buffer[64];
    ssize_t n = recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0)
      gotByProgram.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(gotByProgram, fromCaller);
  EXPECT_EQ(client_->received().substr(shownBefore), fromProgram);
  terminal_->relay(-1, 0);
  close(ends[0]);
  close(ends[1]);

  ASSERT_TRUE(client_->send("x\r\n"));
  EXPECT_EQ(readAll(3), "kx\r");
}

TEST_F(Connection, AHangUpAStopFlagAndTheIdleLimitEndTheConnection) {
  connect();
  negotiate();
  client_->send("x");
  client_->hangUp();
  EXPECT_EQ(terminal_->readByte(2000), 'x'); // what came before the hang-up is still read
  EXPECT_EQ(terminal_->readByte(2000), Terminal::hungUp);
  EXPECT_FALSE(terminal_->write("gone"));
  TearDown();

  connect();
  volatile std::sig_atomic_t stop = 0;
  terminal_->setStopFlag(&stop);
  EXPECT_EQ(terminal_->readByte(100), Terminal::noKey);
  stop = 1;
  EXPECT_EQ(terminal_->readByte(-1), Terminal::hungUp);
  TearDown();

  connect();
  terminal_->setIdleLimit(1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal_->readByte(-1), Terminal::hungUp);
  EXPECT_TRUE(terminal_->idledOut());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace

namespace {

// After the terminal's answer to the probe, settleNegotiation waits for the reports the client
// agreed to send, and no longer: the client here answers from a thread of its own while this
// side waits, as on a call.
TEST_F(Connection, AfterTheProbeTheNegotiationIsSettledOnceTheAgreedReportsHaveCome) {
  const struct {
    std::int32_t speed; // 0: the client refuses to tell its speed
    const char *type;
  } cases[] = {{38400, "VT100"}, {0, "ANSI"}};
  for (const auto &c : cases) {
    TelnetTestClient::Terminal terminal;
    terminal.speed = c.speed;
    terminal.type = c.type;
    terminal.rows = 43;
    connect(terminal);
    terminal_->negotiate();
    std::thread caller([this] { client_->drain(1500); });
    EXPECT_TRUE(TerminalProbe::detect(*terminal_, 60 * 1000).ansi);
    terminal_->settleNegotiation(60 * 1000);
    EXPECT_FALSE(terminal_->negotiationPending()) << c.type;
    EXPECT_EQ(terminal_->speed(), c.speed);
    EXPECT_EQ(terminal_->terminalType(), c.type);
    EXPECT_EQ(terminal_->rows(), 43);
    EXPECT_TRUE(terminal_->binaryOutput());
    caller.join();
    TearDown();
  }
}

TEST_F(Connection, AReportTheClientAgreedToSendKeepsTheNegotiationPending) {
  connect();
  terminal_->negotiate();
  // The client's answers (WILL NAWS, WILL TTYPE) come in; the reports need a second round the
  // client does not get to, since it reads nothing more.
  client_->drain(200);
  terminal_->settle(200);
  EXPECT_TRUE(terminal_->negotiationPending());
  terminal_->settleNegotiation(50);
  EXPECT_TRUE(terminal_->negotiationPending());
  client_->drain(200);
  terminal_->settleNegotiation(5000);
  EXPECT_FALSE(terminal_->negotiationPending());
}

} // namespace
