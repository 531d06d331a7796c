/*
 * Converts message bodies between the stored LF form and the CR LF form for the plug-ins.
 */
#include "host/storage/messages/MessageText.h"

std::string MessageText::toStored(const std::string &text) {
  std::string stored;
  stored.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      stored += '\n';
      // The LF of a CR LF pair is skipped, so "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else {
      stored += text[i];
    }
  }
  return stored;
}

std::string MessageText::toHost(const std::string &text) {
  // Whole runs between line feeds at a time: the packer asks for every body it sends.
  std::string host;
  host.reserve(text.size() + text.size() / 16 + 1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      host.append(text, start, std::string::npos);
      break;
    }
    host.append(text, start, end - start);
    // A CR is added without looking back, so the input must already be in stored form.
    host.append("\r\n", 2);
    start = end + 1;
  }
  return host;
}
