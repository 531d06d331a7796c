/*
 * Frames the host's output into messages for the page and sorts what comes back into keystrokes
 * and file messages. pump() does the reading: keys are kept at any time, file messages only while
 * a transfer has set expectingFiles_. sendFile() and receiveFiles() run a whole transfer before
 * they return, take their messages through nextFileMessage(), and leave the queue empty and the
 * flag down. Once closed_ is set it stays set, and nothing more is sent.
 */
#include "host/connections/serve/WebTerminal.h"

#include "common/net/ReadySocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The longest single wait during a transfer, so the call's limits are looked at about five times a
// second even when the page is silent.
constexpr int pollSliceMs = 200;

} // namespace

WebTerminal::WebTerminal(int socket) : socket_(socket), uploadLimit_(largestUpload) {}

// With no '/' allowed and no '.' in front, a name cannot lead out of the upload folder or be "..".
// The explicit ranges keep the test independent of the locale.
bool WebTerminal::isPlainName(const std::string &name, std::string &why) {
  if (name.empty() || name.size() > longestName) {
    why = "a file name must have 1 to " + std::to_string(longestName) + " characters";
    return false;
  }
  if (name[0] == '.') {
    why = "a file name may not start with a '.'";
    return false;
  }
  for (char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '_' || c == '-';
    if (!plain) {
      why = "a file name may hold only letters, digits, '.', '_' and '-'";
      return false;
    }
  }
  return true;
}

bool WebTerminal::send(char kind, const char *bytes, std::size_t size) {
  if (closed_)
    return false;
  std::string message = WebFrame::encode(kind, bytes, size);
  // A page that takes nothing for the drain limit (the gateway relays only what the browser
  // takes) is hung up.
  if (!limits_.sendAll(socket_, message.data(), message.size()))
    closed_ = true;
  return !closed_;
}

bool WebTerminal::write(const std::string &bytes) {
  if (closed_ || limits_.stopped())
    return false;
  // Each piece becomes a message of its own, the last one shorter; an empty string sends nothing
  // and still succeeds.
  for (std::size_t at = 0; at < bytes.size(); at += WebFrame::pieceSize)
    if (!send(WebFrame::output, bytes.data() + at,
              std::min(WebFrame::pieceSize, bytes.size() - at)))
      return false;
  return !closed_;
}

// True means that bytes came, not that a message is complete: one read may finish several messages
// or none.
bool WebTerminal::pump(int timeoutMs) {
  char buffer[64 * 1024];
  int n = readReady(socket_, buffer, sizeof buffer, timeoutMs);
  if (n < 0)
    closed_ = true;
  if (n <= 0)
    return false;
  reader_.add(buffer, static_cast<std::size_t>(n));
  WebFrame::Message message;
  while (reader_.next(message)) {
    if (message.kind == WebFrame::keys)
      keys_.add(message.payload.data(), message.payload.size(), limits_);
    else if (expectingFiles_)
      fileMessages_.push_back(std::move(message));
    // A file message nobody waits for (the rest of an upload that was refused) is dropped.
  }
  // A stream that cannot be split into messages any more counts as a hang-up; what was sorted
  // before the break stays usable.
  if (reader_.isBroken())
    closed_ = true;
  return true;
}

int WebTerminal::readByte(int timeoutMs) {
  return keys_.next(timeoutMs, limits_, closed_,
                    [this](int milliseconds) { return pump(milliseconds); });
}

WebFrame::Message WebTerminal::nextFileMessage(std::int64_t deadlineMs) {
  for (;;) {
    // The queue comes before the hang-up check, so messages that arrived just before the caller
    // left are still delivered.
    if (!fileMessages_.empty()) {
      WebFrame::Message message = std::move(fileMessages_.front());
      fileMessages_.pop_front();
      return message;
    }
    if (closed_ || limits_.expired() != CallLimits::Reason::None)
      return {};
    std::int64_t left = deadlineMs - CallLimits::nowMs();
    if (left <= 0)
      return {};
    pump(static_cast<int>(std::min<std::int64_t>(left, pollSliceMs)));
  }
}

bool WebTerminal::sendFile(const std::string &path, std::string &why) {
  int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // The checks use the open descriptor, so they hold for the very file that is read, even if the
  // path is changed meanwhile. O_NOFOLLOW makes a symbolic link as the last part of the path fail
  // to open.
  struct stat info {};
  if (file < 0 || fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "cannot read " + path;
    if (file >= 0)
      ::close(file);
    return false;
  }
  // Without a '/' the search gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  fileMessages_.clear();
  expectingFiles_ = true;
  std::string header = WebFrame::fileHeader(static_cast<std::uint64_t>(info.st_size), name);
  bool sent = send(WebFrame::downloadBegin, header.data(), header.size());
  std::string piece(WebFrame::pieceSize, '\0');
  std::uint64_t total = 0;
  while (sent) {
    ssize_t n = ::read(file, piece.data(), piece.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    sent = send(WebFrame::downloadPiece, piece.data(), static_cast<std::size_t>(n));
    total += static_cast<std::uint64_t>(n);
    limits_.input(); // a transfer counts as the caller's activity
  }
  ::close(file);
  // The header has already announced the size. If it said 1000 and only 900 bytes could be read,
  // no end message goes out; this also catches a read error that ended the loop early.
  if (sent && total != static_cast<std::uint64_t>(info.st_size)) {
    why = "cannot read " + path;
    sent = false;
  }
  bool taken = false;
  if (sent && send(WebFrame::downloadEnd, "", 0)) {
    // One deadline covers the whole wait for the confirmation; other messages are skipped and do
    // not extend it.
    std::int64_t deadline = CallLimits::nowMs() + fileWaitSeconds_ * 1000LL;
    for (;;) {
      WebFrame::Message answer = nextFileMessage(deadline);
      if (answer.kind == 0 || answer.kind == WebFrame::downloadTaken) {
        taken = answer.kind == WebFrame::downloadTaken;
        break;
      }
    }
    if (!taken)
      why = closed_ ? "the caller hung up during the transfer"
                    : "the page did not confirm the download";
  } else if (why.empty()) {
    why = "the caller hung up during the transfer";
  }
  expectingFiles_ = false;
  fileMessages_.clear();
  return taken;
}

bool WebTerminal::receiveFiles(const std::string &folder, std::string &why) {
  fileMessages_.clear();
  expectingFiles_ = true;
  // Ends the upload on each failing path: why gets the host's text, the page gets its own unless
  // that is empty. Lowering the flag makes pump() drop pieces still on their way.
  auto refuse = [this, &why](const std::string &reason, const std::string &toPage) {
    why = reason;
    if (!toPage.empty())
      send(WebFrame::uploadStop, toPage.data(), toPage.size());
    expectingFiles_ = false;
    fileMessages_.clear();
    return false;
  };
  std::string limit = std::to_string(uploadLimit_);
  if (!send(WebFrame::uploadWanted, limit.data(), limit.size()))
    return refuse("the caller hung up during the transfer", "");
  // Worked out anew for each message, so the limit is on the page's silence, not on the length of
  // the upload.
  auto wait = [this] { return CallLimits::nowMs() + fileWaitSeconds_ * 1000LL; };
  WebFrame::Message begin = nextFileMessage(wait());
  if (begin.kind == 0)
    return refuse(closed_ ? "the caller hung up during the transfer" : "no file came in time",
                  closed_ ? "" : "No file came in time.");
  if (begin.kind == WebFrame::uploadCancel)
    return refuse("the caller chose no file", "");
  std::uint64_t size = 0;
  std::string name, problem;
  if (begin.kind != WebFrame::uploadBegin || !WebFrame::parseFileHeader(begin.payload, size, name))
    return refuse("the page sent no file", "The page sent no file.");
  if (!isPlainName(name, problem))
    return refuse("refused the name of the upload: " + problem, "Not taken: " + problem + ".");
  // This is the size the page claims; the loop below holds the pieces to it.
  if (size > uploadLimit_)
    return refuse("refused " + name + ": " + std::to_string(size) + " bytes, more than the " +
                      limit + " an upload may have",
                  "Not taken: the file is larger than " + limit + " bytes.");
  std::string path = folder + "/" + name;
  // O_EXCL refuses a name that already exists, so an upload never overwrites a file, and the
  // unlink below removes only what this call created.
  int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0)
    return refuse("cannot write " + path, "The node cannot store the file.");
  std::uint64_t received = 0;
  std::string failure;
  for (;;) {
    WebFrame::Message piece = nextFileMessage(wait());
    if (piece.kind == WebFrame::uploadEnd)
      break;
    if (piece.kind == 0) {
      failure = closed_ ? "the caller hung up during the transfer" : "the upload stopped";
    } else if (piece.kind == WebFrame::uploadCancel) {
      failure = "the caller gave up the upload";
    } else if (piece.kind != WebFrame::uploadPiece || received + piece.payload.size() > size) {
      // Tested before writing: with 1000 bytes announced and 900 received, a piece of 200 is
      // refused whole. A message of an unexpected kind ends here too.
      failure = "the page sent more than the " + std::to_string(size) + " bytes it announced";
    } else if (::write(file, piece.payload.data(), piece.payload.size()) !=
               static_cast<ssize_t>(piece.payload.size())) {
      // A short write counts as a failure; the rest is not tried again.
      failure = "cannot write " + path;
    } else {
      received += piece.payload.size();
      limits_.input();
      continue;
    }
    break;
  }
  if (failure.empty() && received != size)
    failure = "the upload ended after " + std::to_string(received) + " of " + std::to_string(size) +
              " bytes";
  // close() can report a write error that came late, so it is checked too, but an earlier failure
  // keeps its text.
  if (::close(file) != 0 && failure.empty())
    failure = "cannot write " + path;
  // A partial file is removed, so a failed upload does not look like a complete one and its name
  // is free for another try.
  if (!failure.empty()) {
    ::unlink(path.c_str());
    return refuse(failure, closed_ ? "" : "The upload failed: " + failure + ".");
  }
  expectingFiles_ = false;
  fileMessages_.clear();
  return true;
}
