/*
 * Reads a file of fixed-size protocol records into a list and looks up a protocol by its key. Each
 * record is turned into a name, a key, an offered flag and the engine that carries it out; a
 * lookup passes over entries that are not offered or have no engine.
 */
#include "host/transfer/ProtocolList.h"

#include <fstream>
#include <strings.h>

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

ProtocolList::Engine engineOf(char letter) {
  switch (upper(letter)) {
  case 'Z':
    return ProtocolList::Engine::zmodem;
  case 'Y':
    return ProtocolList::Engine::ymodem;
  case 'X':
    return ProtocolList::Engine::xmodem;
  case 'L':
    return ProtocolList::Engine::local;
  default:
    return ProtocolList::Engine::none;
  }
}

// Compares only the first word, ignoring case, so "Zmodem fast" gives zmodem.
ProtocolList::Engine engineOfName(const std::string &name) {
  std::string word = name.substr(0, name.find(' '));
  struct {
    const char *word;
    ProtocolList::Engine engine;
  } names[] = {{"zmodem", ProtocolList::Engine::zmodem},
               {"ymodem", ProtocolList::Engine::ymodem},
               {"xmodem", ProtocolList::Engine::xmodem},
               {"local", ProtocolList::Engine::local}};
  for (const auto &entry : names)
    if (strcasecmp(word.c_str(), entry.word) == 0)
      return entry.engine;
  return ProtocolList::Engine::none;
}

} // namespace

ProtocolList::Protocol ProtocolList::parseRecord(const std::uint8_t *record) {
  ProtocolRecord fields(record);
  Protocol protocol;
  protocol.name = fields.name();
  protocol.key = fields.key();
  protocol.offered = fields.isOffered();
  // The name counts only when the letter is zero; an unknown letter gives none, whatever the name.
  protocol.engine = fields.engine() != 0 ? engineOf(fields.engine()) : engineOfName(protocol.name);
  return protocol;
}

bool ProtocolList::load(const std::string &linuxPath, std::vector<Protocol> &protocols) {
  protocols.clear();
  std::ifstream file(linuxPath, std::ios::binary);
  if (!file)
    return false;
  std::uint8_t record[recordSize];
  // An incomplete record at the end is dropped, and an empty file still loads as an empty list.
  while (file.read(reinterpret_cast<char *>(record), recordSize))
    protocols.push_back(parseRecord(record));
  return true;
}

// The first match wins; without one, protocol is left unchanged.
bool ProtocolList::find(const std::vector<Protocol> &protocols, char key, Protocol &protocol) {
  for (const Protocol &candidate : protocols) {
    if (candidate.offered && upper(candidate.key) == upper(key) &&
        candidate.engine != Engine::none) {
      protocol = candidate;
      return true;
    }
  }
  return false;
}
