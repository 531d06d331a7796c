/*
 * Wraps one libtelnet state, through which both directions run. Incoming bytes enter by receive()
 * and outgoing ones by send() and its siblings; libtelnet answers both by calling onEvent() before
 * the call returns. That callback passes encoded output to the wire function and hands the other
 * events to the handler. It also sets restart_ and broken_, which receive() acts on once libtelnet
 * has returned.
 */
#include "common/net/TelnetStream.h"

#include <libtelnet.h>

#include <algorithm>
#include <cstring>

#include "common/net/ReadySocket.h"

struct TelnetStream::Table {
  std::vector<telnet_telopt_t> rows;
};

namespace {

bool holds(const std::vector<unsigned char> &options, unsigned char option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

} // namespace

// With will {1} and ask {1, 3} the rows become (1, WILL, DO) and (3, WONT, DO): an option in both
// lists must not get a second row.
TelnetStream::TelnetStream(Options options, Wire wire, Handler handler)
    : options_(std::move(options)), wire_(std::move(wire)), handler_(std::move(handler)),
      table_(new Table) {
  // libtelnet's table: one row an option, whether this end will and whether the peer may.
  for (const std::vector<unsigned char> *list : {&options_.will, &options_.ask})
    for (unsigned char option : *list)
      if (std::none_of(table_->rows.begin(), table_->rows.end(),
                       [option](const telnet_telopt_t &row) { return row.telopt == option; }))
        table_->rows.push_back(
            {option,
             static_cast<unsigned char>(holds(options_.will, option) ? TELNET_WILL : TELNET_WONT),
             static_cast<unsigned char>(holds(options_.ask, option) ? TELNET_DO : TELNET_DONT)});
  // libtelnet reads the rows up to a telopt of -1, so this one stays last. The state keeps a
  // pointer to the rows, so they must not change afterwards.
  table_->rows.push_back({-1, 0, 0});
  reset();
}

TelnetStream::~TelnetStream() {
  if (telnet_ != nullptr)
    telnet_free(telnet_);
}

void TelnetStream::reset() {
  if (telnet_ != nullptr)
    telnet_free(telnet_);
  // A proxy passes no table because it negotiates nothing. The state holds this object's address
  // for its callbacks, which is why the class cannot be copied.
  telnet_ = telnet_init(options_.proxy ? nullptr : table_->rows.data(), &TelnetStream::onEvent,
                        options_.proxy ? TELNET_FLAG_PROXY : 0, this);
  // broken_ is left alone, so an error outlasts a restart.
  restart_ = false;
}

void TelnetStream::onEvent(telnet_t *, telnet_event_t *event, void *self) {
  auto &stream = *static_cast<TelnetStream *>(self);
  if (event->type == TELNET_EV_SEND) {
    if (stream.wire_)
      stream.wire_(event->data.buffer, event->data.size);
    return;
  }
  // Only a flag is set here: this runs inside telnet_recv(), which still uses the state that
  // reset() would free.
  if (event->type == TELNET_EV_COMPRESS && event->compress.state != 0)
    stream.restart_ = true;
  if (event->type == TELNET_EV_ERROR)
    stream.broken_ = true;
  if (stream.handler_)
    stream.handler_(*event);
}

bool TelnetStream::receive(const char *bytes, std::size_t size) {
  // libtelnet takes a COMPRESS2 subnegotiation as the start of a compressed stream and inflates
  // the rest of what it was given. Each piece handed over ends at the latest with an SE byte,
  // the marker's last, so that the parser can start afresh right behind a marker.
  while (size > 0 && telnet_ != nullptr) {
    const void *end = std::memchr(bytes, TELNET_SE, size);
    // For FF FA 56 FF F0 41 the first piece is the five bytes up to F0, and 41 goes to the next
    // round. An F0 within ordinary data also ends a piece, which changes nothing because the
    // parser keeps its state between calls.
    std::size_t piece = end != nullptr
                            ? static_cast<std::size_t>(static_cast<const char *>(end) - bytes) + 1
                            : size;
    telnet_recv(telnet_, bytes, piece);
    if (restart_)
      reset();
    bytes += piece;
    size -= piece;
  }
  return !broken_;
}

int TelnetStream::pump(int socket, int timeoutMs) {
  char buffer[8192];
  int n = readReady(socket, buffer, sizeof buffer, timeoutMs);
  // Bytes were read, but a broken stream is reported like a lost connection, so callers need to
  // test for -1 only.
  if (n > 0 && !receive(buffer, static_cast<std::size_t>(n)))
    return -1;
  return n;
}

void TelnetStream::negotiate() {
  if (telnet_ == nullptr)
    return;
  for (unsigned char option : options_.will)
    telnet_negotiate(telnet_, TELNET_WILL, option);
  for (unsigned char option : options_.ask)
    telnet_negotiate(telnet_, TELNET_DO, option);
}

// One call may reach the wire function several times, since libtelnet sends plain runs and escapes
// separately.
void TelnetStream::send(const char *bytes, std::size_t size) {
  if (telnet_ != nullptr)
    telnet_send(telnet_, bytes, size);
}

void TelnetStream::subnegotiation(unsigned char option, const char *bytes, std::size_t size) {
  if (telnet_ != nullptr)
    telnet_subnegotiation(telnet_, option, bytes, size);
}

void TelnetStream::askTerminalType() {
  if (telnet_ != nullptr)
    telnet_ttype_send(telnet_);
}

void TelnetStream::tellTerminalType(const char *type) {
  if (telnet_ != nullptr)
    telnet_ttype_is(telnet_, type);
}

std::string TelnetStream::escaped(const std::string &bytes) {
  std::string wire;
  wire.reserve(bytes.size());
  // A temporary proxy stream does the escaping, so the rule stays in libtelnet alone: 41 FF 42
  // comes out as 41 FF FF 42. The output is complete when send() returns.
  TelnetStream encoder(
      {{}, {}, true}, [&wire](const char *data, std::size_t size) { wire.append(data, size); },
      nullptr);
  encoder.send(bytes.data(), bytes.size());
  return wire;
}
