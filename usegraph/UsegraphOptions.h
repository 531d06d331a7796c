#pragma once
// The command-line words of Usegraph: the graph kind, the day limit /N= and the custom title /T=.
#include <cstdint>
#include <string>

enum class GraphKind { Speed, LastDays, Hourly, Weekly, AvgSpeed };

struct UsegraphOptions {
  GraphKind kind = GraphKind::Speed;
  int16_t dayLimit = 0; // /N=, 0 when absent
  bool hasCustomTitle = false;
  std::string customTitle; // /T=, at most maxTitleLength characters

  static constexpr int maxTitleLength = 79;

  // Reads the words after the module's own path (words[0]) left to right:
  //   a word starting with a letter: a graph kind name, compared ignoring case (the last match
  //     wins; other words are ignored);
  //   /N=number: the day limit; /T=text: the custom title (upper-case N and T only, the value
  //     starts at the word's fourth character).
  static UsegraphOptions parse(int count, char **words);
};

// The keyword of a graph kind as the sysop writes it ("Speed", "LastDays", ...).
const char *graphKindName(GraphKind kind);
