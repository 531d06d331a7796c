#pragma once
// Loading and running plug-in modules.
//
// A module is checked before anything in it runs: it must export the frame's header with
// interface version 200 and the "TX" word, and its host-call table and data block must still
// hold the patterns a module is built with (every entry 0x87654321, every data word 0xABCD). A
// file that is not such a module is refused with a message; nothing of it is called.
#include "contract/PluginHeader.h"
#include "host/services/Session.h"

#include <string>
#include <vector>

class ModuleLoader {
public:
  ModuleLoader() = default;
  ~ModuleLoader() { unload(); }
  ModuleLoader(const ModuleLoader &) = delete;
  ModuleLoader &operator=(const ModuleLoader &) = delete;

  // Loads and checks the module file; false with a message in error().
  bool load(const std::string &linuxPath);
  // Puts the patterns back and unloads the module.
  void unload();

  PluginHeader *header() const { return moduleHeader; }
  const std::string &error() const { return message; }

private:
  bool refuse(const std::string &why);

  void *handle = nullptr;
  PluginHeader *moduleHeader = nullptr;
  std::string path;
  std::string message;
};

struct ModuleRun {
  bool loaded = false; // false: refused, see error
  int16_t result = 0;  // what the run entry answered (0, or -1 from an early exit)
  SessionEnd end = SessionEnd::None;
  std::string error;
};

// Runs one module for the session: loads it, fills its host-call table and data block from the
// session, writes the node number over "TX", calls the init entry, the run entry with the words
// (the first word the module's own DOS path), on a hang-up or time-out the handlers of event
// kind 7, the exit entry, and unloads it. The caller saves the user record afterwards.
ModuleRun runModule(Session &session, const std::string &linuxPath,
                    const std::vector<std::string> &words);

// The steps of runModule, for a module that is loaded already or linked into the program (the
// in-process test host of frame/testing runs the plug-in code of a test binary so).
// Fills the module's host-call table and data block from the session and writes the node number
// over "TX".
void connectModule(PluginHeader &header, Session &session);
// The data block's part of it: what the session lends the module, where it lies now.
void fillDataBlock(HostDataBlock &block, Session &session);
// Runs a connected module: init entry, run entry with the words, endModuleRun, exit entry.
ModuleRun runConnectedModule(Session &session, PluginHeader &header,
                             const std::vector<std::string> &words);
// What the host does when the run entry has returned: the posts of the run are stored (dropped
// when a hang-up or the time limit ended it), no service leaves through the early exit any more,
// and after a hang-up or time-out the handlers of event kind 7 are called.
void endModuleRun(Session &session);
