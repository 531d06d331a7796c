/*
 * Turns the words of a message command into one Words record, and holds the number check and the
 * error print such commands share. A parse error is put in the record, not printed, so the caller
 * decides what comes first.
 */
#include "host/commands/MessageWords.h"

#include <cstdio>

#include "host/core/CommandLine.h"

namespace MessageWords {

Words parseWords(int argc, char **argv, std::set<std::string> valueOptions) {
  CommandLine line(
      argc, argv,
      {std::move(valueOptions), {"help", "text", "utf8", "cp437"}, {{"-h", "help"}}, false, {}});
  Words words;
  words.options = line.values();
  words.plain = line.words();
  words.help = line.has("help");
  words.text = line.has("text");
  words.utf8 = line.has("utf8");
  words.cp437 = line.has("cp437");
  words.error = line.error();
  return words;
}

bool parseNumber(const std::string &text, int &number) {
  // Five digits at most keep the value within 99999, so the sum cannot overflow; 00012 gives 12.
  if (text.empty() || text.size() > 5)
    return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  // Stored after the whole text passed, so a refused text leaves number as it was.
  number = value;
  return true;
}

int badWords(const std::string &error, const char *usage) {
  std::fprintf(stderr, "tvxhost: %s\n%s", error.c_str(), usage);
  return 2;
}

} // namespace MessageWords
