#pragma once
// The session of one call on a node of a BBS, built the one way for every command that serves a
// caller (run, local, serve, door): the Session over the caller's terminal with the BBS's palette
// and message base, its folders as drive C: shows them, the node and the host log. Output is held
// back for few large writes; the screen model is kept only when asked for.
#include <memory>
#include <string>

#include "host/core/BbsFolder.h"
#include "host/services/Session.h"
#include "host/services/SessionClock.h"
#include "host/storage/messages/SqliteMessageBase.h"
#include "host/storage/users/BbsUserStore.h"
#include "host/terminal/Palette.h"
#include "host/terminal/Terminal.h"

class NodeSession {
public:
  struct Setup {
    int node = 1;
    CharacterSet characters = CharacterSet::Utf8;
    bool keepScreen = false; // the screen model, for a command that shows the screen at the end
    std::string logPath;     // empty: the host log in the BBS folder
  };
  static constexpr const char *hostLog = "Tvxhost.Log";

  // A BBS without a message base runs its modules all the same: they see no areas. The base is
  // opened when a service first needs it.
  NodeSession(const BbsFolder &folder, Terminal &terminal, BbsUserStore &users, SessionClock &clock,
              const Setup &setup);
  NodeSession(const NodeSession &) = delete;
  NodeSession &operator=(const NodeSession &) = delete;

  Session &session() { return session_; }
  const BbsFolder &folder() const { return folder_; }
  BbsUserStore &users() { return users_; }

  // Reads the configuration record and the level table into the session; false with the reason
  // when the configuration is missing or short (a missing level table leaves no rows).
  bool readBoard(std::string &error);
  // The repairs of the user base at the start of the call go to the session's host log.
  void logUserBaseRepairs();

private:
  const BbsFolder &folder_;
  BbsUserStore &users_;
  Palette palette_; // before the session, which translates through it
  std::unique_ptr<SqliteMessageBase> messages_;
  Session session_;
};
