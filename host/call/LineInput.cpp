/*
 * Reads what a caller types by two routes. A visible line goes through the session's own line
 * input; a secret is taken byte by byte from the terminal into a line editor, so that its echo can
 * be swapped for stars, and that loop checks the end of the call and the time left itself.
 */
#include "host/call/LineInput.h"

#include <cstdint>

#include "host/services/LineEditor.h"

namespace {

constexpr int keyWaitMilliseconds = 1000;

} // namespace

bool LineInput::line(Session &session, const std::string &prompt, int width, std::string &text) {
  std::string buffer(static_cast<std::size_t>(width), '\0');
  session.hostText(prompt);
  session.input(buffer.data(), static_cast<std::int16_t>(width - 1), 0);
  session.hostText("\n");
  text = buffer.c_str();
  return session.ended() == SessionEnd::None;
}

bool LineInput::secret(Session &session, Terminal &terminal, int maximumLength,
                       bool skipLeadingLineFeed, std::string &secret) {
  LineEditor editor(maximumLength, 0);
  bool first = true;
  while (!editor.done()) {
    if (session.ended() != SessionEnd::None)
      return false;
    if (session.timeLeft() <= 0) {
      session.endSession(SessionEnd::TimeOut);
      return false;
    }
    int key = terminal.readByte(keyWaitMilliseconds);
    if (key == Terminal::hungUp) {
      session.endSession(SessionEnd::HangUp);
      return false;
    }
    if (key < 0 || key > 0xFF || (first && skipLeadingLineFeed && key == '\n'))
      continue;
    first = false;
    std::string echo = editor.feed(static_cast<std::uint8_t>(key));
    // An echo of exactly one character becomes a star; an empty or longer one passes unchanged.
    session.hostText(echo.size() == 1 ? std::string("*") : echo);
  }
  secret = editor.text();
  session.hostText("\n");
  return true;
}
