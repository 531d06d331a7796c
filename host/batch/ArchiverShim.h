#pragma once

#include <string>
#include <vector>

#include "host/batch/ArchiveScan.h"

// The DOS archivers the plug-ins' batch files name, over the Debian archivers:
//
// | command                          | runs                                                  |
// |----------------------------------|-------------------------------------------------------|
// | pkzip [-a|-m|-u|-f] ARC FILES    | zip -q -j -X [-m|-u|-f] ARC -- FILES (a new archive    |
// |                                  | with -a or -m: the same, written by ZipWriter)        |
// | pkunzip [-o|-n] ARC              | unzip -qq -o -j -X ARC, through SafeExtract           |
// | arj a|m|u|f [-y] [-e] ARC FILES  | arj a|m|u|f -y -e ARC FILES                           |
// | arj e|x [-y] ARC                 | arj e -y -2h ARC, through SafeExtract (no folders)    |
// | pkpak [-a|-m|-u|-f] ARC FILES    | arc a|m|u|f wn ARC FILES                              |
// | pkunpak [-r|-o] ARC              | arc xwno ARC, through SafeExtract                     |
//
// ARC is a DOS path (with a drive, from the root of the current drive, or relative to the
// current folder); without an extension it gets .ZIP, .ARJ or .ARC. FILES are DOS wildcard
// patterns without folders, matched ignoring case against the plain files of the current
// folder (never the archive itself). Every path must lie inside the folder tree the runner
// allows; unpacking writes only into the current folder. Any other option is refused.
class ArchiverShim {
public:
  struct Plan {
    enum class Action { pack, unpack } action = Action::pack;
    ArchiveScan::Kind kind = ArchiveScan::Kind::zip;
    std::vector<std::string> argv; // pack: the whole command; unpack: unused
    // pack: a new ZIP archive (none there yet, pkzip -a or -m) is written by the host's
    // ZipWriter instead of the command, with the same result; these are its files and
    // whether they are removed once it is written.
    bool inHost = false;
    std::vector<std::string> files; // Linux paths, in the archive's order
    bool move = false;
    std::string archive;   // Linux path
    bool overwrite = true; // unpack
  };

  struct Folder {
    std::string dos;   // the batch file's current folder as a DOS path, "C:\BBS\QWK_WORK"
    std::string linux; // the same folder on Linux
  };

  // True when the first word names one of the shims (pkzip, PKZIP.EXE, ...).
  static bool isShim(const std::string &command);

  // Builds the plan of a command line; false with a message on a refused or bad command.
  static bool plan(const std::vector<std::string> &words, const Folder &current,
                   const std::string &allowedRoot, Plan &plan, std::string &error);

  // Lies path (a Linux path that need not exist yet) inside root (an existing folder)?
  static bool isInside(const std::string &path, const std::string &root);
};
