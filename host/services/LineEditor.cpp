/*
 * Turns single key bytes into decisions for the session's input services, which fetch each key,
 * pass it in here and send or act on what comes back. LineEditor gathers a line and answers the
 * echo for each key, while the free functions classify one key without remembering anything.
 * Nothing here reads from or writes to the terminal.
 */
#include "host/services/LineEditor.h"

#include "contract/HostCallTable.h"

#include <cstring>

namespace {
uint8_t upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}
} // namespace

LineEditor::LineEditor(int maximumLength, int mode)
    : maximumLength(maximumLength < 0 ? 0 : maximumLength),
      digitsOnly(mode == HostCall::inputDigits) {}

std::string LineEditor::feed(uint8_t key) {
  if (finished)
    return "";
  if (key == '\r' || key == '\n') {
    finished = true;
    return "";
  }
  if (key == 0x08 || key == 0x7F) {
    if (line.empty())
      return "";
    // The echo steps back, overwrites the character with a space and steps back again.
    line.pop_back();
    return "\b \b";
  }
  // Without digit mode the bytes 0x80 to 0xFF pass too, since key is unsigned.
  bool acceptable = digitsOnly ? (key >= '0' && key <= '9') : (key >= 0x20 && key != 0x7F);
  if (!acceptable || static_cast<int>(line.size()) >= maximumLength)
    return "";
  line.push_back(static_cast<char>(key));
  return std::string(1, static_cast<char>(key));
}

int16_t matchWaitKey(const char *keys, uint8_t key) {
  if (key == '\n')
    key = '\r';
  uint8_t wanted = upper(key);
  // 0 is also the answer for a refused key, so a zero byte can never count as a match.
  if (key == 0)
    return 0;
  if (keys == nullptr || keys[0] == 0)
    return wanted;
  for (const char *p = keys; *p != 0; ++p)
    if (upper(static_cast<uint8_t>(*p)) == wanted)
      return wanted;
  return 0;
}

int yesNoAnswer(int key, int16_t defaultYes) {
  if (key == '\r' || key == '\n')
    return defaultYes != 0 ? 1 : 0;
  if (key == 'y' || key == 'Y')
    return 1;
  if (key == 'n' || key == 'N')
    return 0;
  return -1;
}

MoreAnswer moreAnswer(int key) {
  if (key == 'y' || key == 'Y' || key == '\r' || key == '\n' || key == ' ')
    return MoreAnswer::goOn;
  if (key == '=')
    return MoreAnswer::nonStop;
  if (key == 'n' || key == 'N' || key == 's' || key == 'S' || key == 0x1B || key == 0x03 ||
      key == 0x0B)
    return MoreAnswer::stop;
  return MoreAnswer::none;
}

StopKey stopKey(int key) {
  if (key == 0x03 || key == 0x0B || key == 0x1B || key == 's' || key == 'S' || key == ' ')
    return StopKey::stop;
  if (key == 0x13 || key == 'p' || key == 'P')
    return StopKey::pause;
  return StopKey::none;
}
