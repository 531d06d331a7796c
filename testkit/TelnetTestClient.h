#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/net/TelnetStream.h"

union telnet_event_t;

// A scripted telnet caller for tests, on loopback, on the same telnet stream as the server
// (common/net/TelnetStream) but a peer of its own in what it says: connects, agrees to what the
// server asks (binary, window size, terminal speed and type), answers the terminal queries as an
// ANSI (and, when told, RIPscrip) terminal would, and collects what the server shows. Every wait is
// bounded by its time-out.
class TelnetTestClient {
public:
  struct Terminal {
    bool ansi = true;
    bool rip = false;
    int columns = 80;
    int rows = 25;
    std::int32_t speed = 0; // 0: the client does not offer its speed
    std::string type = "ANSI";
  };

  TelnetTestClient();
  explicit TelnetTestClient(Terminal terminal);
  ~TelnetTestClient();
  TelnetTestClient(const TelnetTestClient &) = delete;
  TelnetTestClient &operator=(const TelnetTestClient &) = delete;

  // Connects to the server's address (127.0.0.1 unless set) at port; false when that fails
  // within timeoutMs.
  bool connect(int port, int timeoutMs = 5000);
  // The server's address and the caller's own (IPv4 or IPv6; an empty source: the system's
  // choice), for the calls that follow.
  void setAddresses(const std::string &server, const std::string &source);
  // A small receive buffer, so that a caller who stops reading stops the server's output soon.
  void setReceiveBuffer(int bytes) { receiveBuffer_ = bytes; }
  // Talks over a connected socket (one a board hands to a door) through a copy of its
  // descriptor; the owner keeps and closes its own.
  void adopt(int socket);
  // Drops the connection at once (a caller who hangs up).
  void hangUp();
  bool connected() const { return socket_ >= 0 && !closed_; }

  // Sends the bytes as typed keys.
  bool send(const std::string &keys);
  // Waits until text has arrived after the cursor; moves the cursor behind it. False on a
  // time-out or when the server closed the connection first. The search runs over what the
  // server showed with its ANSI control sequences left out, so texts with colour changes in
  // them are found by their characters.
  bool expect(const std::string &text, int timeoutMs = 10000);
  // Waits for the first of several texts to arrive after the cursor; its index (the cursor moves
  // behind it), or -1 on a time-out or a closed connection.
  int expectOne(const std::vector<std::string> &texts, int timeoutMs = 10000);
  // Handles what the server sends for the given time.
  void drain(int milliseconds);
  // Waits until the server closes the connection; false on a time-out.
  bool waitForClose(int timeoutMs = 10000);
  // Everything the server sent (telnet commands removed); the same without ANSI control
  // sequences, and its part after the cursor.
  const std::string &received() const { return received_; }
  const std::string &text() const { return text_; }
  std::string unread() const { return text_.substr(cursor_); }
  void skipAll() { cursor_ = text_.size(); }

  // Connects a transfer program on the caller's side: what the server sends (telnet commands
  // answered and left out) goes to programEnd instead of the screen, what the program writes
  // goes to the server with 0xFF doubled. Waits at most waitMs; the bytes moved, or -1 when the
  // connection is gone.
  int relay(int programEnd, int waitMs);
  // Shows server bytes (telnet already decoded) that were relayed to a program which ended
  // before it read them: they were the server's next text, meant for the screen.
  void showReceived(const char *bytes, std::size_t size);

  // What the server negotiated.
  bool serverEchoes() const { return serverEchoes_; }
  bool binaryFromServer() const { return binaryFromServer_; }

private:
  void handle(telnet_event_t &event);
  void answerQueries();
  void sendRaw(const char *bytes, std::size_t size);
  bool pump(int timeoutMs);

  Terminal terminal_;
  int socket_ = -1;
  bool closed_ = false;
  TelnetStream stream_;
  void addText(const char *bytes, std::size_t size);

  std::string received_;
  std::string text_;
  int escapeState_ = 0; // 0 text, 1 after ESC, 2 inside ESC [ ... final
  std::size_t cursor_ = 0;
  std::size_t scanned_ = 0; // terminal queries are answered up to here
  bool serverEchoes_ = false;
  bool binaryFromServer_ = false;
  int relayEnd_ = -1; // while relaying, the server's data goes here
  std::string serverAddress_ = "127.0.0.1";
  std::string sourceAddress_;
  int receiveBuffer_ = 0;
};
