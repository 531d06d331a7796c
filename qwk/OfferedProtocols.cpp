/*
 * Loads the protocols the host offers into memory and finds their names by key letter.
 */
#include "qwk/OfferedProtocols.h"

#include "common/DataFile.h"

#include <cctype>

namespace {
constexpr uint16_t readBuffer = 4096;
} // namespace

bool OfferedProtocols::load(const char *systemDirectory) {
  // Cleared before the open, so a failed load leaves an empty list, not the old one.
  offered_.clear();
  DataFile file;
  String path = String(systemDirectory) + fileName;
  if (!file.open(path.text(), DataFile::modeRead, readBuffer))
    return false;
  uint8_t record[recordSize];
  // An incomplete record at the end of the file is ignored.
  while (file.read(record, recordSize) == recordSize) {
    ProtocolRecord fields(record);
    if (!fields.isOffered() || fields.key() == 0)
      continue;
    offered_.push_back({fields.key(), String(fields.name().c_str())});
  }
  file.close();
  return true;
}

String OfferedProtocols::nameOf(char key) const {
  // toupper needs the unsigned char value, as a plain char may be negative.
  for (const Protocol &protocol : offered_)
    if (std::toupper(static_cast<unsigned char>(protocol.key)) ==
        std::toupper(static_cast<unsigned char>(key)))
      return protocol.name;
  return String();
}
