#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "host/call/NodeSession.h"
#include "host/core/BbsFolder.h"
#include "host/services/Session.h"
#include "host/storage/users/BbsUser.h"
#include "host/storage/users/BbsUserStore.h"
#include "host/storage/users/LevelFile.h"

// One call at the console: the log-on with name and password (three failed
// tries end the call), the main menu of the plug-ins, and the log-off, which
// stores the caller's record and appends the call to the caller log.
//
// The session's services do all the talking; the plug-ins are started
// through runModule, so tests can run the whole call without real modules.
class LocalSession {
public:
  // Runs the module at a Linux path inside the session with its words (the
  // first its own DOS path); false with a message when it could not be
  // loaded.
  using ModuleRunner =
      std::function<bool(Session &session, const std::string &modulePath,
                         const std::vector<std::string> &words, std::string &error)>;
  // The runner of every real call: the module loaded and run in the session (runModule).
  static bool runLoadedModule(Session &session, const std::string &modulePath,
                              const std::vector<std::string> &words, std::string &error);

  struct Options {
    int node = 1;
    std::int32_t speed = 0; // written to the caller log; 0 keeps the call out of lists
    int tries = 3;          // failed log-ons before the call ends
    // Called after each failed log-on, before the caller is told; false ends the call (the
    // server bans the caller's address). It may wait to slow guessing down.
    std::function<bool()> afterFailedLogOn;
  };

  // The record number of the active user of that name whose password it is, else -1. Always
  // costs one password hash, so the time taken does not tell whether the name exists.
  // known tells whether the name is one of the user base (for the log).
  static int authenticate(BbsUserStore &store, const std::string &name, const std::string &password,
                          BbsUser &user, bool &known);

  // The call on the node's session; the password is read from the session's connection directly.
  LocalSession(NodeSession &node, ModuleRunner runModule, Options options);

  // The whole call. 0 after a call that logged on, 1 when the log-on failed
  // or the BBS files could not be read (message on the screen and in the log).
  int run();

  // The parts of run().
  bool prepare(std::string &error);
  bool logOn();
  // The log-on of a caller whose name and password were checked already (an SSH log-on).
  bool logOnAs(int number);
  void mainMenu();
  bool logOff();

  int userNumber() const { return number_; }

private:
  // What follows a good password: the day's counters, the time of the call, the greeting.
  bool begin(int number, const BbsUser &user);
  bool saveRecord();
  int dailyLimit() const;

  NodeSession &node_;
  const BbsFolder &folder_;
  Session &session_;
  Terminal &terminal_;
  BbsUserStore &store_;
  ModuleRunner runModule_;
  Options options_;
  std::vector<LevelFile::Row> levels_;
  int number_ = -1;
  BbsUser asRead_; // the record as read at log-on (the store keeps its own copy)
  LocalTime start_{};
  int usedBefore_ = 0; // minutes used earlier today
  int granted_ = 0;    // minutes this call was given at log-on
};
