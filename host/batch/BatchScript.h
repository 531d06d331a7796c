#pragma once

#include <string>
#include <vector>

// The batch files the host runs for the plug-ins (host function 7), parsed: "@echo off" (or
// "echo off"), a drive line "C:", "cd PATH" (also "cd\PATH" and "chdir"), "rem" comments, empty
// lines, and archiver commands. Words are separated by blanks; there are no variables, quotes,
// redirections or pipes: a line holding any of %, <, > or | is refused, and so is every line
// that is none of the above.
class BatchScript {
public:
  struct Statement {
    enum class Kind { echoOff, drive, changeDirectory, command } kind;
    std::string argument;           // the drive letter, or the cd path
    std::vector<std::string> words; // a command's words
    int line = 0;                   // 1-based line number
  };

  // False with a message naming the line when the text holds a line that is not understood.
  static bool parse(const std::string &text, std::vector<Statement> &statements,
                    std::string &error);
};
