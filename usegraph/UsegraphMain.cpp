// The Usegraph plug-in module.
#include "frame/Plugin.h"
#include "usegraph/Usegraph.h"

int pluginMain(int count, char **words) {
  return runUsegraph(count, words);
}
