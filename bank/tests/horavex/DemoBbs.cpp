#include "DemoBbs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/LittleEndian.h"

namespace {

std::string buildDirectory() {
  const char *build = std::getenv("TVX_BUILD_DIR");
  return build != nullptr ? build : "";
}

} // namespace

bool DemoBbs::create() {
  tvxhost_ = buildDirectory() + "/host/tvxhost";
  if (!std::filesystem::exists(tvxhost_) ||
      !std::filesystem::exists(buildDirectory() + "/modules/horavex.so")) {
    ADD_FAILURE() << tvxhost_ << " or horavex.so is not built";
    return false;
  }
  char pattern[] = "/tmp/horavex-demo-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    return false;
  directory_ = pattern;
  bbs_ = directory_ + "/bbs";
  unsetenv("HORAVEX");
  pid_t init = start({"init", bbs_}, "/dev/null");
  bool made = wait(init) == 0;
  EXPECT_TRUE(made) << "tvxhost init failed";
  // The tests reckon with the bankbook records their runs write: the demo's history goes.
  std::filesystem::remove(path("Horavex.Bin"));
  return made;
}

DemoBbs::~DemoBbs() {
  if (!directory_.empty())
    std::filesystem::remove_all(directory_);
}

std::vector<std::uint8_t> DemoBbs::readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void DemoBbs::editAccount(int n, const std::function<void(AccountFields &)> &edit) {
  std::vector<std::uint8_t> all = readFile(path("UsersTx.Bbs"));
  ASSERT_GE(all.size(), static_cast<std::size_t>((n + 1) * extensionRecordSize));
  AccountFields fields(all.data() + n * extensionRecordSize, AccountLayout::extensionRecord);
  edit(fields);
  std::fstream file(path("UsersTx.Bbs"), std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(n * extensionRecordSize);
  file.write(reinterpret_cast<const char *>(all.data() + n * extensionRecordSize),
             extensionRecordSize);
}

std::vector<std::uint8_t> DemoBbs::savedUser(int n) const {
  std::vector<std::uint8_t> all = readFile(path("Users.Tvx"));
  if (all.size() < static_cast<std::size_t>((n + 1) * userRecordSize))
    return std::vector<std::uint8_t>(userRecordSize, 0);
  return std::vector<std::uint8_t>(all.begin() + n * userRecordSize,
                                   all.begin() + (n + 1) * userRecordSize);
}

std::uint16_t DemoBbs::savedCounter(int n, AccountCounter counter) const {
  std::vector<std::uint8_t> record = savedUser(n);
  return AccountView(record.data()).counter(counter);
}

std::vector<std::string> DemoBbs::runWords(const std::string &user, const std::string &keys,
                                           const std::string &captureFile,
                                           const std::vector<std::string> &words,
                                           int minutes) const {
  std::vector<std::string> all{
      "run",       "--dir",     bbs_,      "--user",  user,  "--keys", keys,
      "--capture", captureFile, "--quiet", "--today", today, "--time", std::to_string(minutes),
      "horavex"};
  all.insert(all.end(), words.begin(), words.end());
  return all;
}

int DemoBbs::runBank(const std::string &user, const std::string &keys,
                     const std::vector<std::string> &words, int minutes) {
  std::string captureFile = directory_ + "/capture";
  int code = wait(start(runWords(user, keys, captureFile, words, minutes), "/dev/null"));
  std::vector<std::uint8_t> bytes = readFile(captureFile);
  capture.assign(bytes.begin(), bytes.end());
  return code;
}

pid_t DemoBbs::start(const std::vector<std::string> &words, const std::string &output) const {
  pid_t child = fork();
  if (child == 0) {
    std::vector<char *> argv{const_cast<char *>(tvxhost_.c_str())};
    for (const std::string &word : words)
      argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    if (!output.empty()) {
      int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (file >= 0) {
        dup2(file, 1);
        close(file);
      }
    }
    if (!bbs_.empty() && std::filesystem::exists(bbs_) && chdir(bbs_.c_str()) != 0)
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

int DemoBbs::wait(pid_t process) {
  int status = 0;
  if (process < 0 || waitpid(process, &status, 0) != process || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

std::string DemoBbs::command(const std::vector<std::string> &words) const {
  std::string outputFile = directory_ + "/command-output";
  EXPECT_EQ(wait(start(words, outputFile)), 0);
  std::vector<std::uint8_t> bytes = readFile(outputFile);
  return std::string(bytes.begin(), bytes.end());
}
