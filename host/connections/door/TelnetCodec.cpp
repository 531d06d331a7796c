#include "host/connections/door/TelnetCodec.h"

#include <libtelnet.h>

TelnetCodec::TelnetCodec()
    : stream_({{}, {}, true}, nullptr, [this](telnet_event_t &event) { handle(event); }) {}

void TelnetCodec::reset() {
  stream_.reset();
  afterCr_ = false;
}

std::string TelnetCodec::encode(const std::string &bytes) {
  return TelnetStream::escaped(bytes);
}

void TelnetCodec::decode(const uint8_t *bytes, size_t count, std::string &out) {
  out_ = &out;
  stream_.receive(reinterpret_cast<const char *>(bytes), count);
  out_ = nullptr;
}

void TelnetCodec::handle(telnet_event_t &event) {
  if (event.type == TELNET_EV_DATA) {
    received(event.data.buffer, event.data.size);
    return;
  }
  // Whatever came between a CR and the next key keeps that key.
  afterCr_ = false;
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
