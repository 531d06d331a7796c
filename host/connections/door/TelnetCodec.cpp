#include "host/connections/door/TelnetCodec.h"

#include <libtelnet.h>

namespace {

// The encoder's libtelnet sends the bytes to the string it was given.
void appendSent(telnet_t *, telnet_event_t *event, void *wire) {
  if (event->type == TELNET_EV_SEND)
    static_cast<std::string *>(wire)->append(event->data.buffer, event->data.size);
}

} // namespace

TelnetCodec::TelnetCodec() {
  reset();
}

TelnetCodec::~TelnetCodec() {
  if (telnet_ != nullptr)
    telnet_free(telnet_);
}

void TelnetCodec::reset() {
  if (telnet_ != nullptr)
    telnet_free(telnet_);
  telnet_ = telnet_init(nullptr, &TelnetCodec::onEvent, TELNET_FLAG_PROXY, this);
  afterCr_ = false;
  restart_ = false;
}

std::string TelnetCodec::encode(const std::string &bytes) {
  std::string wire;
  wire.reserve(bytes.size());
  telnet_t *sender = telnet_init(nullptr, &appendSent, TELNET_FLAG_PROXY, &wire);
  if (sender == nullptr)
    return wire;
  telnet_send(sender, bytes.data(), bytes.size());
  telnet_free(sender);
  return wire;
}

void TelnetCodec::decode(const uint8_t *bytes, size_t count, std::string &out) {
  out_ = &out;
  // A byte at a time: libtelnet takes a caller's COMPRESS2 subnegotiation as the start of a
  // compressed stream and would inflate the rest of the read. A door's caller compresses
  // nothing, so the marker vanishes like any subnegotiation and the parser starts afresh at the
  // next byte.
  for (size_t i = 0; i < count && telnet_ != nullptr; ++i) {
    telnet_recv(telnet_, reinterpret_cast<const char *>(bytes + i), 1);
    if (restart_)
      reset();
  }
  out_ = nullptr;
}

void TelnetCodec::onEvent(telnet_t *, telnet_event_t *event, void *self) {
  auto &codec = *static_cast<TelnetCodec *>(self);
  if (event->type == TELNET_EV_DATA) {
    codec.received(event->data.buffer, event->data.size);
    return;
  }
  // Whatever came between a CR and the next key keeps that key.
  codec.afterCr_ = false;
  if (event->type == TELNET_EV_COMPRESS && event->compress.state != 0)
    codec.restart_ = true;
}

void TelnetCodec::received(const char *bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    char byte = bytes[i];
    if (afterCr_) {
      afterCr_ = false;
      if (byte == '\0' || byte == '\n')
        continue; // the second half of CR NUL or CR LF
    }
    *out_ += byte;
    afterCr_ = byte == '\r';
  }
}
