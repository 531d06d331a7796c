/*
 * Sends both queries in one write, gathers the raw answer bytes and searches them as text.
 * detect() reads until a complete position report is in, 256 bytes have come, the time is up or
 * the caller is gone, then lets parse() judge what it has. Bytes read meanwhile are consumed, so
 * keys typed during the probe are not passed on.
 */
#include "host/connections/serve/TerminalProbe.h"

#include <cctype>
#include <chrono>

namespace {

constexpr const char *ripMarker = "RIPSCRIP";

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// True when text holds a complete cursor position report.
bool hasPositionReport(const std::string &text) {
  for (std::size_t start = text.find("\x1b["); start != std::string::npos;
       start = text.find("\x1b[", start + 1)) {
    // ESC [ 24;80R matches; ESC [ 24R lacks the separator, and ESC [ 24;8 is still incomplete, so
    // detect() reads on.
    std::size_t i = start + 2;
    bool digits = false, separator = false;
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (std::isdigit(static_cast<unsigned char>(c)))
        digits = true;
      else if (c == ';' && !separator)
        separator = true;
      else
        break;
    }
    if (digits && separator && i < text.size() && text[i] == 'R')
      return true;
  }
  return false;
}

} // namespace

TerminalProbe::Result TerminalProbe::parse(const std::string &answer) {
  Result result;
  result.ansi = hasPositionReport(answer);
  std::size_t rip = answer.find(ripMarker);
  if (rip != std::string::npos) {
    result.rip = true;
    for (std::size_t i = rip + std::char_traits<char>::length(ripMarker);
         i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i])); ++i)
      result.ripVersion += answer[i];
  }
  return result;
}

TerminalProbe::Result TerminalProbe::detect(Terminal &terminal, int waitMs) {
  if (!terminal.write(query))
    return Result();
  std::string answer;
  long long end = nowMs() + waitMs;
  while (!hasPositionReport(answer) && answer.size() < 256) {
    long long left = end - nowMs();
    if (left <= 0)
      break;
    // Waiting only for what is left makes waitMs the limit for the whole answer, not for each
    // byte.
    int byte = terminal.readByte(static_cast<int>(left));
    if (byte == Terminal::hungUp)
      break;
    if (byte >= 0)
      answer += static_cast<char>(byte);
  }
  Result result = parse(answer);
  // The visible parts [! and [6n plus two ESC glyphs take at most seven columns; the wipe has
  // eight spaces.
  if (!result.ansi)
    terminal.write(wipe);
  return result;
}
