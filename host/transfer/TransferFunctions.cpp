/*
 * Runs one file transfer for a plug-in's option text and reports it as 0 or -1. The text is split
 * by parseOption, ProtocolList::find picks the protocol, and FileTransfer sends or receives on the
 * Linux paths that linuxPath makes from DOS ones. Both directions collect a failure text first and
 * branch on it at the end, so the caller's log gets one line for the outcome. The D or E line for
 * the plug-in comes last, through writeLog, which asks the transfer's own TransferScope before it
 * opens anything.
 */
#include "host/transfer/TransferFunctions.h"

#include <cctype>
#include <fstream>
#include <sys/stat.h>

#include "common/DataFile.h"
#include "common/DosPath.h"

namespace {

// An empty or unresolvable DOS path becomes "", which the TransferScope checks refuse like a
// missing file or folder.
std::string linuxPath(const std::string &dos) {
  DosPath::Resolved resolved;
  if (dos.empty() || DosPath::resolve(dos.c_str(), resolved) != 0)
    return std::string();
  return resolved.linuxPath;
}

// The transfer log goes only into a work folder, like the files themselves.
void writeLog(const std::string &dosPath, const std::string &line, const TransferScope &scope,
              std::vector<std::string> &log) {
  if (dosPath.empty())
    return;
  DosPath::Resolved resolved;
  std::string why;
  // Only the folder has to exist here; the log file itself may be new.
  if (DosPath::resolve(dosPath.c_str(), resolved) != 0 || !resolved.directoryExists) {
    log.push_back("transfer: cannot write the log " + dosPath);
    return;
  }
  // Judged before the open below, so a refused path is neither created nor written. A refusal only
  // adds a line to log: the result of the transfer stays as it was.
  if (!scope.allowsLog(resolved.linuxPath, why)) {
    log.push_back("transfer: no log written: " + why);
    return;
  }
  // Through the sharing layer the plug-in reads it with.
  std::string text = line + "\r\n";
  auto length = static_cast<std::uint16_t>(text.size());
  DataFile file;
  // A short write or a failed flush counts as a failure just like a failed open.
  if (!file.open(resolved.linuxPath.c_str(), DataFile::modeCreate | DataFile::modeWrite) ||
      file.write(text.data(), length) != length || file.flush() != 0)
    log.push_back("transfer: cannot write the log " + dosPath);
}

// Cuts after the last backslash, slash or colon: "C:\QWK_WORK\A.QWK" and "C:A.QWK" both give
// "A.QWK".
std::string plainName(const std::string &dos) {
  size_t cut = dos.find_last_of("\\/:");
  return cut == std::string::npos ? dos : dos.substr(cut + 1);
}

} // namespace

// Words are split at spaces, so a path cannot contain one. Repeated /F= words add up, while for
// the key, the log and the folder the last word wins.
TransferFunctions::Request TransferFunctions::parseOption(const std::string &option) {
  Request request;
  size_t start = 0;
  while (true) {
    start = option.find_first_not_of(' ', start);
    if (start == std::string::npos)
      break;
    size_t end = option.find(' ', start);
    std::string word = option.substr(start, end == std::string::npos ? end : end - start);
    start = end;
    // More than three characters means the value is not empty, so value[0] below exists. "/K=" and
    // switches such as "/N" fail this test, start with '/' and are therefore skipped.
    if (word.size() > 3 && word[0] == '/' && word[2] == '=') {
      char letter = static_cast<char>(toupper(static_cast<unsigned char>(word[1])));
      std::string value = word.substr(3);
      if (letter == 'F')
        request.files.push_back(value);
      else if (letter == 'K')
        request.key = value[0];
      else if (letter == 'L')
        request.logFile = value;
    } else if (word[0] != '/') {
      request.folder = word;
    }
    if (end == std::string::npos)
      break;
  }
  return request;
}

// One character other than a letter, digit, '_' or '-' spoils the whole id: "MY_BBS-2" gives
// "MY_BBS-2.REP", "A B" gives "UPLOAD.DAT". Dots and separators fall out too, so the name cannot
// lead to another folder.
std::string TransferFunctions::xmodemName(const std::string &packetId) {
  bool plain = !packetId.empty();
  for (char c : packetId)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
  return plain ? packetId + ".REP" : std::string("UPLOAD.DAT");
}

int TransferFunctions::download(const std::string &option,
                                const std::vector<ProtocolList::Protocol> &list,
                                FileTransfer &transfer, std::vector<std::string> &log) {
  Request request = parseOption(option);
  // Without /F= the bare word, otherwise the upload folder, is taken as the file to send.
  if (request.files.empty() && !request.folder.empty())
    request.files.push_back(request.folder);
  // The log lines carry this first name even when several files are sent.
  std::string name = request.files.empty() ? std::string() : plainName(request.files[0]);
  ProtocolList::Protocol protocol;
  std::string failure;
  if (request.files.empty())
    failure = "no file named";
  else if (!ProtocolList::find(list, request.key, protocol))
    failure = std::string("no protocol with the key ") + (request.key ? request.key : '?');
  bool allSent = failure.empty();
  // Stops at the first file that fails; files sent before it stay sent, but the result is -1.
  for (size_t i = 0; allSent && i < request.files.size(); ++i) {
    FileTransfer::Result result = transfer.send(protocol, linuxPath(request.files[i]));
    if (!result.ok) {
      allSent = false;
      failure = result.message;
    }
  }
  if (allSent) {
    log.push_back("transfer: sent " + name + " with " + protocol.name);
    writeLog(request.logFile, "D " + name + " " + protocol.name, transfer.scope(), log);
    return 0;
  }
  log.push_back("transfer: " + name + " not sent: " + failure);
  // A reason of several lines is cut at its first newline to keep the log to one line. Without a
  // newline, find gives npos and substr takes the whole text.
  writeLog(request.logFile, "E " + name + " " + failure.substr(0, failure.find('\n')),
           transfer.scope(), log);
  return -1;
}

// The folder is checked before the key, so a text lacking both reports the folder.
int TransferFunctions::upload(const std::string &option,
                              const std::vector<ProtocolList::Protocol> &list,
                              FileTransfer &transfer, std::vector<std::string> &log) {
  Request request = parseOption(option);
  ProtocolList::Protocol protocol;
  std::string failure;
  std::vector<std::string> files;
  if (request.folder.empty()) {
    failure = "no folder named";
  } else if (!ProtocolList::find(list, request.key, protocol)) {
    failure = std::string("no protocol with the key ") + (request.key ? request.key : '?');
  } else {
    FileTransfer::Result result = transfer.receive(protocol, linuxPath(request.folder));
    if (result.ok)
      files = result.files;
    else
      failure = result.message;
  }
  // An empty failure text stands for success, so a failed receive must bring a message.
  if (failure.empty()) {
    std::string names;
    // Each name brings its own leading space: one file A.REP gives "D A.REP Zmodem".
    for (const std::string &file : files)
      names += " " + file;
    log.push_back("transfer: received" + names + " with " + protocol.name);
    writeLog(request.logFile, "D" + names + " " + protocol.name, transfer.scope(), log);
    return 0;
  }
  log.push_back("transfer: upload failed: " + failure);
  writeLog(request.logFile, "E " + failure.substr(0, failure.find('\n')), transfer.scope(), log);
  return -1;
}
