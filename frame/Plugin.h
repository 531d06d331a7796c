#pragma once
// What a plug-in module provides: its main function, called by the run entry with the word count
// and the words (first the module's own path, then its command-line words). Whatever it returns,
// the host sees 0.
//
//   #include "frame/Plugin.h"
//   int pluginMain(int count, char** words) { HostPrintf("Hello\n"); return 0; }
#include "frame/HostData.h"
#include "frame/HostServices.h"
#include "frame/StaticObject.h"

int pluginMain(int count, char **words);
