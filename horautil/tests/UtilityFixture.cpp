/*
 * Gives the utility tests a small BBS to work on: a folder with a bank directory and a
 * configuration file, a fixed date, and a console whose two streams are temporary files. Helpers
 * build user and bankbook records as raw bytes, write them as whole files and read them back, so a
 * test can compare what the program left on disk. A test can run the whole program through its
 * command line or call a single command with a ready context. The free functions at the end supply
 * the screen texts that the output is compared with.
 */
#include "horautil/tests/UtilityFixture.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Clock.h"
#include "common/DataFile.h"
#include "horautil/HoraUtil.h"

namespace {

constexpr int userRecordSize = 711;
// Eight counters of two bytes start here and end just before the first payback date at 0x99. The
// three dates then lie 3 bytes apart.
constexpr int counterOffset = 0x89;
constexpr int timePaybackOffset = 0x99;
constexpr int kbytePaybackOffset = 0x9C;
constexpr int lastUsedOffset = 0x9F;
constexpr int configSize = 2000;
constexpr int configUserDirectoryOffset = 0xEF;

// Reads the stream from its start to its end, so the text includes everything since the last
// clearOutput, however often it is asked for. The position is left at the end, where later output
// of the program goes on.
std::string readStream(std::FILE *stream) {
  std::fflush(stream);
  std::string text;
  std::rewind(stream);
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
    text.append(buffer, got);
  }
  return text;
}

} // namespace

void UtilityTest::SetUp() {
  ASSERT_FALSE(root_.empty());
  ASSERT_EQ(mkdir(path("BANK").c_str(), 0755), 0);
  // The windows are static, so a value shortened by one test would otherwise still hold in the
  // next.
  DataFile::setRetryWindows(10000, 20000);

  std::vector<std::uint8_t> config(configSize, 0);
  // Copies the three characters without a terminator; the zero fill supplies the bytes after them.
  std::memcpy(config.data() + configUserDirectoryOffset, "C:\\", 3);
  writeFile(path("CONFIG.TVX"), config);

  setToday(15, 3, 2024);
  output_ = std::tmpfile();
  errors_ = std::tmpfile();
  ASSERT_NE(output_, nullptr);
  ASSERT_NE(errors_, nullptr);
  console_ = Console(output_, errors_);
}

// This also runs when an assertion in SetUp failed, so a stream may not have been opened. The
// clock is shared by the whole process and must not stay fixed for other tests.
void UtilityTest::TearDown() {
  setClockSource(nullptr);
  if (output_ != nullptr) {
    std::fclose(output_);
  }
  if (errors_ != nullptr) {
    std::fclose(errors_);
  }
}

void UtilityTest::setToday(int day, int month, int fullYear) {
  setFixedClock({static_cast<std::int16_t>(fullYear), static_cast<std::int8_t>(month),
                 static_cast<std::int8_t>(day), 10, 30, 0});
  // Takes its date from the clock, so the clock has to be fixed first. The time of day is
  // 10:30:00.
  today_.setToday();
}

// Counting in day numbers crosses months and leap days correctly: 15 days before 15 March 2024 is
// 29 February.
Date UtilityTest::daysAgo(int days) const {
  Date date;
  date.setDayNumber(today_.dayNumber() - days);
  return date;
}

std::vector<std::uint8_t> UtilityTest::readFile(const std::string &path) {
  return readFileBytes(path);
}

void UtilityTest::writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

bool UtilityTest::exists(const std::string &path) {
  return access(path.c_str(), F_OK) == 0;
}

// Lists names of the form "Temp", at least one more character, then ".$$$"; the length test above
// 8 demands that middle part. A folder that can't be opened gives an empty list.
std::vector<std::string> UtilityTest::workFiles(const std::string &folder) const {
  std::string directory = folder.empty() ? root_ : path(folder);
  std::vector<std::string> found;
  if (DIR *listing = opendir(directory.c_str())) {
    while (dirent *entry = readdir(listing)) {
      std::string name = entry->d_name;
      if (name.rfind("Temp", 0) == 0 && name.size() > 8 && name.substr(name.size() - 4) == ".$$$")
        found.push_back(directory + "/" + name);
    }
    closedir(listing);
  }
  return found;
}

std::vector<std::uint8_t> UtilityTest::userRecord(const char *name, std::uint16_t timeBalance,
                                                  std::uint16_t kbyteBalance) {
  std::vector<std::uint8_t> record(userRecordSize);
  for (int i = 0; i < userRecordSize; ++i) {
    // The filler runs from 0x40 to 0x7C and is never zero, so a byte the program changed by
    // mistake is likely to show in a comparison.
    record[i] = static_cast<std::uint8_t>(0x40 + i % 61);
  }
  std::memset(record.data(), 0, 36);
  // The name must be shorter than the 36 cleared bytes to keep a zero after it; the length is not
  // checked.
  std::memcpy(record.data(), name, std::strlen(name));
  for (int k = 0; k < 8; ++k) {
    // Each counter gets its own value, 100 to 107, so a report column shows which counter it came
    // from. The first two are then replaced by the balances.
    setCounter(record, k, static_cast<std::uint16_t>(100 + k));
  }
  setCounter(record, 0, timeBalance);
  setCounter(record, 1, kbyteBalance);
  setDates(record, Date(1, 2, 99), Date(2, 3, 99), Date(3, 4, 99));
  return record;
}

// Stores the low byte first: 300 (0x012C) becomes 0x2C, 0x01. The index k runs from 0 to 7; a
// larger one would write over the dates.
void UtilityTest::setCounter(std::vector<std::uint8_t> &record, int k, std::uint16_t value) {
  record[counterOffset + 2 * k] = static_cast<std::uint8_t>(value);
  record[counterOffset + 2 * k + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t UtilityTest::counter(const std::vector<std::uint8_t> &record, int k) {
  return static_cast<std::uint16_t>(record[counterOffset + 2 * k] |
                                    record[counterOffset + 2 * k + 1] << 8);
}

// The order of the arguments is not that of the bytes: the last used date comes first here but
// lies behind both payback dates in the record.
void UtilityTest::setDates(std::vector<std::uint8_t> &record, const Date &lastUsed,
                           const Date &timePayback, const Date &kbytePayback) {
  lastUsed.store(record.data() + lastUsedOffset);
  timePayback.store(record.data() + timePaybackOffset);
  kbytePayback.store(record.data() + kbytePaybackOffset);
}

void UtilityTest::writeUsers(const std::vector<std::vector<std::uint8_t>> &records) const {
  std::vector<std::uint8_t> bytes;
  for (const auto &record : records) {
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  writeFile(usersPath(), bytes);
}

std::vector<std::vector<std::uint8_t>> UtilityTest::readUsers() const {
  std::vector<std::uint8_t> bytes = readFile(usersPath());
  std::vector<std::vector<std::uint8_t>> records;
  // An incomplete record at the end is left out: 1500 bytes give two records, and the last 78
  // bytes are ignored.
  for (std::size_t at = 0; at + userRecordSize <= bytes.size(); at += userRecordSize) {
    records.emplace_back(bytes.begin() + static_cast<long>(at),
                         bytes.begin() + static_cast<long>(at + userRecordSize));
  }
  return records;
}

// Type comes before amount and both have the same integer type, so swapping them compiles without
// complaint.
BankbookRecord UtilityTest::bankbookRecord(const char *user, const Date &date, std::uint16_t type,
                                           std::uint16_t amount, const char *other,
                                           const Time &time) {
  BankbookRecord record;
  record.setUserName(user);
  record.setOtherName(other);
  record.setDate(date);
  record.setTime(time);
  record.setAmount(amount);
  record.setType(type);
  return record;
}

void UtilityTest::writeBankbook(const std::vector<BankbookRecord> &records) const {
  std::vector<std::uint8_t> bytes;
  for (const auto &record : records) {
    bytes.insert(bytes.end(), record.bytes(), record.bytes() + BankbookRecord::size);
  }
  writeFile(bankbookPath(), bytes);
}

std::vector<BankbookRecord> UtilityTest::readBankbook() const {
  return bankbookRecords(bankbookPath());
}

int UtilityTest::run(const std::vector<std::string> &words) {
  std::vector<std::string> all = {"/usr/local/bin/horautil"};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char *> pointers;
  for (auto &word : all) {
    // The pointers are taken once the list is complete, since growing it could move the strings.
    // The count passed on leaves out the closing null, as for main: two words give 3.
    pointers.push_back(word.data());
  }
  pointers.push_back(nullptr);
  return runHoraUtil(static_cast<int>(all.size()), pointers.data(), console_);
}

std::string UtilityTest::output() const {
  return readStream(output_);
}

std::string UtilityTest::errors() const {
  return readStream(errors_);
}

void UtilityTest::clearOutput() {
  for (std::FILE *stream : {output_, errors_}) {
    // Pending text is flushed before the file is cut, or it could appear afterwards. The rewind
    // makes the next output start at 0 instead of behind a gap of zero bytes.
    std::fflush(stream);
    ASSERT_EQ(ftruncate(fileno(stream), 0), 0);
    std::rewind(stream);
  }
}

// For commands called directly, without runHoraUtil: the directories are set by hand, each with
// its closing backslash, and the date is the fixture's fixed one.
UtilityContext UtilityTest::context() {
  UtilityContext context(console_);
  context.userDirectory = "C:\\";
  context.bankDirectory = "C:\\Bank\\";
  context.today = today_;
  return context;
}

// The title and a line of the same length below it, both centred in 79 columns: "Generate Report"
// has 15 characters, so 32 spaces stand on each side.
std::string titleText(const char *title) {
  int length = static_cast<int>(std::strlen(title));
  int blank = 79 - length;
  std::string left(static_cast<std::size_t>(blank / 2), ' ');
  std::string right(static_cast<std::size_t>(blank - blank / 2), ' ');
  return left + title + right + "\n" + left +
         std::string(static_cast<std::size_t>(length), '\xc4') + right + "\n\n";
}

std::string bannerText() {
  // Both lines centred in 79 columns, the odd space on the right.
  std::string first = "HoraUtil version 2.00. Horavex maintenance utilities.";
  std::string second = "Run it only while no caller uses the time bank!";
  auto centre = [](const std::string &text) {
    // The size is unsigned, so a text longer than 79 characters would give a huge count instead of
    // a negative one.
    std::size_t blank = 79 - text.size();
    return std::string(blank / 2, ' ') + text + std::string(blank - blank / 2, ' ');
  };
  return "\n\n" + centre(first) + "\n" + centre(second) + "\n" + std::string(79, '\xc4') + "\n";
}

// The help is written out in full, tabs included, so a change in the program's wording has to be
// made here as well.
std::string usageText() {
  return "\n"
         "Usage: HoraUtil <mode> [options]\n\n"
         "\tHoraUtil CLR                     = Clear ALL user accounts !!!\n"
         "\tHoraUtil CVT <ratspath>          = Convert the RATS database.\n"
         "\tHoraUtil MNT <maxdays>           = Kill old bankbook records.\n"
         "\tHoraUtil RPT <filename> [days]    = Create a report file.\n"
         "\n"
         "\t             <filename> .........: name of the report file.\n"
         "\t             <maxdays> ..........: maximum number of days to keep a\n"
         "\t                                   bankbook record.\n"
         "\t             <ratspath> .........: path (without the filename) to your\n"
         "\t                                   RATS database.\n\n"
         "\tEnvironment:\n"
         "\t  TVX_DRIVES .........: maps DOS drives to Linux folders, for example\n"
         "\t                        TVX_DRIVES=\"C=/srv/bbs\" (entries separated by \";\").\n"
         "\t  TALVENIX ...........: the host's system directory with Config.Tvx, for\n"
         "\t                        example C:\\ (TX or RA when it is not set).\n"
         "\t  HORAVEX ............: the bank's directory with Horavex.Ini and\n"
         "\t                        Horavex.Bin; without it the folder of HoraUtil.\n\n";
}
