#pragma once

#include <string>

// The folder of one BBS and the names of the files in it. All data of a BBS
// lives in one folder, which the host maps as drive C: for the plug-ins, so
// their system and base directory is C:\.
//
// | file          | what it holds                                             |
// |---------------|-----------------------------------------------------------|
// | Config.Tvx    | the host configuration, one record of 2000 bytes          |
// | Users.Tvx     | the host's user file: 1331-byte records, the truth        |
// | UsersTx.Bbs   | user extension records of 711 bytes, kept in step         |
// | UsersIdx.Bbs  | user index records of 8 bytes (name checksum), in step    |
// | Levels.Tvx    | the access-level table, rows of 28 bytes                  |
// | PROTOCOL.TVX  | the transfer protocols, records of 670 bytes              |
// | BINLOG.TX     | the caller log, one 200-byte record per call              |
// | Horavex.Ini   | the time bank's rules (beside horavex.so)                 |
// | Horavex.Bin   | the time bank's bankbook, 128-byte records                |
// | Screens/      | screen files NAME.ANS (ANSI callers) and NAME.ASC         |
// | *.so          | the plug-in modules                                       |
//
// Names are matched ignoring letter case by the one rule of the DOS path layer
// (DosPath::findEntry), so the host, HoraUtil and the plug-ins always open the
// same file, also when two spellings of a name lie side by side.
class BbsFolder {
public:
  static constexpr const char *configFile = "Config.Tvx";
  static constexpr const char *userFile = "Users.Tvx";
  static constexpr const char *extensionFile = "UsersTx.Bbs";
  static constexpr const char *indexFile = "UsersIdx.Bbs";
  static constexpr const char *levelFile = "Levels.Tvx";
  static constexpr const char *protocolFile = "PROTOCOL.TVX";
  static constexpr const char *callerLogFile = "BINLOG.TX";
  static constexpr const char *bankRulesFile = "Horavex.Ini";
  static constexpr const char *bankbookFile = "Horavex.Bin";
  static constexpr const char *screenFolder = "Screens";
  // The DOS path of the folder as the plug-ins see it.
  static constexpr const char *dosDirectory = "C:\\";
  static constexpr char dosDrive = 'C';

  // The folder is resolved once, here: a relative directory is taken from the
  // working directory now, so a later change of the working directory (a
  // node's own folder) and the drive mapping see the same absolute folder.
  explicit BbsFolder(std::string directory);
  // The absolute, normalised form of a directory, without a trailing slash
  // ("." for the working directory when it cannot be found).
  static std::string absolute(const std::string &directory);

  // The absolute Linux path of the folder, without a trailing slash.
  const std::string &directory() const { return directory_; }
  // The Linux path of a file or folder in it: an existing entry whose name
  // matches ignoring case (an exact match first), else the name as spelt.
  std::string path(const std::string &name) const;
  // True when the folder holds a configuration file: a BBS lives here.
  bool holdsBbs() const;
  // Sets TVX_DRIVES so that drive C: is this folder (the plug-ins' view);
  // other drives of the variable stay. The folder is made absolute first.
  void mapDrive() const;

private:
  std::string directory_;
};
