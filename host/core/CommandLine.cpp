#include "host/core/CommandLine.h"

CommandLine::CommandLine(int argc, char **argv, std::set<std::string> valueOptions,
                         std::set<std::string> switches) {
  bool onlyWords = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (onlyWords || word.size() < 3 || word.compare(0, 2, "--") != 0) {
      if (word == "--")
        onlyWords = true;
      else
        words_.push_back(word);
      continue;
    }
    std::string name = word.substr(2);
    std::string value;
    bool inlineValue = false;
    if (size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      inlineValue = true;
    }
    if (valueOptions.count(name) != 0) {
      if (!inlineValue) {
        if (i + 1 >= argc) {
          error_ = "--" + name + " needs a value";
          return;
        }
        value = argv[++i];
      }
      values_[name] = value;
      given_.insert(name);
    } else if (switches.count(name) != 0 && !inlineValue) {
      given_.insert(name);
    } else {
      error_ = "unknown option " + word;
      return;
    }
  }
}

bool CommandLine::has(const std::string &name) const {
  return given_.count(name) != 0;
}

std::string CommandLine::value(const std::string &name, const std::string &fallback) const {
  auto found = values_.find(name);
  return found == values_.end() ? fallback : found->second;
}
