/*
 * Wires the session of one call to its BBS: terminal, users, clock and palette go in through the
 * constructor, then the folders, node number and log path are set as fields. Reading the board is
 * a separate step that fills in the configuration and the level rows and can fail with a reason.
 */
#include "host/call/NodeSession.h"

#include "host/core/HostFiles.h"
#include "host/core/NodeFolder.h"
#include "host/storage/messages/MessageBaseFolder.h"

namespace {

Palette paletteOf(const BbsFolder &folder) {
  Palette palette;
  palette.load(HostFiles::pathIn(folder.directory(), Palette::fileName));
  return palette;
}

} // namespace

NodeSession::NodeSession(const BbsFolder &folder, Terminal &terminal, BbsUserStore &users,
                         SessionClock &clock, const Setup &setup)
    : folder_(folder), users_(users), palette_(paletteOf(folder)),
      session_(terminal, users, clock, palette_, setup.characters) {
  session_.setOutputHeld(true);
  session_.setScreenKept(setup.keepScreen);
  std::string baseError;
  messages_ = MessageBaseFolder::openOnUse(folder.directory(), baseError);
  // The session gets a bare pointer; messages_ owns the base and, being declared before session_,
  // is destroyed after it.
  session_.messages = messages_.get();
  session_.bbsDirectory = folder.directory();
  // The node's own folder; the process serving the call has made it its current directory.
  session_.baseDirectory = NodeFolder::dosDirectory(setup.node);
  session_.systemDirectory = BbsFolder::dosDirectory;
  session_.node = setup.node;
  session_.logPath =
      setup.logPath.empty() ? HostFiles::pathIn(folder.directory(), hostLog) : setup.logPath;
}

bool NodeSession::readBoard(std::string &error) {
  if (!HostFiles::readConfig(folder_.path(BbsFolder::configFile), session_.configRecord, error))
    return false;
  // An empty result is no failure here; a caller that needs levels tests for it, as
  // LocalSession::prepare does.
  session_.levelRows = HostFiles::readLevelRows(folder_.path(BbsFolder::levelFile));
  return true;
}

void NodeSession::logUserBaseRepairs() {
  users_.base().checkUp([this](int level, const std::string &text) {
    session_.logText(static_cast<int16_t>(level), text);
  });
}
