/*
 * Turns messages into the bytes of the stream and back. A sender calls encode; a receiver adds
 * bytes in whatever portions they arrive and calls StreamReader::next until it returns false. Once
 * broken, a reader hands out nothing more.
 */
#include "host/connections/web/WebFrame.h"

#include <cstdlib>

namespace WebFrame {

std::string encode(char kind, const char *bytes, std::size_t size) {
  std::string message;
  message.reserve(headerSize + size);
  message += kind;
  auto length = static_cast<std::uint32_t>(size);
  // Lowest byte first: a payload of 300 bytes gives 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    message += static_cast<char>((length >> shift) & 0xFF);
  message.append(bytes, size);
  return message;
}

std::string encode(char kind, const std::string &payload) {
  return encode(kind, payload.data(), payload.size());
}

bool StreamReader::next(Message &message) {
  if (broken_ || buffer_.size() < headerSize)
    return false;
  std::uint32_t length = 0;
  // Without the cast through unsigned char, a byte of 0x80 or more could be sign-extended and
  // spoil the higher bits.
  for (int i = 0; i < 4; ++i)
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[1 + i])) << (8 * i);
  if (length > largestPayload) {
    broken_ = true;
    return false;
  }
  if (buffer_.size() < headerSize + length)
    return false;
  message.kind = buffer_[0];
  message.payload.assign(buffer_, headerSize, length);
  buffer_.erase(0, headerSize + length);
  return true;
}

std::string fileHeader(std::uint64_t size, const std::string &name) {
  return std::to_string(size) + " " + name;
}

bool parseFileHeader(const std::string &text, std::uint64_t &size, std::string &name) {
  std::size_t blank = text.find(' ');
  // Twenty digits are enough for the largest 64-bit number.
  if (blank == 0 || blank == std::string::npos || blank > 20)
    return false;
  for (std::size_t i = 0; i < blank; ++i)
    if (text[i] < '0' || text[i] > '9')
      return false;
  size = std::strtoull(text.substr(0, blank).c_str(), nullptr, 10);
  name = text.substr(blank + 1);
  return true;
}

} // namespace WebFrame
