#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The words of a sub-command of tvxhost, the one parser of them all: options "--name value" or
// "--name=value", switches "--name" and the other words in order; "--" makes the next words
// words. Which options take a value and which are switches is given up front, so a typo is
// reported instead of being taken for a word. A grammar may add other spellings of an option
// ("-h" for --help) and let the first word end the options (the words after a module name are
// the module's own).
class CommandLine {
public:
  // What a word of the command line is. An option's name that is no option of the grammar is
  // reported as unknown; a fault is reported with its own text.
  struct Spelling {
    enum class Kind { Word, Option, Fault } kind = Kind::Word;
    std::string name;  // the option's name, or the fault's text
    std::string value; // a value written into the word
    bool hasValue = false;
  };
  struct Grammar {
    std::set<std::string> valueOptions;
    std::set<std::string> switches;
    // Other spellings as typed, and the option each stands for: {"-h", "help"}.
    std::map<std::string, std::string> aliases;
    // The first word ends the options: every word after it is a word.
    bool firstWordEndsOptions = false;
    // Reads the words of another style of options (the door kits' -D PATH, /N3); unset: the
    // "--name" style above.
    std::function<Spelling(const std::string &word)> spelling;
  };
  // An option as given: its name, its value (empty for a switch) and the word that named it.
  struct Given {
    std::string name;
    std::string value;
    std::string word;
  };

  CommandLine(int argc, char **argv, std::set<std::string> valueOptions,
              std::set<std::string> switches);
  CommandLine(int argc, char **argv, const Grammar &grammar);

  // False when a word was an unknown option or an option lacked its value; error() tells which.
  // The options before the fault are read.
  bool isValid() const { return error_.empty(); }
  const std::string &error() const { return error_; }
  // The option whose value was missing, when that was the fault (name empty otherwise).
  const Given &missingValue() const { return missing_; }

  bool has(const std::string &name) const;
  // The option's value (the last given), or fallback when it was not given.
  std::string value(const std::string &name, const std::string &fallback = "") const;
  // Every option with a value, by name.
  const std::map<std::string, std::string> &values() const { return values_; }
  // The options in the order given, each time it was given.
  const std::vector<Given> &given() const { return given_; }
  const std::vector<std::string> &words() const { return words_; }

private:
  std::map<std::string, std::string> values_;
  std::vector<Given> given_;
  std::vector<std::string> words_;
  std::string error_;
  Given missing_;
};
