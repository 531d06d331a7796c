#pragma once

#include <cstdint>

// AreaSet: one bit for each message area 1 to 1000 in 125 bytes. Area n is
// bit (n - 1) mod 8 (least significant first) of byte (n - 1) / 8. A new set
// has every area set.
class AreaSet {
public:
  static constexpr int size = 125;
  static constexpr int areaCount = 1000;

  AreaSet() { setAll(); }

  // n from 1 to 1000; any other n: no change and false.
  bool test(int n) const;
  bool set(int n);
  bool reset(int n);
  // Flips the bit; the new state (false for an n out of range).
  bool toggle(int n);
  void setAll();
  void clearAll();

  const std::uint8_t *bytes() const { return bytes_; }
  static AreaSet load(const std::uint8_t *bytes);
  void store(std::uint8_t *bytes) const;

private:
  std::uint8_t bytes_[size];
};
