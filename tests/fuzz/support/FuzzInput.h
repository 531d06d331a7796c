#pragma once
// Splits one fuzz input into the pieces a target needs: a few leading bytes as small numbers
// (lengths, modes, settings), then the rest as the file or stream. Reading past the end gives 0,
// so every input, even the empty one, is a valid case.
#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
public:
  FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
  uint16_t word() {
    uint16_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
  }
  // The bytes up to the next separator byte (which is dropped), or up to the end.
  std::string until(uint8_t separator) {
    std::string piece;
    while (position_ < size_ && data_[position_] != separator)
      piece += static_cast<char>(data_[position_++]);
    if (position_ < size_)
      ++position_;
    return piece;
  }
  // Everything not taken yet.
  std::string rest() {
    std::string piece(reinterpret_cast<const char *>(data_ + position_), size_ - position_);
    position_ = size_;
    return piece;
  }
  bool atEnd() const { return position_ >= size_; }

private:
  const uint8_t *data_;
  size_t size_;
  size_t position_ = 0;
};
