// The host's PROTOCOL.TVX over any bytes: every whole record is read (a short last one is
// dropped), names end within their field, and a protocol found for a key is offered, has that
// key (ignoring case) and an engine the host can run.
#include "host/transfer/ProtocolList.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

void fuzzHostProtocolList(const uint8_t *data, size_t size) {
  Scratch::makeFolder("HOSTPROT");
  Scratch::writeFile("HOSTPROT/PROTOCOL.TVX",
                     std::string(reinterpret_cast<const char *>(data), size));
  std::vector<ProtocolList::Protocol> protocols;
  FUZZ_CHECK(ProtocolList::load(Scratch::path("HOSTPROT/PROTOCOL.TVX"), protocols),
             "an existing list loads");
  FUZZ_CHECK(protocols.size() == size / ProtocolList::recordSize, "not every whole record read");
  for (const ProtocolList::Protocol &protocol : protocols) {
    FUZZ_CHECK(protocol.name.size() <= ProtocolLayout::name.width, "a name beyond its field");
    FUZZ_CHECK(protocol.name.find('\0') == std::string::npos, "a name with a zero byte");
  }
  for (int key = 0; key < 256; ++key) {
    ProtocolList::Protocol found;
    if (!ProtocolList::find(protocols, static_cast<char>(key), found))
      continue;
    FUZZ_CHECK(found.offered, "a protocol that is not offered was found");
    FUZZ_CHECK(found.engine != ProtocolList::Engine::none, "a protocol without an engine");
    FUZZ_CHECK(std::toupper(static_cast<unsigned char>(found.key)) ==
                   std::toupper(static_cast<unsigned char>(key)),
               "a protocol of another key");
  }
}

FuzzRegistration registration("protocol_list_host", fuzzHostProtocolList);

} // namespace
