#include "host/transfer/FileTransfer.h"

#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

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

bool isPlainFile(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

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
  if (protocol.engine == ProtocolList::Engine::local) {
    std::error_code error;
    std::filesystem::create_directories(settings_.localFolder, error);
    std::filesystem::copy_file(file, settings_.localFolder + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    result.ok = !error;
    result.message =
        error ? "cannot copy to " + settings_.localFolder + ": " + error.message() : std::string();
  } else if (protocol.engine == ProtocolList::Engine::none) {
    result.message = "the protocol " + protocol.name + " cannot run on this host";
  } else if (connection_.input < 0 || connection_.output < 0) {
    result.message = "this session has no line for " + protocol.name;
  } else {
    ProcessRunner::Options options;
    options.workingFolder = folder;
    options.timeoutSeconds = settings_.timeoutSeconds;
    options.inputDescriptor = connection_.input;
    options.outputDescriptor = connection_.output;
    ProcessRunner::Result run =
        ProcessRunner::run({"sz", engineSwitch(protocol.engine), "-q", "-b", "--", name}, options);
    result.ok = run.started && !run.timedOut && run.exitCode == 0;
    result.message = run.timedOut ? "the transfer took too long and was stopped" : run.output;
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

  if (protocol.engine == ProtocolList::Engine::local) {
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
  } else if (connection_.input < 0 || connection_.output < 0) {
    result.message = "this session has no line for " + protocol.name;
  } else {
    std::vector<std::string> argv = {"rz", engineSwitch(protocol.engine), "-q", "-b", "-R"};
    if (protocol.engine == ProtocolList::Engine::xmodem) {
      argv.push_back("--");
      argv.push_back(settings_.xmodemName.empty() ? std::string("UPLOAD.DAT")
                                                  : settings_.xmodemName);
    }
    ProcessRunner::Options options;
    options.workingFolder = staging;
    options.timeoutSeconds = settings_.timeoutSeconds;
    options.inputDescriptor = connection_.input;
    options.outputDescriptor = connection_.output;
    ProcessRunner::Result run = ProcessRunner::run(argv, options);
    result.ok = run.started && !run.timedOut && run.exitCode == 0;
    result.message = run.timedOut ? "the transfer took too long and was stopped" : run.output;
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
