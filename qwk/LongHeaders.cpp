/*
 * Carries long names and subjects through the message body in both directions. packetLines makes
 * the lines for outgoing messages, and takeFromBody strips them from a reply and completes the
 * header values. Both use one label table, so the two directions agree on the labels.
 */
#include "qwk/LongHeaders.h"

#include "qwk/PacketBody.h"

#include <cstring>
#include <strings.h>

namespace LongHeaders {

namespace {

struct Label {
  const char *text;
  String Values::*value;
};

constexpr Label labels[] = {
    {"To:", &Values::to}, {"From:", &Values::from}, {"Subject:", &Values::subject}};

void addLine(String &lines, const char *label, const String &value) {
  lines.append(label);
  lines.append(' ');
  lines.append(value);
  lines.append(static_cast<char>(PacketBody::lineEnd));
}

// An empty start matches any text, so an empty header field accepts any value that is not empty.
bool beginsWith(const String &text, const String &start) {
  return start.length() <= text.length() &&
         strncasecmp(text.text(), start.text(), static_cast<size_t>(start.length())) == 0;
}

} // namespace

String packetLines(const Values &values) {
  String lines;
  for (const Label &label : labels) {
    const String &value = values.*label.value;
    if (value.length() > headerWidth)
      addLine(lines, label.text, value);
  }
  return lines;
}

void takeFromBody(String &body, Values &header) {
  int at = 0;
  bool found = false;
  for (;;) {
    int end = at;
    while (end < body.length() && body[end] != '\n')
      ++end;
    // Tests the start of the line, not its end: an empty line inside the body still has to be
    // looked at below.
    if (at >= body.length())
      break;
    // substring takes a count of 0 for the rest of the text.
    String line = end > at ? body.substring(at, end - at) : String();
    const Label *match = nullptr;
    for (const Label &label : labels)
      if (beginsWith(line, String(label.text)))
        match = &label;
    if (match == nullptr) {
      // One empty line may part the head lines from the text.
      if (found && line.isEmpty() && end < body.length())
        at = end + 1;
      break;
    }
    found = true;
    String value = line.substring(static_cast<int>(std::strlen(match->text)));
    value.trim();
    if (value.length() > longestValue)
      value.remove(longestValue, 0);
    String &field = header.*match->value;
    // "Anna" becomes "Anna Koivu", but a line with "Bert Koivu" leaves it as it is.
    if (value.length() > field.length() && beginsWith(value, field))
      field = value;
    // A last line without a line feed puts the position at the body's end, which ends the loop on
    // the next round.
    at = end < body.length() ? end + 1 : end;
  }
  // Without a head line the body stays whole, even if it begins with an empty line.
  if (found)
    body.remove(0, at);
}

} // namespace LongHeaders
