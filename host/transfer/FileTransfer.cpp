#include "host/transfer/FileTransfer.h"

#include <dirent.h>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "host/batch/ProcessRunner.h"
#include "host/batch/SafeExtract.h"

namespace {

const char *engineSwitch(ProtocolList::Engine engine) {
  switch (engine) {
  case ProtocolList::Engine::ymodem:
    return "--ymodem";
  case ProtocolList::Engine::xmodem:
    return "--xmodem";
  default:
    return "--zmodem";
  }
}

// What the caller's protocol program still sends after ours has ended (the last frames of its
// session) is no key of the caller's: it is read and dropped until the line has been quiet for a
// moment (bounded).
void discardTail(int input) {
  constexpr int quietMs = 500;
  constexpr int roundsAtMost = 8;
  if (isatty(input) != 0)
    tcflush(input, TCIFLUSH);
  for (int round = 0; round < roundsAtMost; ++round) {
    pollfd waiting{input, POLLIN, 0};
    if (poll(&waiting, 1, quietMs) <= 0 || (waiting.revents & POLLIN) == 0)
      return;
    char buffer[512];
    if (::read(input, buffer, sizeof buffer) <= 0)
      return;
  }
}

bool isPlainFile(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool FileTransfer::hasLine() const {
  return (connection_.input >= 0 && connection_.output >= 0) || connection_.relay != nullptr;
}

FileTransfer::Run FileTransfer::runProtocol(const std::vector<std::string> &argv,
                                            const std::string &folder) {
  ProcessRunner::Options options;
  options.workingFolder = folder;
  options.timeoutSeconds = settings_.timeoutSeconds;
  Run run;
  ProcessRunner::Result ran;
  if (connection_.input >= 0 && connection_.output >= 0) {
    options.inputDescriptor = connection_.input;
    options.outputDescriptor = connection_.output;
    options.foreground = true;
    options.stopWhen = connection_.hungUp;
    ran = ProcessRunner::run(argv, options);
    discardTail(connection_.input);
    if (ran.stopped)
      ran.output = "the caller hung up during the transfer" +
                   (ran.output.empty() ? std::string() : "\n" + ran.output);
  } else {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      run.message = "cannot make a socket pair for the transfer";
      return run;
    }
    options.inputDescriptor = ends[1];
    options.outputDescriptor = ends[1];
    // The program runs (and is waited for, and stopped at the time limit) in a thread of its own
    // while this one relays; the relay ends when the program does or the caller goes.
    std::atomic<bool> finished{false};
    std::thread runner([&] {
      ran = ProcessRunner::run(argv, options);
      finished = true;
    });
    bool callerGone = false;
    while (!finished && !callerGone)
      callerGone = connection_.relay(ends[0], 100) < 0;
    if (callerGone) {
      // Without its line the program gets an end of file or a broken pipe and stops.
      shutdown(ends[0], SHUT_RDWR);
    }
    runner.join();
    // What the program wrote just before it ended; bounded, since nothing writes any more.
    for (int round = 0; !callerGone && round < 1000; ++round) {
      int moved = connection_.relay(ends[0], 0);
      callerGone = moved < 0;
      if (moved <= 0)
        break;
    }
    // The caller's own protocol program may still be finishing its session (the last frames it
    // sends, the last bytes it reads). Until the line has been quiet for a moment (bounded), what
    // it sends is dropped, and the host's next text waits, so that text reaches the caller's
    // screen and not a program that is about to end.
    for (int round = 0; !callerGone && round < 8; ++round) {
      int moved = connection_.relay(ends[0], 500);
      callerGone = moved < 0;
      if (moved <= 0)
        break;
    }
    if (!callerGone)
      connection_.relay(-1, 0); // the transfer is over
    close(ends[0]);
    close(ends[1]);
    if (callerGone)
      ran.output = "the caller hung up during the transfer" +
                   (ran.output.empty() ? std::string() : "\n" + ran.output);
  }
  run.ok = ran.started && !ran.timedOut && ran.exitCode == 0;
  run.message = ran.timedOut ? "the transfer took too long and was stopped" : ran.output;
  return run;
}

FileTransfer::Result FileTransfer::send(const ProtocolList::Protocol &protocol,
                                        const std::string &file) {
  Result result;
  std::string why;
  if (!scope().allowsFile(file, why)) {
    result.message = "refused: " + why;
    return result;
  }
  std::string folder = file.substr(0, file.find_last_of('/'));
  std::string name = file.substr(file.find_last_of('/') + 1);
  if (connection_.sendFile && protocol.engine != ProtocolList::Engine::none) {
    result.ok = connection_.sendFile(file, result.message);
  } else if (protocol.engine == ProtocolList::Engine::local) {
    std::error_code error;
    std::filesystem::create_directories(settings_.localFolder, error);
    std::filesystem::copy_file(file, settings_.localFolder + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    result.ok = !error;
    result.message =
        error ? "cannot copy to " + settings_.localFolder + ": " + error.message() : std::string();
  } else if (protocol.engine == ProtocolList::Engine::none) {
    result.message = "the protocol " + protocol.name + " cannot run on this host";
  } else if (!hasLine()) {
    result.message = "this session has no line for " + protocol.name;
  } else {
    Run run = runProtocol({"sz", engineSwitch(protocol.engine), "-q", "-b", "--", name}, folder);
    result.ok = run.ok;
    result.message = run.message;
  }
  if (result.ok)
    result.files.push_back(name);
  return result;
}

FileTransfer::Result FileTransfer::receive(const ProtocolList::Protocol &protocol,
                                           const std::string &folder) {
  Result result;
  std::string why;
  if (!scope().allowsFolder(folder, why)) {
    result.message = "refused: " + why;
    return result;
  }
  std::string pattern = folder + "/.receive-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    result.message = "cannot make a folder to receive in below " + folder;
    return result;
  }
  std::string staging = pattern;

  if (connection_.receiveFiles && protocol.engine != ProtocolList::Engine::none) {
    result.ok = connection_.receiveFiles(staging, result.message);
  } else if (protocol.engine == ProtocolList::Engine::local) {
    DIR *directory = opendir(settings_.localFolder.c_str());
    if (directory == nullptr) {
      result.message = "no upload folder " + settings_.localFolder;
    } else {
      while (dirent *entry = readdir(directory)) {
        std::string from = settings_.localFolder + "/" + entry->d_name;
        if (entry->d_name[0] == '.' || !isPlainFile(from))
          continue;
        std::error_code error;
        std::filesystem::copy_file(from, staging + "/" + entry->d_name, error);
      }
      closedir(directory);
      result.ok = true;
    }
  } else if (protocol.engine == ProtocolList::Engine::none) {
    result.message = "the protocol " + protocol.name + " cannot run on this host";
  } else if (!hasLine()) {
    result.message = "this session has no line for " + protocol.name;
  } else {
    std::vector<std::string> argv = {"rz", engineSwitch(protocol.engine), "-q", "-b", "-R"};
    if (protocol.engine == ProtocolList::Engine::xmodem) {
      argv.push_back("--");
      argv.push_back(settings_.xmodemName.empty() ? std::string("UPLOAD.DAT")
                                                  : settings_.xmodemName);
    }
    Run run = runProtocol(argv, staging);
    result.ok = run.ok;
    result.message = run.message;
  }
  // A broken transfer leaves nothing behind, not even the files it got before it broke.
  if (result.ok)
    result.files = SafeExtract::moveFiles(staging, folder, true);
  if (result.files.empty() && result.ok) {
    result.ok = false;
    result.message = "no file was received";
  }
  std::error_code ignored;
  std::filesystem::remove_all(staging, ignored);
  return result;
}
