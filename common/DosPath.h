#pragma once

#include <string>

// The DOS path layer: the system builds and keeps DOS paths (C:\Tx\Userstx.Bbs);
// this layer turns them into Linux paths and runs the file-system operations
// that take a path (DataFile and FileFinder open and search through it).
//
// Drives. The environment variable TVX_DRIVES maps drive letters to Linux
// folders: "C=/srv/bbs;D=/tmp/x" (letters ignore case; entries separated by
// ";"). A path with a drive letter that is not in the table fails with
// dosInvalidDrive (15). The table is read again whenever the variable changes.
//
// Current directory. The Linux working directory is the current directory.
// When it lies inside a mapped drive (the longest matching root wins), that
// drive is the current drive and its directory below the root the drive's
// current directory. So:
//   C:\A\B      the drive's root, then A and B
//   C:A\B       the current directory when it lies on C:, else the root of C:
//   \A\B        the root of the current drive; with no current drive the
//               Linux root
//   /a/b        a Linux absolute path (argv[0], getcwd, the environment):
//               from the Linux root, components matched as below
//   A\B         the current directory
//
// Components. "\" and "/" both separate; empty components and "." collapse;
// ".." goes up but never above the drive's root. Each component is matched
// against the existing entries ignoring letter case. On a drive (also when
// the path is a Linux path into a drive's folder) one rule holds whatever the
// spelling asked for: when several entries match (UsersTx.Bbs and
// USERSTX.BBS side by side), the first in byte order is the file, so the
// host, HoraUtil and the plug-ins always meet in the same one (see
// findEntry). Outside every drive a Linux name that exists as spelt is taken
// as it is, else the same rule applies. A component that does not
// exist is used as spelt (so a new file is created with the name the caller
// gave), and so is every component after it. Missing directories are never
// created on the way: an operation below a missing directory fails with
// dosPathNotFound (3).
//
// Every operation returns 0 or a DOS error code (common/DosError.h).
class DosPath {
public:
  struct Resolved {
    std::string linuxPath;        // the whole path
    std::string directory;        // the Linux directory that holds the last component
    std::string lastComponent;    // the last component as matched (or as spelt)
    bool directoryExists = false; // every directory on the way exists
    bool exists = false;          // the last component exists
  };

  // Resolves a whole path. Fails only for a path with an unmapped drive or an
  // empty path (dosPathNotFound).
  static int resolve(const char *dosPath, Resolved &out);
  // Resolves every component but the last, which is kept as spelt (for a
  // directory search with a wildcard pattern).
  static int resolveDirectory(const char *dosPath, Resolved &out);
  // Shortcut: the Linux path, or "" on failure.
  static std::string toLinux(const char *dosPath);
  // The DOS path of a Linux path that lies inside a mapped drive ("C:\A\B"),
  // with the Linux spelling of the components; false when no drive holds it.
  static bool toDos(const std::string &linuxPath, std::string &dosPath);

  // Whether a DOS wildcard pattern matches a Linux name, ignoring case. The
  // name and the pattern are split at their last "." into name and extension
  // and each part is matched on its own: "*" matches any run of characters
  // (also none), "?" one character or nothing at the end of the part, so
  // "*.*" matches every name, "*." the names without an extension and "*"
  // (no extension in the pattern) also only those.
  static bool matchesPattern(const char *pattern, const char *name);

  // The drive letter a DOS path names ("C:\\A" and "c:A" name C), or 0 for a
  // path without one.
  static char driveOf(const char *dosPath);
  // Whether TVX_DRIVES maps the drive letter to a folder.
  static bool isMapped(char letter);

  // The one rule for finding a name in a Linux folder: among the entries
  // equal to name ignoring letter case, the first in byte order, whatever
  // the spelling of name. False when none matches. Everything that looks up
  // the BBS's files by name (this layer, the host) goes through it.
  static bool findEntry(const std::string &linuxDirectory, const std::string &name,
                        std::string &entry);

  static bool exists(const char *dosPath);
  static bool isDirectory(const char *dosPath);
  static int removeFile(const char *dosPath);
  // Renames (moves) a file or directory. As on DOS an existing target is not
  // replaced (dosAccessDenied); changing only the letter case of a name works.
  static int rename(const char *fromDosPath, const char *toDosPath);
  static int makeDirectory(const char *dosPath);
  static int removeDirectory(const char *dosPath);
};
