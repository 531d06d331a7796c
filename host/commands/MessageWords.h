#pragma once
// The words of the sysop's message base commands (area and messages), read by the commands'
// option parser: the options with a value by name, the switches, and the other words in order.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace MessageWords {

struct Words {
  std::map<std::string, std::string> options;
  std::vector<std::string> plain;
  bool help = false;
  bool text = false;
  bool utf8 = false;
  bool cp437 = false;
  std::string error;
};

Words parseWords(int argc, char **argv, std::set<std::string> valueOptions);
// An area number: up to five digits.
bool parseNumber(const std::string &text, int &number);
// Says what is wrong, then the usage, on standard error; the exit code of bad words.
int badWords(const std::string &error, const char *usage);

} // namespace MessageWords
