#pragma once
// One end of a telnet connection on libtelnet, for the host's telnet terminal, the door's codec
// and the test kit's telnet caller: the options this end offers and asks for, IAC escapes, option
// negotiation and subnegotiations. The bytes for the wire go to the owner's wire function; what
// the peer sends comes out as libtelnet's other events to its handler (TELNET_EV_DATA: the
// peer's bytes).
//
// A compression start (COMPRESS2) from the peer is dropped like any subnegotiation and the parser
// starts afresh behind it: nothing the peer sends is inflated, since no end here offers
// compression and inflating a peer's bytes would hand it the decompressor.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct telnet_t;
union telnet_event_t;

class TelnetStream {
public:
  struct Options {
    std::vector<unsigned char> will; // options this end offers to do itself (WILL)
    std::vector<unsigned char> ask;  // options this end lets and asks the peer to do (DO)
    // Answers no negotiation at all (a link whose options were agreed before).
    bool proxy = false;
  };
  using Handler = std::function<void(telnet_event_t &event)>;
  using Wire = std::function<void(const char *bytes, std::size_t size)>;

  TelnetStream(Options options, Wire wire, Handler handler);
  ~TelnetStream();
  TelnetStream(const TelnetStream &) = delete;
  TelnetStream &operator=(const TelnetStream &) = delete;

  // False when libtelnet could not make its state.
  bool isOpen() const { return telnet_ != nullptr; }
  // Sends the offers and requests: WILL for each option of will, then DO for each of ask.
  void negotiate();
  // Takes the peer's bytes (events to the handler); false once the stream is broken.
  bool receive(const char *bytes, std::size_t size);
  // Reads what the socket holds within timeoutMs and takes it: the count read, 0 when nothing
  // came, -1 when the socket closed or failed or the stream is broken.
  int pump(int socket, int timeoutMs);
  // libtelnet found an error in the stream (TELNET_EV_ERROR, passed on to the handler as well):
  // the connection is of no more use.
  bool broken() const { return broken_; }
  // Sends data with every 0xFF doubled.
  void send(const char *bytes, std::size_t size);
  void subnegotiation(unsigned char option, const char *bytes, std::size_t size);
  // Asks the peer for its terminal type; tells the peer this end's.
  void askTerminalType();
  void tellTerminalType(const char *type);
  // Forgets a sequence begun and the options' states: the parser starts afresh.
  void reset();

  // Data as it goes on the wire: every 0xFF doubled.
  static std::string escaped(const std::string &bytes);

private:
  struct Table;
  static void onEvent(telnet_t *telnet, telnet_event_t *event, void *self);

  Options options_;
  Wire wire_;
  Handler handler_;
  std::unique_ptr<Table> table_; // libtelnet's form of the options; lives as long as the state
  telnet_t *telnet_ = nullptr;
  bool restart_ = false; // a compression start came: the parser starts afresh
  bool broken_ = false;
};
