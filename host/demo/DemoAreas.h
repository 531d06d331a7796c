#pragma once

#include <string>
#include <vector>

class MessageBase;

// The message areas of the demo BBS with a few messages in them:
//   1 General        mixed, read and write from level 10 (the time bank posts here)
//   2 Announcements  public only, written by level 100 and up
//   3 Private Mail   private only
//   4 Time Bank      mixed
//   5 Sysop Corner   mixed, level 100 and up
// Messages are dated today (the host clock) a few hours back; every demo caller finds one private
// message to him in Private Mail. Areas that exist already are replaced; messages are added only
// to empty areas, so running it twice adds nothing.
namespace DemoAreas {
bool create(MessageBase &base, const std::string &sysopName,
            const std::vector<std::string> &callerNames, std::string &error);
// The same on the message base of a BBS folder (created when missing).
bool create(const std::string &bbsDirectory, const std::string &sysopName,
            const std::vector<std::string> &callerNames, std::string &error);
} // namespace DemoAreas
