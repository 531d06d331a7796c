// The input services of a session: keys, lines, yes/no, More prompt and stop keys.
#include "host/services/Session.h"

#include "host/services/LineEditor.h"

#include <cstring>

void Session::endSession(SessionEnd reason) {
  // The first reason stays: a hang-up noticed after a time-out does not replace it.
  if (endReason == SessionEnd::None)
    endReason = reason;
}

int Session::key() {
  // The idle time counts from this call, so a key that a service refuses before calling again
  // restarts it.
  lastKeySeconds = clock.seconds();
  // The posts so far are stored, and the caller sees everything before he is asked (the
  // terminal's read sends it as well; the capture goes along).
  endPosts(true);
  flushOutput();
  for (;;) {
    if (endReason != SessionEnd::None)
      return Terminal::hungUp;
    if (secondsLeft() <= 0) {
      endSession(SessionEnd::TimeOut);
      return Terminal::hungUp;
    }
    if (idleLimitSeconds > 0 && clock.seconds() - lastKeySeconds >= idleLimitSeconds) {
      logText(1, "no key for " + std::to_string(idleLimitSeconds) + " seconds: hung up");
      endSession(SessionEnd::HangUp);
      return Terminal::hungUp;
    }
    // The wait is bounded, so the loop comes back to the time and idle checks even while the
    // caller types nothing.
    int next = keys.next(1000);
    if (next == Terminal::hungUp) {
      endSession(SessionEnd::HangUp);
      return next;
    }
    if (next >= 0)
      return next;
  }
}

void Session::waitForEnter() {
  for (;;) {
    int next = key();
    // A negative key means the session has ended; without this test the loop would spin forever.
    if (next < 0 || next == '\r' || next == '\n')
      return;
  }
}

int16_t Session::input(char *buffer, int16_t maximumLength, int16_t mode) {
  LineEditor editor(maximumLength, mode);
  while (!editor.done()) {
    int next = key();
    if (next < 0)
      break;
    // The cast below keeps only the low byte, so a key code such as 0x10D would otherwise be taken
    // as 0x0D, Enter.
    if (next > 0xFF)
      continue;
    hostText(editor.feed(static_cast<uint8_t>(next)));
  }
  // A line cut short by a hang-up is not an answer.
  std::string answer = editor.done() ? editor.text() : std::string();
  // The editor never lets the line exceed maximumLength, so the buffer needs maximumLength + 1
  // bytes, and one byte even when the maximum is 0 or negative.
  if (buffer != nullptr) {
    std::memcpy(buffer, answer.data(), answer.size());
    buffer[answer.size()] = 0;
  }
  return static_cast<int16_t>(answer.size());
}

int16_t Session::waitKey(const char *allowed) {
  for (;;) {
    int next = key();
    // An ended session answers with the first allowed key in upper case, so "yn" gives 'Y' and the
    // plug-in gets a key it asked for. Without a set of keys the answer is 0.
    if (next < 0)
      return allowed != nullptr && allowed[0] != 0
                 ? matchWaitKey(allowed, static_cast<uint8_t>(allowed[0]))
                 : 0;
    if (next > 0xFF)
      continue;
    int16_t answer = matchWaitKey(allowed, static_cast<uint8_t>(next));
    if (answer != 0)
      return answer;
  }
}

int16_t Session::askYesNo(int16_t defaultYes) {
  hostText(defaultYes != 0 ? "(Y/n) " : "(y/N) ");
  int16_t answer = defaultYes != 0 ? 1 : 0;
  for (;;) {
    int next = key();
    // When the session ends at the question, the default is the answer and no word is echoed.
    if (next < 0)
      return answer;
    int given = yesNoAnswer(next, defaultYes);
    if (given >= 0) {
      answer = static_cast<int16_t>(given);
      break;
    }
  }
  hostText(answer != 0 ? "Yes" : "No");
  return answer;
}

int16_t Session::pollKey() {
  if (endReason != SessionEnd::None)
    return 0;
  int next = keys.next(0);
  if (next == Terminal::hungUp) {
    endSession(SessionEnd::HangUp);
    return 0;
  }
  return next < 0 || next > 0xFF ? 0 : static_cast<int16_t>(next);
}

void Session::resetLines() {
  lines = 0;
  nonStop = false;
  stopped = false;
}

int16_t Session::moreCheck() {
  if (endReason != SessionEnd::None)
    return 0;
  // The count is the last test, so lines grow only while paging is in force. With pageLength 24,
  // calls 1 to 23 answer 1 and the 24th shows the prompt.
  if (!paging || nonStop || pageLength <= 0 || ++lines < pageLength)
    return 1;
  lines = 0;
  hostText("\x07More \x04(Y/n/=)\x07? ");
  int16_t answer = 1;
  for (;;) {
    int next = key();
    if (next < 0) {
      answer = 0;
      break;
    }
    MoreAnswer given = moreAnswer(next);
    if (given == MoreAnswer::none)
      continue;
    if (given == MoreAnswer::nonStop)
      nonStop = true;
    if (given == MoreAnswer::stop)
      answer = 0;
    break;
  }
  // Carriage return and the ANSI erase-to-end-of-line code wipe the prompt, so the next output
  // starts on a clean line.
  hostText("\r\x1b[K");
  return answer;
}

void Session::stopKeysOn() {
  stopKeys = true;
  stopped = false;
}

int16_t Session::stopCheck() {
  if (endReason != SessionEnd::None)
    return 1;
  // A stop is remembered: later calls answer 1 without reading a key until stopKeysOn or
  // resetLines clears it, even after stopKeysOff.
  if (stopped || !stopKeys)
    return stopped ? 1 : 0;
  int next = keys.next(0);
  if (next == Terminal::hungUp) {
    endSession(SessionEnd::HangUp);
    return 1;
  }
  StopKey kind = next >= 0 ? stopKey(next) : StopKey::none;
  if (kind == StopKey::stop)
    stopped = true;
  else if (kind == StopKey::pause)
    key(); // pause until any key
  else if (next >= 0)
    keys.unread(next); // not a stop key: it stays for the next input
  return stopped ? 1 : 0;
}
