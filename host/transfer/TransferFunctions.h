#pragma once

#include <string>
#include <vector>

#include "host/transfer/FileTransfer.h"
#include "host/transfer/ProtocolList.h"

// Host functions 32 (send a file to the caller) and 33 (receive the caller's files) with their
// option texts:
//   32: "/F=FILE /K=KEY /L=LOG" and any of /N /I /T /D /Q (accepted, no effect here)
//   33: "FOLDER /K=KEY" and the same switches
// FILE, LOG and FOLDER are DOS paths; KEY picks the protocol from PROTOCOL.TVX (an offered one).
// When /L= is given, the transfer log is written after the transfer: one line, its first byte
// 'D' when the file went through, else 'E', then the file's name and the protocol or the reason,
// CR LF ended.
class TransferFunctions {
public:
  struct Request {
    std::vector<std::string> files; // DOS paths
    std::string folder;             // DOS path
    char key = 0;
    std::string logFile; // DOS path, "" for none
  };

  static Request parseOption(const std::string &option);
  // The name an XMODEM upload (which carries none) is stored under: the reply packet of the
  // board's QWK packet id, ID.REP; UPLOAD.DAT when the id is empty or not a plain name.
  static std::string xmodemName(const std::string &packetId);

  // Return 0 when the transfer went through, -1 otherwise; the log gets one line per event.
  static int download(const std::string &option, const std::vector<ProtocolList::Protocol> &list,
                      FileTransfer &transfer, std::vector<std::string> &log);
  static int upload(const std::string &option, const std::vector<ProtocolList::Protocol> &list,
                    FileTransfer &transfer, std::vector<std::string> &log);
};
