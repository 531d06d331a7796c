// A module for the door's tests. It greets the caller with what the host lent it, then obeys
// keys until Q: A echoes, M marks the record, T takes 30 minutes, W gives 15, L reads a line,
// B sends 0xFF and CP437, S prints without end (until the caller is gone), F tells its folders.
#include "frame/Plugin.h"

#include <unistd.h>

namespace {

struct ExitMarker {
  ExitMarker() {}
  ~ExitMarker() { HostLog(1, "probe: exit entry"); }
};
TVX_STATIC_OBJECT(ExitMarker, exitMarker, 32);

int16_t onSessionEnd(void *) {
  HostLog(1, "probe: handler kind 7");
  return 1;
}

} // namespace

int pluginMain(int, char **) {
  HostRegisterHandler(7, &onSessionEnd, nullptr);
  const uint8_t *user = hostUserRecord();
  HostPrintf("Hello %s, level %u, %d minutes, graphics %d, rip %d\n",
             reinterpret_cast<const char *>(user + 4), user[0x60] | user[0x61] << 8, HostTimeLeft(),
             hostUser().hasGraphics() ? 1 : 0, HostRipActive());
  for (;;) {
    int16_t key = HostWaitKey("ABFLMSTWQ");
    switch (key) {
    case 'A':
      HostPrintf("key A\n");
      break;
    case 'B':
      HostPrintf("\xFF\xC4\x01red\x07\n");
      break;
    case 'F': {
      char current[4096];
      HostPrintf("base=%s current=%s\n", hostBaseDirectory(),
                 getcwd(current, sizeof current) != nullptr ? current : "?");
      break;
    }
    case 'L': {
      char line[21];
      HostInput(line, 20, 0);
      HostPrintf("\n[%s]\n", line);
      break;
    }
    case 'M':
      hostUserRecord()[0x374] = 0xE1; // kbytes today 4321
      hostUserRecord()[0x375] = 0x10;
      HostUserChanged();
      HostPrintf("marked\n");
      break;
    case 'S':
      for (long i = 0; i < 10000000; ++i)
        HostPrintf("tick %ld\n", i);
      break;
    case 'T':
      HostAdjustTime(-30);
      HostPrintf("left %d\n", HostTimeLeft());
      break;
    case 'W':
      HostAdjustTime(15);
      HostPrintf("left %d\n", HostTimeLeft());
      break;
    default:
      HostPrintf("bye\n");
      return 0;
    }
  }
}
