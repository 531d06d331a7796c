#pragma once
// A plain HTTP and WebSocket client on loopback for the web gateway's tests: a GET, the WebSocket
// handshake with a chosen Origin, and the call's messages (host/web/WebFrame.h) in binary
// frames. Every wait is bounded.
#include <string>

class WebSocketClient {
public:
  ~WebSocketClient();

  // GET path; the status line, headers and body as received (the connection is closed after).
  static std::string get(int port, const std::string &path);

  // The handshake; the status line and headers the server answered ("" when none came).
  std::string connect(int port, const std::string &origin);
  bool isOpen() const { return socket_ >= 0 && !closed_; }

  bool send(char kind, const std::string &payload);
  // Collects the output ('o' messages) until it holds text; false on a time-out or a close.
  bool expectOutput(const std::string &text, int timeoutMs = 10000);
  // Waits until the server closes the WebSocket; false on a time-out.
  bool waitForClose(int timeoutMs = 10000);
  const std::string &output() const { return output_; }
  void hangUp();

private:
  // Reads what comes within timeoutMs and takes the whole frames; false on a close.
  bool pump(int timeoutMs);

  int socket_ = -1;
  bool closed_ = false;
  std::string buffer_;
  std::string output_;
};
