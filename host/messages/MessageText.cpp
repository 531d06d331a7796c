/*
 * Converts message bodies between LF line ends for storage and CR LF for the host.
 */
#include "host/messages/MessageText.h"

std::string MessageText::toStored(const std::string &text) {
  std::string stored;
  stored.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // CR LF and a lone CR each become one LF: "a\r\nb\rc" is stored as "a\nb\nc".
    if (text[i] == '\r') {
      stored += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else {
      stored += text[i];
    }
  }
  return stored;
}

// Expects stored text; a CR already before an LF would be doubled.
std::string MessageText::toHost(const std::string &text) {
  std::string host;
  host.reserve(text.size() + text.size() / 32);
  for (char c : text) {
    if (c == '\n')
      host += '\r';
    host += c;
  }
  return host;
}
