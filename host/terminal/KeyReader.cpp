/*
 * Folds the bytes of an ESC sequence into one key, holding back for the next call whatever was
 * read too far.
 */
#include "host/terminal/KeyReader.h"

int KeyReader::next(int timeoutMs) {
  if (pending != Terminal::noKey) {
    int key = pending;
    pending = Terminal::noKey;
    return key;
  }
  if (hangUpPending)
    return Terminal::hungUp;
  int key = terminal.readByte(timeoutMs);
  if (key != 0x1B)
    return key;
  int second = terminal.readByte(escapeWaitMs);
  if (second == Terminal::hungUp) {
    // The ESC came before the hang-up, so it is answered first and the flag keeps the hang-up for
    // the next call.
    hangUpPending = true;
    return 0x1B;
  }
  if (second != '[' && second != 'O') {
    if (second >= 0)
      pending = second;
    return 0x1B;
  }
  // The rest of the sequence: parameters up to a final byte.
  for (int count = 0; count < 16; ++count) {
    int c = terminal.readByte(escapeWaitMs);
    if (c == Terminal::hungUp) {
      hangUpPending = true;
      break;
    }
    if (c < 0 || (c >= 0x40 && c <= 0x7E))
      break;
  }
  return otherKey;
}
