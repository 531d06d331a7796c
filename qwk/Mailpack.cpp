// Mailpack, the QWK offline mail door: the plug-in's entry. The door's state is the module's one
// static object, built by the init entry and destroyed by the exit entry.
#include "frame/Plugin.h"
#include "qwk/Door.h"

TVX_STATIC_OBJECT(Door, door, 32);

int pluginMain(int count, char **words) {
  return door->run(count, words);
}
