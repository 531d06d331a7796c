#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "host/connections/serve/CallLimits.h"
#include "host/connections/serve/CallerKeys.h"
#include "host/connections/web/WebFrame.h"
#include "host/terminal/Terminal.h"

// A caller's browser tab as a host terminal, on the node's end of the stream socket the web
// gateway relays (host/connections/web/WebFrame.h has the messages). Output goes to the page's
// terminal widget; the caller's keys come in with their line ends made single as on telnet (CR LF
// and a lone LF arrive as CR). The tab closed, or the gateway gone, is a hang-up.
//
// Files go whole: a download is handed to the page, which offers it as a browser download and
// says when it has it all; an upload is a file the caller picks in the page, at most
// uploadLimit() bytes, under a plain name (letters, digits, '.', '_' and '-', not starting with
// a '.', at most 64 characters). Keys typed meanwhile stay for the host.
class WebTerminal : public Terminal {
public:
  static constexpr std::size_t longestName = 64;
  // What an upload may have by default: as much as an archive may unpack to.
  static constexpr std::uint64_t largestUpload = 128u * 1024 * 1024;

  explicit WebTerminal(int socket);

  bool write(const std::string &bytes) override;
  int readByte(int timeoutMs) override;
  bool hasHungUp() override { return closed_; }
  bool handsFiles() const override { return !closed_; }
  bool sendFile(const std::string &path, std::string &why) override;
  bool receiveFiles(const std::string &folder, std::string &why) override;

  CallLimits &limits() { return limits_; }
  bool isClosed() const { return closed_; }
  std::uint64_t uploadLimit() const { return uploadLimit_; }
  void setUploadLimit(std::uint64_t bytes) { uploadLimit_ = bytes; }
  // How long the page may take to show it has a download, or to begin an upload once asked.
  void setFileWaitSeconds(int seconds) { fileWaitSeconds_ = seconds; }

  // True for a name an upload may have; why says what is wrong otherwise.
  static bool isPlainName(const std::string &name, std::string &why);

private:
  bool send(char kind, const char *bytes, std::size_t size);
  // Reads what the socket holds within timeoutMs and sorts the messages; false when nothing came.
  bool pump(int timeoutMs);
  // The next message of a file transfer within the wait; kind 0 when none came in time or the
  // caller has gone.
  WebFrame::Message nextFileMessage(std::int64_t deadlineMs);

  int socket_;
  CallLimits limits_;
  WebFrame::StreamReader reader_;
  CallerKeys keys_;
  std::deque<WebFrame::Message> fileMessages_;
  bool expectingFiles_ = false;
  bool closed_ = false;
  std::uint64_t uploadLimit_;
  int fileWaitSeconds_ = 300;
};
