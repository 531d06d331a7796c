#pragma once

#include <map>
#include <string>
#include <vector>

// Runs the batch files of the plug-ins (host function 7) with a tiny interpreter of its own (see
// BatchScript): "@echo off", drive lines and cd change the current folder, and every command must
// be one of the archiver shims (ArchiverShim). Nothing runs through a shell. The current folder
// and every path a command names must lie inside the allowed folder tree (the BBS folder); a
// line that is refused stops the batch file there, a command that fails does not (as on DOS).
class BatchRunner {
public:
  struct Result {
    bool ok = false;              // every line ran and every command succeeded
    int exitCode = -1;            // of the last command; -1 when the batch file was refused
    std::vector<std::string> log; // one line per event, for the host log
    std::string callerText;       // why an upload was refused, for the caller; "" otherwise
  };

  // allowedRoot: a Linux folder.
  explicit BatchRunner(std::string allowedRoot) : allowedRoot_(std::move(allowedRoot)) {}

  // The program path of a host function 7 option text: the leading option pairs ("*W", "*Q",
  // "*N", "*Z", ...) are dropped, "*W*Q*N*ZC:\_PACKUP.BAT" gives "C:\_PACKUP.BAT".
  static std::string programOf(const std::string &option);

  // Runs a batch file named by a DOS path; it starts in the batch file's own folder.
  Result runFile(const std::string &dosPath);
  // Runs batch text starting in a DOS folder ("C:\BBS").
  Result runText(const std::string &text, const std::string &startFolder);

  // Timeout of one archiver run, seconds.
  void setTimeout(int seconds) { timeoutSeconds_ = seconds; }

private:
  bool changeFolder(const std::string &argument, std::string &error);
  bool currentLinux(std::string &linux, std::string &error) const;
  std::string currentDos() const;

  std::string allowedRoot_;
  int timeoutSeconds_ = 300;
  char drive_ = 'C';
  std::map<char, std::string> folders_; // per drive, "\" or "\BBS\QWK_WORK"
};
