#include "host/connections/door/TelnetCodec.h"

std::string TelnetCodec::encode(const std::string &bytes) {
  std::string wire;
  wire.reserve(bytes.size());
  for (char c : bytes) {
    wire += c;
    if (static_cast<uint8_t>(c) == iac)
      wire += c;
  }
  return wire;
}

void TelnetCodec::decode(const uint8_t *bytes, size_t count, std::string &out) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t byte = bytes[i];
    switch (state) {
    case State::AfterCr:
      state = State::Data;
      if (byte == 0 || byte == '\n')
        break; // the second half of CR NUL or CR LF
      [[fallthrough]];
    case State::Data:
      if (byte == iac) {
        state = State::Command;
      } else {
        out += static_cast<char>(byte);
        if (byte == '\r')
          state = State::AfterCr;
      }
      break;
    case State::Command:
      if (byte == iac) {
        out += static_cast<char>(iac);
        state = State::Data;
      } else if (byte == will || byte == wont || byte == doOption || byte == dont) {
        state = State::Option;
      } else if (byte == sb) {
        state = State::Sub;
      } else {
        state = State::Data; // NOP, GA, AYT and the like carry no data
      }
      break;
    case State::Option:
      state = State::Data;
      break;
    case State::Sub:
      if (byte == iac)
        state = State::SubCommand;
      break;
    case State::SubCommand:
      // IAC SE ends the subnegotiation; IAC IAC is a data byte inside it.
      state = byte == se ? State::Data : State::Sub;
      break;
    }
  }
}
