#pragma once
// The fields of the stored and lent records. Every record view declares each of its fields once,
// as one of these, with its offset and width; readers and writers go through the field, never
// through an offset of their own. Header only (standard library and common/LittleEndian.h), so a
// plug-in that links nothing but the frame can use the views as well.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "common/LittleEndian.h"

namespace RecordField {

// Where a field lies in its record.
struct Span {
  int offset;
  int width;
  constexpr int end() const { return offset + width; }
};

// True when every span lies inside a record of size bytes and no two of them share a byte: the
// views pin their layouts with it in a static_assert.
constexpr bool fitsDisjoint(int size, std::initializer_list<Span> spans) {
  for (const Span *a = spans.begin(); a != spans.end(); ++a) {
    if (a->offset < 0 || a->width <= 0 || a->end() > size)
      return false;
    for (const Span *b = a + 1; b != spans.end(); ++b)
      if (a->offset < b->end() && b->offset < a->end())
        return false;
  }
  return true;
}

// A number of 8, 16 or 32 bits, stored little-endian; a signed one as two's complement.
template <typename Value> struct Number {
  static_assert(sizeof(Value) == 1 || sizeof(Value) == 2 || sizeof(Value) == 4);
  int offset;
  static constexpr int width = sizeof(Value);
  constexpr Span span() const { return {offset, width}; }
  Value get(const std::uint8_t *record) const {
    const std::uint8_t *field = record + offset;
    if constexpr (width == 1)
      return static_cast<Value>(field[0]);
    else if constexpr (width == 2)
      return static_cast<Value>(LittleEndian::loadUInt16(field));
    else
      return static_cast<Value>(LittleEndian::loadUInt32(field));
  }
  void set(std::uint8_t *record, Value value) const {
    std::uint8_t *field = record + offset;
    if constexpr (width == 1)
      field[0] = static_cast<std::uint8_t>(value);
    else if constexpr (width == 2)
      LittleEndian::storeUInt16(field, static_cast<std::uint16_t>(value));
    else
      LittleEndian::storeUInt32(field, static_cast<std::uint32_t>(value));
  }
};

using Byte = Number<std::uint8_t>;
using UInt16 = Number<std::uint16_t>;
using Int16 = Number<std::int16_t>;
using UInt32 = Number<std::uint32_t>;
using Int32 = Number<std::int32_t>;

// count little-endian unsigned 16-bit values one after another (index 0 first).
struct UInt16Array {
  int offset;
  int count;
  int width = 2 * count;
  constexpr Span span() const { return {offset, width}; }
  constexpr UInt16 at(int index) const { return UInt16{offset + 2 * index}; }
  std::uint16_t get(const std::uint8_t *record, int index) const { return at(index).get(record); }
  void set(std::uint8_t *record, int index, std::uint16_t value) const {
    at(index).set(record, value);
  }
};

// A zero-terminated text: read up to the first zero or the end of the field; stored cut to
// width - 1 characters with the rest of the field zero (a C string up to its zero byte).
struct Text {
  int offset;
  int width;
  constexpr Span span() const { return {offset, width}; }
  std::size_t length(const std::uint8_t *record) const {
    return LittleEndian::textLength(record + offset, static_cast<std::size_t>(width));
  }
  std::string get(const std::uint8_t *record) const {
    return std::string(reinterpret_cast<const char *>(record + offset), length(record));
  }
  void set(std::uint8_t *record, const char *text) const {
    LittleEndian::storeText(record + offset, static_cast<std::size_t>(width), text);
  }
  // The whole string, zero bytes included, cut to width - 1 bytes.
  void set(std::uint8_t *record, const std::string &text) const {
    std::uint8_t *field = record + offset;
    std::size_t room = static_cast<std::size_t>(width) - 1;
    std::size_t length = text.size() < room ? text.size() : room;
    std::memset(field, 0, static_cast<std::size_t>(width));
    if (length > 0)
      std::memcpy(field, text.data(), length);
  }
  const char *chars(const std::uint8_t *record) const {
    return reinterpret_cast<const char *>(record + offset);
  }
};

// Bytes that a type of their own reads and writes (a Date, an AccessFlags, an AreaSet, an access
// requirement) or that are carried as they are.
struct Bytes {
  int offset;
  int width;
  constexpr Span span() const { return {offset, width}; }
  const std::uint8_t *in(const std::uint8_t *record) const { return record + offset; }
  std::uint8_t *in(std::uint8_t *record) const { return record + offset; }
};

} // namespace RecordField
