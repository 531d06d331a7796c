#pragma once
// Test helper for end-to-end tests: a demo BBS in a temporary folder made by `tvxhost init`, a
// caller log written into it, and plug-in runs through `tvxhost run` (the real loader) whose
// captured output is the exact bytes the plug-in sent.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lastcall/CallerLogRecord.h"

class TvxhostBbs {
public:
  TvxhostBbs() {
    const char *build = std::getenv("TVX_BUILD_DIR");
    host_ = std::string(build != nullptr ? build : ".") + "/host/tvxhost";
    char pattern[] = "/tmp/tvx-e2e-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::remove(folder_); // init makes the folder itself
    ready_ = std::filesystem::exists(host_) && run({host_, "init", folder_.string()}) == 0;
  }
  ~TvxhostBbs() { std::filesystem::remove_all(folder_); }

  bool ready() const { return ready_; }
  const std::string &host() const { return host_; }
  std::filesystem::path path(const char *name) const { return folder_ / name; }

  // Replaces the caller log with these records and then the extra bytes.
  void writeCallerLog(const std::vector<CallerLogRecord> &records, const std::string &extra = "") {
    std::ofstream file(path(CallerLog::fileName), std::ios::binary | std::ios::trunc);
    for (const CallerLogRecord &record : records)
      file.write(reinterpret_cast<const char *>(record.bytes), sizeof record.bytes);
    file << extra;
  }
  void removeCallerLog() { std::filesystem::remove(path(CallerLog::fileName)); }

  // `tvxhost run` of the module for the sysop with the keys (C escapes as the host reads them)
  // and options before the module; answers the captured bytes. exitCode gets the exit code.
  std::string runModule(const std::string &module, const std::vector<std::string> &words,
                        const std::string &keys, const std::vector<std::string> &options = {},
                        int *exitCode = nullptr) {
    std::string capture = (folder_ / "capture.bin").string();
    std::filesystem::remove(capture);
    std::vector<std::string> command = {host_, "run",     "--dir",     folder_.string(), "--keys",
                                        keys,  "--quiet", "--capture", capture};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(module);
    command.insert(command.end(), words.begin(), words.end());
    int code = run(command);
    if (exitCode != nullptr)
      *exitCode = code;
    std::ifstream file(capture, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  // The host log (Tvxhost.Log in the folder).
  std::string hostLog() const {
    std::ifstream file(folder_ / "Tvxhost.Log", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

private:
  std::string host_;
  std::filesystem::path folder_;
  bool ready_ = false;

  static int run(const std::vector<std::string> &arguments) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
      argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
      std::FILE *sink = std::fopen("/dev/null", "w");
      if (sink != nullptr) {
        dup2(fileno(sink), 1);
        dup2(fileno(sink), 2);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
      return -1;
    return WEXITSTATUS(status);
  }
};

// The fixture of the end-to-end tests: fails (not skips) when the host cannot make the BBS.
class TvxhostTest : public ::testing::Test {
protected:
  TvxhostBbs bbs;
  void SetUp() override {
    ASSERT_TRUE(bbs.ready()) << "tvxhost init failed (host at " << bbs.host() << ")";
  }
};
