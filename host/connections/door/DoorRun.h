#pragma once
// One door call: the drop file is read, the caller's connection opened (standard I/O or a telnet
// socket), the caller found in or added to the BBS's user base, the module run in a session with
// the drop file's time, and at the end the record saved, MODUSER.DAT written beside the drop file
// when the time or the level changed, and the call added to the door ledger. A hang-up (carrier
// loss, a signal, the idle time-out) or the end of the time ends the plug-in through the early
// exit, runs its kind-7 handler and its exit entry, and the record is saved all the same.
//
// Everything the door has to say goes to the per-node log Door<NODE>.Log in the BBS folder, and
// errors also to the caller; nothing goes to standard error.
#include "host/connections/door/DoorOptions.h"
#include "host/connections/door/DropFile.h"
#include "host/core/BbsFolder.h"

#include <memory>
#include <string>

class DoorTerminal;

class DoorRun {
public:
  explicit DoorRun(DoorOptions options);
  ~DoorRun();

  int execute();

  // The per-node log file of a BBS folder.
  static std::string logPath(const std::string &directory, int node);

private:
  bool loadDropFile();
  bool openConnection();
  int runCall();
  void log(int level, const std::string &text);
  // Logs the error, tells the caller and gives the exit code 1.
  int fail(const std::string &text);

  DoorOptions options;
  BbsFolder folder;
  DropFile drop;
  std::string dropFilePath; // empty: a local call without a drop file
  int node = 1;
  int socketFd = -1;
  bool ownSocket = false;
  std::unique_ptr<DoorTerminal> terminal;
};
