// The door's reading of PROTOCOL.TVX over any bytes, and its protocol menu with any keys: the
// offered list holds only offered records in file order, the name of a key is the first offered
// one's, and the menu ends whatever the caller presses, leaving the caller's protocol key either
// as it was or one of the offered keys.
#include "frame/testing/TestHost.h"
#include "qwk/DoorContext.h"
#include "qwk/OfferedProtocols.h"
#include "qwk/ProtocolMenu.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cctype>
#include <string>

namespace {

void fuzzQwkProtocolList(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  std::string keys = input.until(0);
  std::string list = input.rest();
  Scratch::makeFolder("QWKPROT");
  Scratch::writeFile("QWKPROT/PROTOCOL.TVX", list);

  TestHost host;
  host.systemDirectory = "C:\\QWKPROT\\";
  host.setKeys(keys);
  host.publish();

  OfferedProtocols protocols;
  FUZZ_CHECK(protocols.load("C:\\QWKPROT\\"), "an existing list loads");
  size_t offered = 0;
  for (size_t at = 0; at + OfferedProtocols::recordSize <= list.size();
       at += OfferedProtocols::recordSize)
    if (ProtocolRecord(reinterpret_cast<const uint8_t *>(list.data()) + at).isOffered() &&
        ProtocolRecord(reinterpret_cast<const uint8_t *>(list.data()) + at).key() != 0)
      ++offered;
  FUZZ_CHECK(protocols.offered().size() == offered, "another number of offered protocols");
  for (const OfferedProtocols::Protocol &protocol : protocols.offered()) {
    FUZZ_CHECK(protocol.name.length() <= ProtocolLayout::name.width, "a name beyond its field");
    String first = protocols.nameOf(protocol.key);
    for (const OfferedProtocols::Protocol &earlier : protocols.offered()) {
      if (std::toupper(static_cast<unsigned char>(earlier.key)) ==
          std::toupper(static_cast<unsigned char>(protocol.key))) {
        FUZZ_CHECK(first.compare(earlier.name) == 0 && first.length() == earlier.name.length(),
                   "the name of a key is not the first offered one's");
        break;
      }
    }
  }

  DoorContext door(host.userRecord.data());
  door.systemDirectory = "C:\\QWKPROT\\";
  door.settings.setProtocolKey('Z');
  ProtocolMenu::run(door);
  char key = door.settings.protocolKey();
  bool known = key == 'Z';
  for (const OfferedProtocols::Protocol &protocol : protocols.offered())
    known = known || std::toupper(static_cast<unsigned char>(protocol.key)) ==
                         std::toupper(static_cast<unsigned char>(key));
  FUZZ_CHECK(known, "the menu set a key that is not offered");
}

FuzzRegistration registration("protocol_list_qwk", fuzzQwkProtocolList);

} // namespace
