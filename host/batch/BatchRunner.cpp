/*
 * Runs a small DOS batch text inside the host: it follows drive and folder changes itself and
 * hands each archiver command to ArchiverShim for a plan. runFile() reads the batch file and
 * passes its text and folder to runText(), which parses everything and then goes through the
 * statements in order. The plan decides whether ZipWriter, an external process or SafeExtract does
 * the work. The current drive and the folder of each drive are members shared by the helpers, set
 * afresh by every runText() call, so one runner cannot handle two batches at once.
 */
#include "host/batch/BatchRunner.h"

#include <fstream>
#include <sstream>

#include "common/DosPath.h"
#include "host/batch/ArchiverShim.h"
#include "host/batch/BatchScript.h"
#include "host/batch/ProcessRunner.h"
#include "host/batch/SafeExtract.h"
#include "host/batch/ZipWriter.h"

#include <unistd.h>

namespace {

// Drive letters are keys of folders_, so "c:" and "C:" must give the same one.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// "\A\B\..\C" -> "\A\C"; never above the root.
std::string normalise(const std::string &path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos)
      end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      // At the root there is nothing to remove, so a further ".." is ignored, as in "\..\A", which
      // gives "\A".
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string &part : parts)
    result += "\\" + part;
  // The result starts with a backslash and ends with one only for the root, so a drive and a colon
  // can be put straight in front of it.
  return result.empty() ? "\\" : result;
}

} // namespace

// Skips leading pairs of "*" and one character, then trims spaces: "*A*B GAME.BAT " gives
// "GAME.BAT". An option with nothing after the pairs gives an empty string.
std::string BatchRunner::programOf(const std::string &option) {
  size_t at = 0;
  while (at + 1 < option.size() && option[at] == '*')
    at += 2;
  size_t first = option.find_first_not_of(' ', at);
  if (first == std::string::npos)
    return std::string();
  size_t last = option.find_last_not_of(' ');
  return option.substr(first, last - first + 1);
}

std::string BatchRunner::currentDos() const {
  auto found = folders_.find(drive_);
  // A drive the batch has not changed folders on is at its root.
  return std::string(1, drive_) + ":" + (found != folders_.end() ? found->second : "\\");
}

// Called for every command, so this is where a start folder or a plain drive change is first held
// against the allowed tree.
bool BatchRunner::currentLinux(std::string &linux, std::string &error) const {
  DosPath::Resolved resolved;
  std::string dos = currentDos();
  if (DosPath::resolve(dos.c_str(), resolved) != 0 || !resolved.exists) {
    error = "the folder " + dos + " does not exist";
    return false;
  }
  if (!ArchiverShim::isInside(resolved.linuxPath, allowedRoot_)) {
    error = "the folder " + dos + " lies outside the BBS";
    return false;
  }
  linux = resolved.linuxPath;
  return true;
}

bool BatchRunner::changeFolder(const std::string &argument, std::string &error) {
  if (argument.empty())
    return true; // "cd" alone only shows the folder
  char drive = drive_;
  std::string path = argument;
  if (path.size() >= 2 && path[1] == ':') {
    // As in DOS, "cd D:\X" sets the folder remembered for D: and leaves the current drive alone.
    drive = upper(path[0]);
    path = path.substr(2);
  }
  std::string base = folders_.count(drive) ? folders_[drive] : "\\";
  // With C: in \BBS, "..\BANK" becomes "\BBS\..\BANK" and then "\BANK"; a path with a leading
  // slash replaces the old folder entirely.
  std::string target =
      normalise(!path.empty() && (path[0] == '\\' || path[0] == '/') ? path : base + "\\" + path);
  std::string dos = std::string(1, drive) + ":" + target;
  if (!DosPath::isDirectory(dos.c_str())) {
    error = "Invalid directory " + dos;
    return false;
  }
  if (!ArchiverShim::isInside(DosPath::toLinux(dos.c_str()), allowedRoot_)) {
    error = "the folder " + dos + " lies outside the BBS";
    return false;
  }
  // Stored only after both checks, so a failed "cd" leaves the old folder in place.
  folders_[drive] = target;
  return true;
}

// A bad drive, a bad folder or a refused command stops the batch at once, since later commands
// could then work in the wrong place. An archiver that runs and fails is logged and the batch goes
// on, but the result is no longer ok.
BatchRunner::Result BatchRunner::runText(const std::string &text, const std::string &startFolder) {
  Result result;
  folders_.clear();
  std::string error;
  if (startFolder.size() < 2 || startFolder[1] != ':') {
    result.log.push_back("batch: the start folder " + startFolder + " has no drive");
    return result;
  }
  drive_ = upper(startFolder[0]);
  folders_[drive_] = normalise(startFolder.substr(2));

  std::vector<BatchScript::Statement> statements;
  // The whole text is parsed before anything runs, so a syntax error near the end leaves all files
  // untouched.
  if (!BatchScript::parse(text, statements, error)) {
    result.log.push_back("batch: " + error);
    return result;
  }
  bool allOk = true;
  for (const BatchScript::Statement &statement : statements) {
    std::string where = "batch line " + std::to_string(statement.line) + ": ";
    switch (statement.kind) {
    case BatchScript::Statement::Kind::echoOff:
      break;
    case BatchScript::Statement::Kind::drive: {
      char drive = upper(statement.argument[0]);
      std::string root = std::string(1, drive) + ":\\";
      if (!DosPath::isDirectory(root.c_str())) {
        result.log.push_back(where + "Invalid drive " + root);
        result.exitCode = -1;
        return result;
      }
      drive_ = drive;
      break;
    }
    case BatchScript::Statement::Kind::changeDirectory:
      if (!changeFolder(statement.argument, error)) {
        result.log.push_back(where + error);
        result.exitCode = -1;
        return result;
      }
      break;
    case BatchScript::Statement::Kind::command: {
      ArchiverShim::Folder folder;
      folder.dos = currentDos();
      ArchiverShim::Plan plan;
      // The order matters: currentLinux() fills folder.linux, which plan() then reads.
      if (!currentLinux(folder.linux, error) ||
          !ArchiverShim::plan(statement.words, folder, allowedRoot_, plan, error)) {
        result.log.push_back(where + error);
        result.exitCode = -1;
        return result;
      }
      if (plan.inHost) {
        std::vector<ZipWriter::Entry> entries;
        // The archive gets the bare file name, so "/bbs/work/A.MSG" is stored as "A.MSG".
        for (const std::string &file : plan.files)
          entries.push_back({file, file.substr(file.find_last_of('/') + 1)});
        std::string failure;
        bool written = ZipWriter::write(plan.archive, entries, 0, failure);
        // The source files are removed only once the archive has been written; a failed write
        // keeps them.
        for (size_t i = 0; written && plan.move && i < plan.files.size(); ++i)
          unlink(plan.files[i].c_str());
        result.exitCode = written ? 0 : 1;
        if (!written) {
          allOk = false;
          result.log.push_back(where + statement.words[0] + " failed: " + failure);
        }
      } else if (plan.action == ArchiverShim::Plan::Action::pack) {
        ProcessRunner::Options options;
        options.workingFolder = folder.linux;
        options.timeoutSeconds = timeoutSeconds_;
        ProcessRunner::Result run = ProcessRunner::run(plan.argv, options);
        // The exit code is that of the latest command, so a later success can set it to 0 while ok
        // stays false.
        result.exitCode = run.timedOut ? -1 : run.exitCode;
        // A process that could not be started counts as a failure whatever exit code it carries.
        if (!run.started || run.timedOut || run.exitCode != 0) {
          allOk = false;
          result.log.push_back(where + statement.words[0] + " failed (" +
                               (run.timedOut ? std::string("stopped after the time limit")
                                             : "exit " + std::to_string(run.exitCode)) +
                               "): " + run.output);
        }
      } else {
        SafeExtract::Result unpacked = SafeExtract::extract(plan.archive, plan.kind, folder.linux,
                                                            plan.overwrite, timeoutSeconds_);
        // A refused archive may come without a positive exit code; -1 then keeps the failure from
        // looking like success.
        result.exitCode = unpacked.ok ? 0 : (unpacked.exitCode > 0 ? unpacked.exitCode : -1);
        if (!unpacked.ok) {
          allOk = false;
          result.log.push_back(where + statement.words[0] + " failed: " + unpacked.message);
          // Only a failed unpack sets this text, and a later failed unpack replaces it.
          result.callerText = SafeExtract::callerText(unpacked.refusal);
        }
      }
      break;
    }
    }
  }
  // Each successful command sets 0, so -1 without a failure means that no command ran, for
  // instance in a batch of only "cd" lines.
  if (result.exitCode == -1 && allOk)
    result.exitCode = 0;
  result.ok = allOk;
  return result;
}

BatchRunner::Result BatchRunner::runFile(const std::string &dosPath) {
  Result result;
  DosPath::Resolved resolved;
  if (dosPath.size() < 2 || dosPath[1] != ':' || DosPath::resolve(dosPath.c_str(), resolved) != 0 ||
      !resolved.exists) {
    result.log.push_back("batch: cannot find " + dosPath);
    return result;
  }
  if (!ArchiverShim::isInside(resolved.linuxPath, allowedRoot_)) {
    result.log.push_back("batch: " + dosPath + " lies outside the BBS");
    return result;
  }
  std::ifstream file(resolved.linuxPath, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // An empty batch file passes this test: the failed copy marks the text stream, not the file, and
  // the parser gets an empty text.
  if (!file) {
    result.log.push_back("batch: cannot read " + dosPath);
    return result;
  }
  size_t slash = dosPath.find_last_of('\\');
  // The batch starts in its own folder: "C:\BBS\RUN.BAT" gives "C:\BBS\", and a path without a
  // backslash gives the root of its drive. runText() drops the backslash at the end.
  std::string folder = slash == std::string::npos || slash < 2 ? dosPath.substr(0, 2) + "\\"
                                                               : dosPath.substr(0, slash + 1);
  return runText(text.str(), folder);
}
