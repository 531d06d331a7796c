#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/transfer/ProtocolList.h"
#include "host/transfer/TransferScope.h"

// Sends and receives files for the caller with one protocol: ZMODEM, YMODEM and XMODEM through
// lrzsz (sz and rz) over the caller's connection, or the local copy to and from a folder for a
// session at the console. Received files arrive first in a private folder and only plain files
// are moved into the target folder under their plain names, so nothing lands elsewhere. Files
// are sent from and received into a work folder below the BBS folder only (TransferScope).
class FileTransfer {
public:
  struct Settings {
    std::string allowedRoot;   // the BBS folder (Linux): transfers reach its work folders only
    std::string localFolder;   // the local protocol copies downloads here, uploads from here
    std::string xmodemName;    // name of a file received by XMODEM, which carries none
    int timeoutSeconds = 3600; // a transfer that takes longer is stopped
  };

  // The caller's connection: the descriptors the protocol programs read from and write to;
  // -1 for a connection the programs cannot use directly. Such a connection may offer a relay
  // instead (a telnet connection): the program then runs on one end of a socket pair and the relay
  // is called with the other end until the program ends; it moves bytes both ways, waits at most
  // waitMs, and returns the bytes moved or -1 when the caller has gone; a call with -1 for
  // programEnd ends the transfer. With neither, the session
  // has no line and only the local protocol works.
  // A program given the descriptors runs in the foreground of the caller's terminal when they
  // are one (a door's pty); hungUp, when given, is asked while it runs and true ends it (carrier
  // loss).
  // A connection whose far end sends and takes whole files itself (a web page) gives sendFile
  // and receiveFiles instead: every protocol but one that cannot run here then hands the file to
  // the caller, or takes his files into the private folder, with no protocol program.
  struct Connection {
    int input = -1;
    int output = -1;
    std::function<int(int programEnd, int waitMs)> relay;
    std::function<bool()> hungUp;
    std::function<bool(const std::string &file, std::string &why)> sendFile;
    std::function<bool(const std::string &folder, std::string &why)> receiveFiles;
  };

  struct Result {
    bool ok = false;
    std::vector<std::string> files; // names sent or received
    std::string message;            // why it failed, and the programs' output
  };

  FileTransfer(Settings settings, Connection connection)
      : settings_(std::move(settings)), connection_(connection) {}

  // Sends one file (a Linux path).
  Result send(const ProtocolList::Protocol &protocol, const std::string &file);
  // Receives whatever the caller sends into a Linux folder; an existing file of the same name
  // is replaced.
  Result receive(const ProtocolList::Protocol &protocol, const std::string &folder);

  // Where this transfer may reach.
  TransferScope scope() const { return TransferScope(settings_.allowedRoot); }

private:
  struct Run {
    bool ok = false;
    std::string message;
  };
  bool hasLine() const;
  // Runs a protocol program in folder over the connection, within the time limit.
  Run runProtocol(const std::vector<std::string> &argv, const std::string &folder);

  Settings settings_;
  Connection connection_;
};
