// The output services of a session.
#include "host/services/Session.h"

#include "common/DosPath.h"
#include "common/HostUserRecord.h"
#include "contract/CaptureCodes.h"
#include "host/services/DosFormat.h"

#include <cstring>
#include <strings.h>
#include <vector>

Session::Session(Terminal &terminal, UserStore &users, SessionClock &clock, const Palette &palette,
                 CharacterSet characterSet)
    : terminal(terminal), keys(terminal), users(users), clock(clock),
      translator(palette, characterSet) {
  startSeconds = clock.seconds();
}

namespace {
// How often output looks at the time limit and the connection.
constexpr size_t checkEveryBytes = 1024;
constexpr int checkEveryCalls = 64;
} // namespace

bool Session::outputGoesOn(size_t bytes) {
  if (endReason != SessionEnd::None)
    return false;
  bytesSinceCheck += bytes;
  if (++callsSinceCheck < checkEveryCalls && bytesSinceCheck < checkEveryBytes)
    return true;
  bytesSinceCheck = 0;
  callsSinceCheck = 0;
  if (terminal.hasHungUp())
    endSession(SessionEnd::HangUp);
  else if (secondsLeft() <= 0)
    endSession(SessionEnd::TimeOut);
  return endReason == SessionEnd::None;
}

void Session::toCapture(const std::string &bytes) {
  if (capture != nullptr && !bytes.empty()) {
    std::fwrite(bytes.data(), 1, bytes.size(), capture);
    // Held output flushes the capture along with the terminal.
    if (!terminal.isHolding())
      std::fflush(capture);
  }
}

void Session::flushOutput() {
  if (!terminal.flush())
    endSession(SessionEnd::HangUp);
  if (capture != nullptr)
    std::fflush(capture);
}

void Session::toTerminal(const std::string &bytes) {
  // Raw output is the plug-in's own business (RIPscrip, ANSI screens it means to send).
  if (plainTerminal && !rawMode) {
    std::string out = plainFilter.filter(bytes);
    if (!out.empty() && !terminal.write(out))
      endSession(SessionEnd::HangUp);
  } else if (!bytes.empty() && !terminal.write(bytes)) {
    endSession(SessionEnd::HangUp);
  }
}

void Session::deliver(const std::string &bytes) {
  if (keepScreen)
    screenModel.feed(bytes);
  toTerminal(rawMode ? bytes : translator.translate(bytes));
}

void Session::send(const std::string &bytes, bool fromPlugin) {
  if (!outputGoesOn(bytes.size()))
    return;
  if (fromPlugin)
    toCapture(bytes);
  if (rawMode) {
    deliver(bytes);
    return;
  }
  // 0x09 makes the caller press Enter before the rest is shown.
  size_t start = 0;
  if (bytes.find('\t') == std::string::npos) {
    deliver(bytes);
    return;
  }
  for (size_t tab = bytes.find('\t'); tab != std::string::npos; tab = bytes.find('\t', start)) {
    deliver(bytes.substr(start, tab - start));
    waitForEnter();
    if (endReason != SessionEnd::None)
      return;
    start = tab + 1;
  }
  deliver(bytes.substr(start));
}

int16_t Session::printf(const char *format, va_list arguments) {
  std::string text = dosFormat(format, arguments);
  send(text, true);
  return static_cast<int16_t>(text.size());
}

void Session::putChar(int16_t character) {
  // A negative value is no character: the plug-in wants what it sent to reach the caller (the
  // packet build before it polls for the stop key). It goes within the held output's interval.
  if (character < 0) {
    if (endReason == SessionEnd::None)
      terminal.flushSoon();
    return;
  }
  send(std::string(1, static_cast<char>(character)), true);
}

const char *Session::formatText(const char *format, va_list arguments) {
  // A few results stay valid at once, so that two of them can be arguments of one call.
  std::string &buffer = formatBuffers[nextFormatBuffer];
  nextFormatBuffer = (nextFormatBuffer + 1) % formatBuffers.size();
  buffer = dosFormat(format, arguments);
  return buffer.c_str();
}

void Session::gotoXY(int16_t column, int16_t row) {
  if (!outputGoesOn(1))
    return;
  std::string code = captureGotoXY(column, row);
  toCapture(code);
  if (keepScreen)
    screenModel.gotoXY(column, row);
  toTerminal(code);
}

void Session::clearEol() {
  if (!outputGoesOn(1))
    return;
  toCapture(captureClearEol());
  if (keepScreen)
    screenModel.clearEol();
  toTerminal(captureClearEol());
}

void Session::setColor(int16_t colour) {
  if (!outputGoesOn(1))
    return;
  std::string code = ansiAttribute(static_cast<uint8_t>(colour));
  toCapture(code);
  toTerminal(translator.colour(static_cast<uint8_t>(colour)));
}

void Session::setColorCode(int16_t code) {
  if (Palette::isColourCode(static_cast<uint8_t>(code)))
    send(std::string(1, static_cast<char>(code)), true);
}

namespace {

// The file of that name in a folder, ignoring letter case.
std::string findIn(const std::string &folder, const std::string &name) {
  DosPath::Resolved resolved;
  std::string dos;
  if (!DosPath::toDos(folder, dos))
    return std::string();
  if (dos.empty() || dos.back() != '\\')
    dos += '\\';
  dos += name;
  if (DosPath::resolve(dos.c_str(), resolved) != 0 || !resolved.exists)
    return std::string();
  return resolved.linuxPath;
}

} // namespace

int16_t Session::showFile(const char *name) {
  if (name == nullptr || name[0] == 0 || endReason != SessionEnd::None)
    return 0;
  std::string base = name;
  // ANSI callers get NAME.ANS when there is one, everyone else NAME.ASC.
  std::vector<std::string> names;
  if (HostUserRecord(userRecord.data()).hasGraphics())
    names.push_back(base + ".ANS");
  names.push_back(base + ".ASC");
  bool hasPath = base.find_first_of(":\\/") != std::string::npos;
  std::string found;
  for (const std::string &candidate : names) {
    if (hasPath) {
      DosPath::Resolved resolved;
      if (DosPath::resolve(candidate.c_str(), resolved) == 0 && resolved.exists)
        found = resolved.linuxPath;
    } else {
      found = findIn(bbsDirectory + "/Screens", candidate);
      if (found.empty())
        found = findIn(bbsDirectory, candidate);
    }
    if (!found.empty())
      break;
  }
  std::FILE *file = found.empty() ? nullptr : std::fopen(found.c_str(), "rb");
  if (file == nullptr)
    return 0;
  // The file goes out in blocks, so a long screen needs no memory of its size and reaches the
  // caller while the rest is read. It ends at a DOS end-of-file mark. Screen files end their
  // lines with CR LF, and the host sends a line end as CR LF itself: a CR before a line feed goes
  // (unless raw output passes the file as it is); a CR at the end of a block waits for the next.
  static constexpr size_t blockSize = 64 * 1024;
  std::vector<char> block(blockSize);
  std::string text;
  bool heldCr = false;
  bool atEnd = false;
  while (!atEnd && endReason == SessionEnd::None) {
    size_t size = std::fread(block.data(), 1, blockSize, file);
    if (size == 0)
      break;
    const char *mark = static_cast<const char *>(std::memchr(block.data(), 0x1a, size));
    if (mark != nullptr) {
      size = static_cast<size_t>(mark - block.data());
      atEnd = true;
    }
    text.clear();
    if (!rawMode && !heldCr && capture == nullptr && !keepScreen && !plainTerminal && size > 0 &&
        block[size - 1] != '\r' && translator.keepsCrLfText(block.data(), size)) {
      // The block would come back from cutting its CRs and translating as it stands, and no
      // capture, kept screen or filter wants the cut form: it goes to the terminal whole.
      if (outputGoesOn(size)) {
        text.assign(block.data(), size);
        toTerminal(text);
      }
      continue;
    }
    if (rawMode) {
      text.assign(block.data(), size);
    } else {
      const char *from = block.data();
      const char *end = from + size;
      if (heldCr && (from == end || *from != '\n'))
        text.push_back('\r');
      heldCr = false;
      while (from < end) {
        const char *cr = static_cast<const char *>(std::memchr(from, '\r', end - from));
        if (cr == nullptr) {
          text.append(from, end);
          break;
        }
        text.append(from, cr);
        if (cr + 1 == end) {
          // The last byte of the block: a line feed may follow in the next one.
          if (atEnd)
            text.push_back('\r');
          else
            heldCr = true;
        } else if (cr[1] != '\n') {
          text.push_back('\r');
        }
        from = cr + 1;
      }
    }
    if (!text.empty())
      send(text, true);
  }
  std::fclose(file);
  if (heldCr)
    send("\r", true);
  return 1;
}
