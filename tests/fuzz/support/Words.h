#pragma once
// A command line for a plug-in's main from fuzz bytes: words separated by blanks, after the
// module's own path.
#include <string>
#include <vector>

class Words {
public:
  Words(const std::string &modulePath, const std::string &line) {
    words.push_back(modulePath);
    std::string word;
    for (char c : line + " ") {
      if (c == ' ') {
        if (!word.empty())
          words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    for (std::string &each : words)
      pointers.push_back(each.data());
    pointers.push_back(nullptr);
  }
  int count() const { return static_cast<int>(words.size()); }
  char **list() { return pointers.data(); }

private:
  std::vector<std::string> words;
  std::vector<char *> pointers;
};
