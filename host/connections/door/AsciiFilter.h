#pragma once
// Output for a caller whose terminal knows no ANSI (drop file emulation 0): the escape
// sequences the host makes of colour codes, cursor moves and clear-screen are taken out, so only
// text reaches the caller. A clear-screen becomes a form feed, which plain terminals understand.
// The filter keeps its state between writes, so a sequence split over two writes goes as well.
#include <string>

class AsciiFilter {
public:
  std::string filter(const std::string &bytes);

private:
  enum class State { Text, Escape, Sequence };
  State state = State::Text;
  std::string parameters; // of the sequence being read
};
