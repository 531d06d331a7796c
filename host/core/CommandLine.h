#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// The words of a sub-command: options "--name value" or "--name=value",
// switches "--name" and the other words in order. Which options take a value
// and which are switches is given up front, so a typo is reported instead of
// being taken for a word.
class CommandLine {
public:
  CommandLine(int argc, char **argv, std::set<std::string> valueOptions,
              std::set<std::string> switches);

  // False when a word was an unknown option or an option lacked its value;
  // error() tells which.
  bool isValid() const { return error_.empty(); }
  const std::string &error() const { return error_; }

  bool has(const std::string &name) const;
  // The option's value, or fallback when it was not given.
  std::string value(const std::string &name, const std::string &fallback = "") const;
  const std::vector<std::string> &words() const { return words_; }

private:
  std::map<std::string, std::string> values_;
  std::set<std::string> given_;
  std::vector<std::string> words_;
  std::string error_;
};
