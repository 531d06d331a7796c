/*
 * Offers the host's protocols by key letter and stores the caller's pick in his settings, which
 * stay as they were when he presses Enter or the list cannot be loaded.
 */
#include "qwk/ProtocolMenu.h"

#include "frame/HostServices.h"
#include "qwk/OfferedProtocols.h"

namespace ProtocolMenu {

void run(DoorContext &door) {
  HostPrintf("\n\x0c\n\x02Select Default Protocol:\n\n");
  OfferedProtocols list;
  if (!list.load(door.systemDirectory.text()))
    return;
  // Filled in the loop that prints the menu, so the keys passed to the host match the ones shown.
  String keys;
  for (const OfferedProtocols::Protocol &protocol : list.offered()) {
    keys.append(protocol.key);
    HostPrintf("  \x07<\x03%c\x07> \x06%s\n", protocol.key, protocol.name.text());
  }
  keys.append('\r');
  HostPrintf("\n\n\x07Select Protocol: ");
  char key = static_cast<char>(HostWaitKey(keys.text()));
  if (key == '\r')
    return;
  door.settings.setProtocolKey(key);
  HostLog(1, "Protocol changed to '%c'", key);
  HostPrintf("\x03%s\n\n\x07Press [\x03"
             "Enter\x07] to continue.\t",
             list.nameOf(key).text());
}

} // namespace ProtocolMenu
