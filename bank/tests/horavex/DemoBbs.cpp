/*
 * Lets a test set up an account, run the bank in a separate host process with scripted keys, and
 * inspect what it stored and sent. create() has to succeed first, because the other methods work
 * on the board it makes. Each runBank replaces capture, the text screenUpTo searches.
 */
#include "DemoBbs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

bool DemoBbs::create() {
  if (!std::filesystem::exists(modulePath("horavex"))) {
    ADD_FAILURE() << modulePath("horavex") << " is not built";
    return false;
  }
  unsetenv("HORAVEX");
  if (!board_.create())
    return false;
  // The tests reckon with the bankbook records their runs write: the demo's history goes.
  std::filesystem::remove(path("Horavex.Bin"));
  return true;
}

void DemoBbs::editAccount(int n, const std::function<void(AccountFields &)> &edit) {
  // fields works on this local copy's bytes, so nothing reaches the file until the write after
  // edit.
  std::vector<std::uint8_t> record = board_.extensionRecord(n);
  AccountFields fields(record.data(), AccountLayout::extensionRecord);
  edit(fields);
  board_.writeExtensionRecord(n, record);
}

std::uint16_t DemoBbs::savedCounter(int n, AccountCounter counter) const {
  std::vector<std::uint8_t> record = savedUser(n);
  return AccountView(record.data()).counter(counter);
}

std::vector<std::string> DemoBbs::runWords(const std::string &user, const std::string &keys,
                                           const std::string &captureFile,
                                           const std::vector<std::string> &words, int minutes,
                                           const std::vector<std::string> &options) const {
  // Order matters: a test replaces the folder by its index, words[2], right after "--dir".
  std::vector<std::string> all{
      "run",       "--dir",     folder(),  "--user",  user,  "--keys", keys,
      "--capture", captureFile, "--quiet", "--today", today, "--time", std::to_string(minutes)};
  all.insert(all.end(), options.begin(), options.end());
  all.push_back("horavex");
  all.insert(all.end(), words.begin(), words.end());
  return all;
}

int DemoBbs::runBank(const std::string &user, const std::string &keys,
                     const std::vector<std::string> &words, int minutes,
                     const std::vector<std::string> &options) {
  std::string captureFile = board_.scratch().file("capture");
  // Waiting comes first, as the capture is complete only once the host has ended.
  int code = wait(start(runWords(user, keys, captureFile, words, minutes, options)));
  capture = readWholeFile(captureFile);
  return code;
}

pid_t DemoBbs::start(const std::vector<std::string> &words, const std::string &output) const {
  ProgramStart how;
  how.outputFile = output;
  return board_.startHost(words, how);
}

std::string DemoBbs::command(const std::vector<std::string> &words) const {
  // Starting at -1 makes the check fail if no exit code is ever stored.
  int code = -1;
  std::string output = board_.hostOutput(words, &code);
  EXPECT_EQ(code, 0);
  return output;
}

ScreenGrid DemoBbs::screenUpTo(const std::string &title) const {
  std::size_t start = capture.find(title);
  if (start == std::string::npos) {
    ADD_FAILURE() << "no \"" << title << "\" in what the bank sent:\n" << capture;
    return ScreenGrid();
  }
  // Rendering starts at the beginning of the capture, not at the title, so earlier output still
  // shapes the screen. Without a later "Press [", find gives npos and substr takes everything.
  return ScreenGrid(capture.substr(0, capture.find("Press [", start)));
}
