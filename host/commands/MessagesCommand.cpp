/*
 * Prints the messages of one area, walking the message base forward by message number. The command
 * words are checked first, and bad ones end with 2 before the base is opened; a base that does not
 * open or an undefined area gives 1. Area name, user names, subjects and body lines go through one
 * conversion, which sends CP437 or UTF-8.
 */
#include "host/commands/MessageCommands.h"
#include "host/commands/MessageWords.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/storage/messages/MessageBaseFolder.h"
#include "host/terminal/Cp437.h"

namespace {

using namespace MessageWords;

const char *messagesUsage =
    "usage: tvxhost messages --dir DIR AREA [--text] [--utf8|--cp437]\n"
    "Lists the messages posted in an area; --text shows their bodies.\n"
    "  --utf8      show the CP437 characters as UTF-8 (the default), as tvxhost local does\n"
    "  --cp437     print the CP437 bytes unchanged, for a BBS terminal program\n";

} // namespace

int messagesCommand(int argc, char **argv) {
  Words words = parseWords(argc, argv, {"dir"});
  if (words.help) {
    std::fputs(messagesUsage, stdout);
    return 0;
  }
  // Help was answered above, so --help together with a bad word still shows the usage and gives 0.
  if (!words.error.empty())
    return badWords(words.error, messagesUsage);
  if (words.utf8 && words.cp437)
    return badWords("give --utf8 or --cp437, not both", messagesUsage);
  int number = 0;
  // The count is tested first, so plain[0] is read just when there is exactly one word.
  if (words.plain.size() != 1 || !parseNumber(words.plain[0], number))
    return badWords("give one area number", messagesUsage);
  // The message base holds CP437 bytes; on a UTF-8 terminal the characters above 0x7F are shown
  // as tvxhost local shows them. ASCII and control bytes stay as they are.
  auto shown = [&words](const std::string &text) {
    if (words.cp437)
      return text;
    std::string utf8;
    for (char c : text) {
      // Where char is signed, byte 0xB0 is -80 and would pass the test below as ASCII; unsigned it
      // is 176 and gets converted.
      auto byte = static_cast<std::uint8_t>(c);
      if (byte < 0x80)
        utf8 += c;
      else
        utf8 += cp437ToUtf8(byte);
    }
    return utf8;
  };
  std::string directory = words.options.count("dir") ? words.options["dir"] : ".";
  std::string error;
  auto base = MessageBaseFolder::open(directory, true, error);
  if (!base) {
    std::fprintf(stderr, "tvxhost: %s\n", error.c_str());
    return 1;
  }
  MessageArea area;
  if (!base->readArea(number, area)) {
    std::fprintf(stderr, "tvxhost: area %d is not defined\n", number);
    return 1;
  }
  std::printf("Area %d: %s, %ld messages\n", area.number, shown(area.name).c_str(),
              static_cast<long>(base->messageCount(number)));
  StoredMessage message;
  // The next search starts one past the number found, not the number asked for: if a search from 5
  // finds 8, the next starts at 9.
  for (std::int32_t from = 1;
       base->findMessage(number, from, MessageBase::Direction::forward, message);
       from = message.number + 1) {
    std::printf("%6ld  %02d-%02d-%04d %02d:%02d  %c%c  %-25s -> %-25s  %s\n",
                static_cast<long>(message.number), message.month, message.day, message.year,
                message.hour, message.minute, message.isPrivate() ? 'P' : ' ',
                (message.attributes & StoredMessage::attributeReceived) ? 'R' : ' ',
                shown(message.from).c_str(), shown(message.to).c_str(),
                shown(message.subject).c_str());
    if (message.replyTo != 0)
      std::printf("        (reply to %ld)\n", static_cast<long>(message.replyTo));
    if (words.text) {
      std::string body = message.text;
      size_t start = 0;
      // Cuts the body at line feeds and keeps empty lines between others. A final line feed leaves
      // start at the body's size, so it adds no empty line.
      while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
          end = body.size();
        std::printf("        | %s\n", shown(body.substr(start, end - start)).c_str());
        start = end + 1;
      }
    }
  }
  return 0;
}
