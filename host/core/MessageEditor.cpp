/*
 * Runs a line editor over the caller's terminal and leaves the finished text in a file for the
 * plug-in. A run removes old text files, shows the header and then loops over input lines, each of
 * which is either a command or text added to lines_. The text stays in memory until /S, so an
 * abort or a hang-up has no file to clean up.
 */
#include "host/core/MessageEditor.h"

#include <cstdio>

#include "common/DataFile.h"
#include "common/DosPath.h"
#include "common/System.h"
#include <dirent.h>
#include <fstream>
#include <strings.h>
#include <unistd.h>

namespace {

// The entries of a directory whose name equals name ignoring case (DOS names from the plug-ins
// are matched that way).
std::vector<std::string> matchingEntries(const std::string &directory, const char *name) {
  // The paths are collected first, so the caller removes files after the directory has been closed
  // and not while it is being read.
  std::vector<std::string> found;
  DIR *folder = opendir(directory.c_str());
  if (folder == nullptr)
    return found;
  while (dirent *entry = readdir(folder))
    if (strcasecmp(entry->d_name, name) == 0)
      found.push_back(directory + "/" + entry->d_name);
  closedir(folder);
  return found;
}

// Blanks are cut at the end only: "/s  " becomes the command "/S", while " /S" keeps its leading
// blank and is stored as text.
std::string upperTrimmed(const std::string &line) {
  std::string text = line;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

const char *helpText = "\x06On a line of its own: \x03/S\x06 saves, \x03/A\x06 aborts, \x03/L\x06 "
                       "lists the text, \x03/D\x06 deletes the last line, \x03/?\x06 this help.\n";

} // namespace

bool MessageEditor::readInfo(const std::string &directory, std::vector<std::string> &lines) {
  // Filled before anything can fail: run ignores the result and showHeader reads entries 0 to 5 in
  // any case.
  lines.assign(6, std::string());
  // Of several spellings the one the plug-in's DOS path names (DosPath::findEntry).
  std::string entry;
  if (!DosPath::findEntry(directory, infoFile, entry))
    return false;
  std::ifstream file(directory + "/" + entry, std::ios::binary);
  if (!file)
    return false;
  std::string line;
  for (size_t i = 0; i < lines.size() && std::getline(file, line); ++i) {
    // getline removes only the LF, so the CR of a DOS line end is taken off here.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines[i] = line;
  }
  return true;
}

void MessageEditor::showHeader(const std::vector<std::string> &info) {
  // As wide as the title above it, 14 characters.
  std::string rule(14, '\xC4');
  terminal_.print("\x0c\x03Message editor\n\x07" + rule + "\n");
  // The colour byte stands in a literal of its own because a hex escape runs on through hex
  // digits: in "\x06From" the F would become part of the number.
  terminal_.print("\x06"
                  "From    : \x07" +
                  info[0] + "\n");
  terminal_.print("\x06"
                  "To      : \x07" +
                  info[1] + "\n");
  terminal_.print("\x06"
                  "Subject : \x07" +
                  info[2] + "\n");
  // The name comes before the count here, the reverse of their order in the file.
  terminal_.print("\x06"
                  "Area    : \x07" +
                  info[4] + " (" + info[3] + " messages)\n");
  terminal_.print("\x06"
                  "Private : \x07" +
                  info[5] + "\n\n");
  terminal_.print(std::string("\x06Write your message, up to ") + std::to_string(maximumLines) +
                  " lines.\n" + helpText + "\n");
}

void MessageEditor::listText() const {
  terminal_.print("\n");
  for (size_t i = 0; i < lines_.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "\x03%3zu: \x07", i + 1);
    terminal_.print(number + lines_[i] + "\n");
  }
  terminal_.print("\n");
}

bool MessageEditor::save(const std::string &path) {
  // Through the sharing layer the plug-in reads it with: held deny all while it is written.
  std::string absolute =
      path.empty() || path[0] == '/' ? path : System::currentDirectory() + "/" + path;
  DataFile file;
  bool written = file.open(absolute.c_str(), DataFile::modeCreate | DataFile::modeWrite, 4096);
  for (const std::string &line : lines_) {
    if (!written)
      break;
    // Stored lines have at most lineLength characters, 79, so the length fits in 16 bits.
    auto length = static_cast<std::uint16_t>(line.size());
    // A short write counts as a failure; written then stays false, which ends the loop and skips
    // the flush.
    written = file.write(line.data(), length) == length && file.write("\r\n", 2) == 2;
  }
  written = written && file.flush() == 0;
  file.close();
  if (!written) {
    // A partly written file must not stay behind, since its mere existence tells the plug-in that
    // the message was saved.
    std::remove(absolute.c_str());
    return false;
  }
  return true;
}

MessageEditor::Result MessageEditor::run(const std::string &directory) {
  lines_.clear();
  // Every spelling goes, as a leftover "MSGTMP" would also be found under this name and pass for a
  // saved message.
  for (const std::string &stale : matchingEntries(directory, textFile))
    unlink(stale.c_str());
  std::vector<std::string> info;
  readInfo(directory, info);
  showHeader(info);

  while (true) {
    // The number shown is that of the line about to be typed. At 200 lines the other prompt
    // appears, and after /D leaves 199 this one returns with 200.
    if (static_cast<int>(lines_.size()) < maximumLines) {
      char prompt[32];
      std::snprintf(prompt, sizeof prompt, "\x03%3zu: \x07", lines_.size() + 1);
      terminal_.print(prompt);
    } else {
      terminal_.print("\x01The message is full.\x06 /S saves, /A aborts: \x07");
    }
    std::string line;
    if (!terminal_.readLine(line, lineLength)) {
      terminal_.print("\n");
      return Result::aborted;
    }
    terminal_.print("\n");
    // Only the copy is trimmed and put in upper case; a text line is stored as typed.
    std::string command = upperTrimmed(line);
    if (command == "/S") {
      // An empty message is never written; the caller stays in the editor and can type on or
      // abort.
      if (lines_.empty()) {
        terminal_.print("\x01Nothing to save yet.\x06 /A aborts.\n");
        continue;
      }
      if (!save(directory + "/" + textFile)) {
        terminal_.print("\x01The message could not be saved!\n");
        return Result::failed;
      }
      terminal_.print("\x06Message saved.\n");
      return Result::saved;
    }
    if (command == "/A") {
      terminal_.print("\x06Message aborted.\n");
      return Result::aborted;
    }
    if (command == "/L") {
      listText();
    } else if (command == "/D") {
      if (!lines_.empty())
        lines_.pop_back();
    } else if (command == "/?") {
      terminal_.print(helpText);
    } else if (static_cast<int>(lines_.size()) < maximumLines) {
      // Cuts the line should the terminal hand over more than was asked for. When the message is
      // full, text matches no branch and is dropped, and the loop asks again.
      lines_.push_back(line.substr(0, lineLength));
    }
  }
}
