// A module for the server's tests: changes the caller's record, registers a handler for the end
// of the session (event kind 7) and waits for keys until Q. A caller who hangs up meanwhile
// leaves through the run entry's early exit; the log then shows the handler and the exit entry.
#include "frame/Plugin.h"

namespace {

struct ExitMarker {
  ExitMarker() { HostLog(1, "hang-up probe: built"); }
  ~ExitMarker() { HostLog(1, "hang-up probe: exit entry"); }
};
TVX_STATIC_OBJECT(ExitMarker, exitMarker, 32);

int16_t onSessionEnd(void *data) {
  HostLog(1, "hang-up probe: handler %s", static_cast<const char *>(data));
  return 1;
}
char handlerData[] = "kind 7";

// The byte of the record the probe changes: kbytes downloaded today, low byte.
constexpr int changedOffset = 0x374;

} // namespace

int pluginMain(int, char **) {
  hostUserRecord()[changedOffset] = 77;
  HostRegisterHandler(7, &onSessionEnd, handlerData);
  HostPrintf("probe ready\n");
  for (;;) {
    int16_t key = HostWaitKey("ABQ");
    HostLog(1, "hang-up probe: key %c", key);
    if (key == 'Q')
      break;
  }
  HostLog(1, "hang-up probe: returned");
  return 0;
}
