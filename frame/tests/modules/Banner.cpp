// The smallest module: greets through the host.
#include "frame/Plugin.h"

int pluginMain(int, char **) {
  HostPrintf("\x07Hello\n");
  return 0;
}
