#pragma once
// What the board tells a door about the call, from whichever drop file it wrote. Only the facts
// the door uses are kept; the password some formats carry is skipped when the file is read and
// never lands here.
#include <cstdint>
#include <string>

enum class DropFormat { None, Door32, DoorSys, DorInfo, Chain };
enum class DropComm { Local, Serial, Telnet };
enum class Emulation { Ascii, Ansi, Avatar, Rip };

struct DropFile {
  // The longest call the door accepts, in minutes: a day. Boards that write more mean
  // "unlimited".
  static constexpr int maximumMinutes = 24 * 60;

  DropFormat format = DropFormat::None;
  DropComm comm = DropComm::Local;
  int handle = -1;             // the comm or socket handle the board gave; -1: none
  std::int32_t baud = 0;       // 0: local
  std::string bbsName;         // the board's name (or software)
  std::int32_t userNumber = 0; // the board's record number of the caller, from 1; 0: not given
  std::string realName;
  std::string alias;
  int level = 0;       // security level, 0 to 65535
  int minutesLeft = 0; // 0 to maximumMinutes
  Emulation emulation = Emulation::Ansi;
  int node = 0;        // 0: not given
  int screenLines = 0; // 0: not given
  std::string sysopName;
  std::string location;

  // The name the caller is known by on the board: the alias, else the real name.
  const std::string &callerName() const { return alias.empty() ? realName : alias; }
};

// The format's usual file name, for messages.
const char *dropFormatName(DropFormat format);
