#pragma once
// The words of `tvxhost door`: our own spellings (--dir, --socket N, ...) and the ones sysops
// know from door kits: -D/-DROPFILE file-or-folder, -N/-NODE n, -L/-LOCAL, -SOCKET n/-HANDLE n,
// -MAXTIME m, with "-" or "/" and in any letter case, and the joined forms /Dpath, -N3. The
// first word that is no option is the module; the words after it are the plug-in's. "--" ends
// the options (for a module path that starts with /D or /N).
#include "host/terminal/AnsiTranslator.h"

#include <string>
#include <vector>

struct DoorOptions {
  static constexpr int defaultIdleSeconds = 200;

  std::string directory;  // the BBS folder
  std::string dropPath;   // the drop file or its folder; empty: the current folder
  int node = 0;           // 0: the drop file's, else 1
  bool local = false;     // a sysop at the console: no drop file needed
  int socket = -1;        // the caller's telnet socket; -1: standard input and output
  int port = 0;           // connect to the caller's telnet on this loopback port; 0: none
  int maximumMinutes = 0; // caps the time of the call; 0: none
  int idleSeconds = defaultIdleSeconds; // 0: no idle time-out
  CharacterSet characters = CharacterSet::Cp437;
  bool help = false;
  std::string module;
  std::vector<std::string> words;

  // Parses argv[1..] (argv[0] is "door"). False with a sentence in error.
  static bool parse(int argc, char **argv, DoorOptions &options, std::string &error);
  static const char *usage();
};
