// The Lastcall plug-in module.
#include "frame/Plugin.h"
#include "lastcall/LastCallers.h"

int pluginMain(int count, char **words) {
  return runLastcall(count, words);
}
