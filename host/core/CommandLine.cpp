/*
 * Sorts a command line in one pass into options with values, switches and plain words, and stops
 * at the first fault with everything read before it kept. Each word is first classified, by the
 * grammar's own function or the standard style, and then its name is checked against the grammar's
 * two sets.
 */
#include "host/core/CommandLine.h"

#include <algorithm>

CommandLine::CommandLine(int argc, char **argv, std::set<std::string> valueOptions,
                         std::set<std::string> switches)
    : CommandLine(argc, argv,
                  Grammar{std::move(valueOptions), std::move(switches), {}, false, {}}) {}

namespace {

// "--name value", "--name=value" and the grammar's other spellings.
CommandLine::Spelling standardSpelling(const std::string &word,
                                       const std::map<std::string, std::string> &aliases) {
  using Kind = CommandLine::Spelling::Kind;
  CommandLine::Spelling spelling;
  std::string named = word;
  if (word.compare(0, 2, "--") == 0) {
    if (size_t equals = word.find('='); equals != std::string::npos) {
      named = word.substr(0, equals);
      spelling.value = word.substr(equals + 1);
      spelling.hasValue = true;
    }
  }
  // The lookup uses the part before "=" and needs no leading "--": with {"-h", "help"} the word -h
  // gives the name help, while -x without an alias ends as a plain word.
  if (auto alias = aliases.find(named); alias != aliases.end()) {
    spelling.kind = Kind::Option;
    spelling.name = alias->second;
  } else if (word.size() >= 3 && word.compare(0, 2, "--") == 0) {
    spelling.kind = Kind::Option;
    spelling.name = named.substr(2);
  } else {
    spelling = {};
  }
  return spelling;
}

} // namespace

CommandLine::CommandLine(int argc, char **argv, const Grammar &grammar) {
  using Kind = Spelling::Kind;
  bool onlyWords = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    Spelling spelling = onlyWords          ? Spelling{}
                        : grammar.spelling ? grammar.spelling(word)
                                           : standardSpelling(word, grammar.aliases);
    if (spelling.kind == Kind::Word) {
      // Just the first "--" is swallowed; a second one comes here with onlyWords set and is
      // stored.
      if (!onlyWords && word == "--")
        onlyWords = true;
      else
        words_.push_back(word);
      if (grammar.firstWordEndsOptions && !words_.empty())
        onlyWords = true;
      continue;
    }
    if (spelling.kind == Kind::Fault) {
      error_ = spelling.name;
      return;
    }
    const std::string &name = spelling.name;
    if (grammar.valueOptions.count(name) != 0) {
      // "--name=" counts as having a value, an empty one. A bare option takes the next word
      // whatever it looks like, so "--title --web" gives title the value "--web".
      if (!spelling.hasValue) {
        if (i + 1 >= argc) {
          error_ = word + " needs a value";
          missing_ = {name, "", word};
          return;
        }
        spelling.value = argv[++i];
      }
      values_[name] = spelling.value;
      given_.push_back({name, spelling.value, word});
    } else if (grammar.switches.count(name) != 0 && !spelling.hasValue) {
      given_.push_back({name, "", word});
    } else {
      // A switch with a value written into it, as in "--web=1", also ends here.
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
