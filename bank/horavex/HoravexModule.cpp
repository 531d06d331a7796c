// The plug-in's entry: the frame's run entry calls it with the words of the run.
#include "bank/horavex/BankModes.h"
#include "frame/Plugin.h"

int pluginMain(int count, char **words) {
  return horavexMain(count, words);
}
