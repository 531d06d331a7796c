#pragma once

#include <string>
#include <vector>

#include "host/core/BbsFolder.h"
#include "host/storage/users/BbsUser.h"

// Builds a ready demo BBS in a folder: the configuration, the level table,
// the sysop and a few callers with passwords, the protocol list, a caller log
// with six weeks of calls on three nodes, the time bank's rules and a
// bankbook with some six weeks of history that fits the accounts, the screen
// files, the message areas with a few messages, and the plug-in modules.
class DemoBbs {
public:
  struct Options {
    std::string sysopName = "Sysop";
    std::string sysopPassword = "demo";
    std::string callerPassword = "caller";
    // Folder the plug-in modules (lastcall.so, usegraph.so, horavex.so,
    // mailpack.so) are copied from; empty: none.
    std::string moduleFolder;
    // Replace the files of a BBS already in the folder.
    bool force = false;
  };

  // The configuration texts of the demo.
  static constexpr const char *bbsName = "Talvenix Demo BBS";
  static constexpr const char *location = "Oulu, Finland";
  static constexpr const char *phone = "+358-8-555-0100";
  static constexpr const char *packetId = "TVXDEMO";

  DemoBbs(const BbsFolder &folder, Options options);

  // Writes everything; false with a message in error when something could
  // not be made. A folder that holds a BBS is left alone unless force is set.
  bool create(std::string &error);

  // The callers the demo makes besides the sysop.
  static std::vector<std::string> callerNames();
  // Names of the modules copied by the last create().
  const std::vector<std::string> &copiedModules() const { return copiedModules_; }

  // The modules folder of the build the running program belongs to
  // (build/modules beside build/host/tvxhost), or "" when there is none.
  static std::string buildModuleFolder();

private:
  bool writeFile(const std::string &name, const std::string &bytes, std::string &error);
  bool writeConfig(std::string &error);
  bool writeUsersAndLog(std::string &error);
  bool writeBankbook(std::string &error);
  bool writeScreens(std::string &error);
  bool writeMessageAreas(std::string &error);
  bool makeHostKey(std::string &error);
  bool copyModules(std::string &error);
  void removeOldFiles();

  BbsFolder folder_;
  Options options_;
  std::vector<std::string> copiedModules_;
};
