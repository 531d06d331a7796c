#include "host/core/CommandLine.h"

#include <algorithm>

CommandLine::CommandLine(int argc, char **argv, std::set<std::string> valueOptions,
                         std::set<std::string> switches)
    : CommandLine(argc, argv, Grammar{std::move(valueOptions), std::move(switches), {}, false}) {}

CommandLine::CommandLine(int argc, char **argv, const Grammar &grammar) {
  bool onlyWords = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    std::string spelling = word;
    std::string value;
    bool inlineValue = false;
    if (word.compare(0, 2, "--") == 0) {
      if (size_t equals = word.find('='); equals != std::string::npos) {
        spelling = word.substr(0, equals);
        value = word.substr(equals + 1);
        inlineValue = true;
      }
    }
    auto alias = grammar.aliases.find(spelling);
    bool isOption =
        alias != grammar.aliases.end() || (word.size() >= 3 && word.compare(0, 2, "--") == 0);
    if (onlyWords || !isOption) {
      if (!onlyWords && word == "--")
        onlyWords = true;
      else
        words_.push_back(word);
      if (grammar.firstWordEndsOptions && !words_.empty())
        onlyWords = true;
      continue;
    }
    std::string name = alias != grammar.aliases.end() ? alias->second : spelling.substr(2);
    if (grammar.valueOptions.count(name) != 0) {
      if (!inlineValue) {
        if (i + 1 >= argc) {
          error_ = word + " needs a value";
          missing_ = {name, "", word};
          return;
        }
        value = argv[++i];
      }
      values_[name] = value;
      given_.push_back({name, value, spelling});
    } else if (grammar.switches.count(name) != 0 && !inlineValue) {
      given_.push_back({name, "", spelling});
    } else {
      error_ = "unknown option " + word;
      return;
    }
  }
}

bool CommandLine::has(const std::string &name) const {
  return std::any_of(given_.begin(), given_.end(),
                     [&name](const Given &given) { return given.name == name; });
}

std::string CommandLine::value(const std::string &name, const std::string &fallback) const {
  auto found = values_.find(name);
  return found == values_.end() ? fallback : found->second;
}
