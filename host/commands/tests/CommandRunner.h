#pragma once

#include <string>
#include <vector>

// Calls a sub-command function with words as its argv (argv[0] first).
template <typename Command> int runCommand(Command command, std::vector<std::string> words) {
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  return command(static_cast<int>(words.size()), argv.data());
}
