/*
 * Makes a throwaway BBS with the real tvxhost, run as a child process, and judges what it did by
 * the files it leaves. create() has to come first: it sets the board's folder, from which the
 * record and log paths and the host's default working folder are derived. Host runs after that
 * funnel through startHost(), with the other run methods adding waiting, output or a capture on
 * top. The readers open their files anew on each call and keep nothing, so a test sees what is on
 * disk at that moment.
 */
#include "testkit/DemoBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/HostUserRecord.h"
#include "common/UserFile.h"

namespace {

// A record is found by position alone: with size 1331, record 2 starts at byte 2662. A negative n,
// a missing file or a record cut short gives zeros of full length, never a partly filled buffer.
std::vector<std::uint8_t> recordOf(const std::string &path, int n, int size) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(size), 0);
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(n) * size);
  if (n < 0 || !in.read(reinterpret_cast<char *>(record.data()), size))
    return std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0);
  return record;
}

} // namespace

bool DemoBoard::create(const std::vector<std::string> &initWords) {
  // Cleared first, so that a failed second create() does not leave the board marked ready.
  ready_ = false;
  if (scratch_.path().empty())
    return false;
  if (!std::filesystem::exists(hostProgram())) {
    ADD_FAILURE() << hostProgram() << " is not built";
    return false;
  }
  bbs_ = scratch_.file("bbs");
  std::vector<std::string> words{hostProgram(), "init", bbs_};
  words.insert(words.end(), initWords.begin(), initWords.end());
  int code = runProgram(words);
  if (code != 0) {
    ADD_FAILURE() << "tvxhost init " << bbs_ << " ended with " << code;
    return false;
  }
  ready_ = true;
  return true;
}

pid_t DemoBoard::startHost(const std::vector<std::string> &words, ProgramStart how) const {
  std::vector<std::string> all{hostProgram()};
  all.insert(all.end(), words.begin(), words.end());
  // The default applies only once the board's folder exists; a child told to enter a missing
  // folder would end with 126 before running anything.
  if (how.folder.empty() && std::filesystem::is_directory(bbs_))
    how.folder = bbs_;
  return startProgram(all, how);
}

int DemoBoard::runHost(const std::vector<std::string> &words, ProgramStart how) const {
  return waitForExit(startHost(words, how));
}

std::string DemoBoard::hostOutput(const std::vector<std::string> &words, int *exitCode) const {
  ProgramStart how;
  how.outputFile = scratch_.file("host-output");
  int code = runHost(words, how);
  if (exitCode != nullptr)
    *exitCode = code;
  return scratch_.read("host-output");
}

std::string DemoBoard::runModule(const std::string &module, const std::vector<std::string> &words,
                                 const std::string &keys, const std::vector<std::string> &options,
                                 int *exitCode) const {
  std::string capture = scratch_.file("capture.bin");
  // A capture from an earlier run has to go, or a run that never opens the file would return the
  // old bytes as its own.
  std::filesystem::remove(capture);
  std::vector<std::string> all{"run", "--dir",   bbs_,        "--keys",
                               keys,  "--quiet", "--capture", capture};
  all.insert(all.end(), options.begin(), options.end());
  all.push_back(module);
  all.insert(all.end(), words.begin(), words.end());
  int code = runHost(all);
  if (exitCode != nullptr)
    *exitCode = code;
  return readWholeFile(capture);
}

std::string DemoBoard::hostLog() const {
  return readWholeFile(path("Tvxhost.Log"));
}

bool DemoBoard::waitForLog(const std::string &text, int timeoutMs) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The whole log is searched each time, so text written before the call counts too, and there is
  // one look even with a timeout of 0.
  while (hostLog().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::vector<std::uint8_t> DemoBoard::userRecord(int n) const {
  return recordOf(path("Users.Tvx"), n, HostUserRecord::size);
}

int DemoBoard::userCount() const {
  std::error_code error;
  auto bytes = std::filesystem::file_size(path("Users.Tvx"), error);
  // The division drops a record that is still incomplete: 2700 bytes are 2 records of 1331.
  return error ? 0 : static_cast<int>(bytes / HostUserRecord::size);
}

int DemoBoard::userNumber(const std::string &name) const {
  for (int n = 0; n < userCount(); ++n) {
    std::vector<std::uint8_t> record = userRecord(n);
    if (HostUserRecord(record.data()).name() == name.c_str())
      return n;
  }
  return -1;
}

std::vector<std::uint8_t> DemoBoard::extensionRecord(int n) const {
  return recordOf(path("UsersTx.Bbs"), n, UserFile::size);
}

void DemoBoard::writeExtensionRecord(int n, const std::vector<std::uint8_t> &record) const {
  ASSERT_EQ(record.size(), static_cast<std::size_t>(UserFile::size));
  std::error_code error;
  // Record n needs n + 1 whole records: for n = 2 that is 3 * 711 = 2133 bytes. For a missing file
  // file_size returns the largest value, which passes here; the check of the stream at the end
  // then fails.
  ASSERT_GE(std::filesystem::file_size(path("UsersTx.Bbs"), error),
            static_cast<std::uintmax_t>(n + 1) * UserFile::size);
  // Opening for reading as well keeps the other records; for writing alone the file would be
  // emptied.
  std::fstream file(path("UsersTx.Bbs"), std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(n) * UserFile::size);
  file.write(reinterpret_cast<const char *>(record.data()), UserFile::size);
  ASSERT_TRUE(file.good()) << "UsersTx.Bbs record " << n << " not written";
}

std::vector<BankbookRecord> DemoBoard::bankbook() const {
  return bankbookRecords(path("Horavex.Bin"));
}

std::vector<BankbookRecord> bankbookRecords(const std::string &path) {
  std::vector<std::uint8_t> bytes = readFileBytes(path);
  // Rounds down, so a trailing piece shorter than a record is left out and the copies below stay
  // inside bytes.
  std::vector<BankbookRecord> records(bytes.size() / BankbookRecord::size);
  for (std::size_t i = 0; i < records.size(); ++i)
    std::copy_n(bytes.data() + i * BankbookRecord::size, BankbookRecord::size, records[i].bytes());
  return records;
}
