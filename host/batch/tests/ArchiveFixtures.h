#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Crc.h"

// Small archives for the tests: ZIP written byte by byte (stored entries, any name, any Unix
// mode), ARJ and ARC entries renamed in place inside archives that the real archivers made.
namespace ArchiveFixtures {

inline void put16(std::string &bytes, std::uint32_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}
inline void put32(std::string &bytes, std::uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

struct ZipEntry {
  std::string name;
  std::string data;
  std::uint32_t unixMode = 0100644; // 0120777 for a symbolic link (data: its target)
};

inline std::string zip(const std::vector<ZipEntry> &entries) {
  std::string bytes;
  std::string central;
  for (const ZipEntry &entry : entries) {
    std::uint32_t offset = static_cast<std::uint32_t>(bytes.size());
    std::uint32_t crc = crc32(entry.data.data(), entry.data.size());
    auto common = [&](std::string &out) {
      put16(out, 0);      // flags
      put16(out, 0);      // stored
      put16(out, 0x6000); // 12:00
      put16(out, 0x5865); // 1994-03-05
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(entry.data.size()));
      put32(out, static_cast<std::uint32_t>(entry.data.size()));
      put16(out, static_cast<std::uint32_t>(entry.name.size()));
      put16(out, 0); // extra
    };
    put32(bytes, 0x04034b50);
    put16(bytes, 20);
    common(bytes);
    bytes += entry.name + entry.data;
    put32(central, 0x02014b50);
    put16(central, 3 << 8 | 20); // made on Unix
    put16(central, 20);
    common(central);
    put16(central, 0); // comment
    put16(central, 0); // disk
    put16(central, 0); // internal attributes
    put32(central, entry.unixMode << 16);
    put32(central, offset);
    central += entry.name;
  }
  std::uint32_t centralOffset = static_cast<std::uint32_t>(bytes.size());
  bytes += central;
  put32(bytes, 0x06054b50);
  put16(bytes, 0);
  put16(bytes, 0);
  put16(bytes, static_cast<std::uint32_t>(entries.size()));
  put16(bytes, static_cast<std::uint32_t>(entries.size()));
  put32(bytes, static_cast<std::uint32_t>(central.size()));
  put32(bytes, centralOffset);
  put16(bytes, 0);
  return bytes;
}

// Renames the ARJ entry 'from' to 'to' (same length) and fixes the header's CRC.
inline bool renameArjEntry(std::string &bytes, const std::string &from, const std::string &to) {
  if (from.size() != to.size())
    return false;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    size_t basicSize =
        static_cast<std::uint8_t>(bytes[at + 2]) | static_cast<std::uint8_t>(bytes[at + 3]) << 8;
    if (basicSize == 0)
      return false;
    size_t basic = at + 4;
    size_t fixed = static_cast<std::uint8_t>(bytes[basic]);
    if (bytes.compare(basic + fixed, from.size() + 1, std::string(from) + '\0') == 0) {
      bytes.replace(basic + fixed, to.size(), to);
      std::uint32_t crc = crc32(bytes.data() + basic, basicSize);
      for (int i = 0; i < 4; ++i)
        bytes[basic + basicSize + i] = static_cast<char>(crc >> (8 * i));
      return true;
    }
    size_t next = basic + basicSize + 4;
    size_t extended = 0;
    while ((extended = static_cast<std::uint8_t>(bytes[next]) |
                       static_cast<std::uint8_t>(bytes[next + 1]) << 8) != 0)
      next += 2 + extended + 4;
    next += 2;
    if (at != 0) {
      std::uint32_t packed = 0;
      for (int i = 0; i < 4; ++i)
        packed |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[basic + 12 + i]))
                  << (8 * i);
      next += packed;
    }
    at = next;
  }
  return false;
}

// Gives the ARJ entry 'name' an extended header with the given bytes (its CRC is not checked by
// the scanner and left zero).
inline bool addArjExtendedHeader(std::string &bytes, const std::string &name,
                                 const std::string &data) {
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    size_t basicSize =
        static_cast<std::uint8_t>(bytes[at + 2]) | static_cast<std::uint8_t>(bytes[at + 3]) << 8;
    if (basicSize == 0)
      return false;
    size_t basic = at + 4;
    size_t fixed = static_cast<std::uint8_t>(bytes[basic]);
    size_t next = basic + basicSize + 4;
    if (at != 0 && bytes.compare(basic + fixed, name.size() + 1, name + '\0') == 0) {
      std::string header;
      put16(header, static_cast<std::uint32_t>(data.size()));
      header += data;
      put32(header, 0);
      bytes.insert(next, header);
      return true;
    }
    std::uint32_t packed = 0;
    if (at != 0)
      for (int i = 0; i < 4; ++i)
        packed |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[basic + 12 + i]))
                  << (8 * i);
    size_t extended = 0;
    while ((extended = static_cast<std::uint8_t>(bytes[next]) |
                       static_cast<std::uint8_t>(bytes[next + 1]) << 8) != 0)
      next += 2 + extended + 4;
    at = next + 2 + packed;
  }
  return false;
}

// Renames the ARC entry 'from' to 'to' (at most 12 characters) in its 13-byte name field.
inline bool renameArcEntry(std::string &bytes, const std::string &from, const std::string &to) {
  size_t at = std::string::npos;
  for (size_t i = 0; at == std::string::npos && i + 2 < bytes.size(); ++i)
    if (bytes[i] == 0x1A && bytes.compare(i + 2, from.size() + 1, from + '\0') == 0)
      at = i;
  if (at == std::string::npos || to.size() > 12)
    return false;
  std::string field = to;
  field.resize(13, '\0');
  bytes.replace(at + 2, 13, field);
  return true;
}

} // namespace ArchiveFixtures
