// HoraUtil CVT over any Rats.Dat: the conversion must end, and every user record must come out
// as the record rules say: the first RATS account of the same name (with a balance) gives its
// low 16-bit balances and clears the other counters; users without one keep every byte. The
// record count never changes.
#include "bank/AccountFields.h"
#include "common/DosPath.h"
#include "common/String.h"
#include "horautil/ConvertCommand.h"
#include "horautil/RatsRecord.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The size of one USERSTX.BBS row and of the name field at its start. The field includes the
// closing zero, so a name has at most 35 characters.
constexpr int userRecordSize = 711;
constexpr int userNameWidth = 36;

// The balances as expected after conversion, already cut to 16 bits.
struct Account {
  std::string name;
  uint16_t time, kbytes;
};

// Reads the low byte first, one byte at a time, so the position needs no alignment: 70 11 01 00 in
// hex gives 70000.
uint32_t load32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The accounts as the record layout defines them, in file order.
std::vector<Account> accountsOf(const uint8_t *data, size_t size) {
  std::vector<Account> accounts;
  // A short record at the end is left out, as its last byte would lie beyond the data.
  for (size_t at = 0; at + RatsRecord::size <= size; at += RatsRecord::size) {
    const uint8_t *record = data + at;
    // The first byte is the name's length. It is limited to the field, since any value up to 255
    // can occur, and a zero byte inside the name ends it earlier.
    size_t length = record[0] > RatsRecord::nameWidth - 1 ? RatsRecord::nameWidth - 1 : record[0];
    std::string name(reinterpret_cast<const char *>(record + 1), length);
    name = name.substr(0, name.find('\0'));
    uint32_t time = load32(record + RatsRecord::timeBalanceOffset);
    uint32_t kbytes = load32(record + RatsRecord::kbyteBalanceOffset);
    // The test uses all 32 bits, before the cut: a time of 65536 counts as a balance although it
    // is stored as 0.
    if (time != 0 || kbytes != 0)
      accounts.push_back({name, static_cast<uint16_t>(time), static_cast<uint16_t>(kbytes)});
  }
  return accounts;
}

std::string userRecord(const std::string &name, int seed) {
  std::string record(userRecordSize, '\0');
  // The filler runs from 0x40 to 0x7C and is never zero, so a cleared counter shows. The seed
  // shifts the pattern, so rows of different users differ.
  for (int i = userNameWidth; i < userRecordSize; ++i)
    record[i] = static_cast<char>(0x40 + (i + seed) % 61);
  // Copying at most 35 bytes leaves the last byte of the field zero, which ends the name.
  std::memcpy(record.data(), name.data(), std::min<size_t>(name.size(), userNameWidth - 1));
  return record;
}

void fuzzRatsConvert(const uint8_t *data, size_t size) {
  // Opened once and shared by all runs, so repeated calls do not use up file handles.
  static std::FILE *sink = std::fopen("/dev/null", "w");
  // The conversion leaves the user file under its own spelling: start from an empty folder.
  Scratch::makeFolder("CVT");
  Scratch::emptyFolder("CVT");
  // The subfolders must be made after the folder is emptied.
  Scratch::makeFolder("CVT/RATS");
  Scratch::makeFolder("CVT/BANK");
  Scratch::writeFile("CVT/RATS/RATS.DAT", std::string(reinterpret_cast<const char *>(data), size));

  std::vector<Account> accounts = accountsOf(data, size);
  // The unnamed user must stay unchanged even when an account has an empty name too.
  std::vector<std::string> users = {userRecord("John Doe", 1), userRecord("", 2),
                                    userRecord("ANN LEE", 3)};
  // Users named like the first accounts, so that the fuzzer's names meet users.
  for (size_t i = 0; i < accounts.size() && i < 3; ++i)
    users.push_back(userRecord(String(accounts[i].name.c_str()).toUpper().text(), 4 + i));
  std::string usersFile;
  for (const std::string &user : users)
    usersFile += user;
  Scratch::writeFile("CVT/USERSTX.BBS", usersFile);

  Console console(sink, sink);
  UtilityContext context(console);
  context.userDirectory = "C:\\CVT\\";
  context.bankDirectory = "C:\\CVT\\BANK\\";
  context.onRecord = [](std::int32_t) {};
  // The option list needs writable characters, so the path is a string object that must live until
  // the conversion returns.
  std::string ratsPath = "C:\\CVT\\RATS";
  char *options[] = {ratsPath.data()};
  bool converted = convertRatsAccounts(context, 1, options);

  const size_t records = size / RatsRecord::size;
  // Success depends on whole records alone: a file whose accounts all hold zero balances must
  // still convert.
  FUZZ_CHECK(converted == (records > 0), "CVT fails on a database with records, or succeeds "
                                         "on an empty one");
  // The file's spelling may have changed, so the DOS path is resolved again. readFile takes a path
  // below the scratch root, hence the root and its slash are cut off.
  std::string linuxName = DosPath::toLinux("C:\\CVT\\USERSTX.BBS");
  std::string after = Scratch::readFile(linuxName.substr(Scratch::root().size() + 1));
  FUZZ_CHECK(after.size() == usersFile.size(), "the user file changed its length");
  // Stopping here on a changed length also keeps the row pointers below within the file.
  if (!converted || after.size() != usersFile.size()) {
    FUZZ_CHECK(after == usersFile, "a failed CVT changed the user file");
    return;
  }
  for (size_t k = 0; k < users.size(); ++k) {
    const std::string &before = users[k];
    const uint8_t *record = reinterpret_cast<const uint8_t *>(after.data()) + k * userRecordSize;
    std::string name = before.substr(0, before.find('\0'));
    const Account *account = nullptr;
    // The earliest account wins when names repeat, and two users of one name both expect its
    // balances.
    for (const Account &each : accounts)
      if (!name.empty() && String(each.name.c_str()) == name.c_str()) {
        account = &each;
        break;
      }
    if (account == nullptr) {
      FUZZ_CHECK(std::memcmp(record, before.data(), userRecordSize) == 0,
                 "user " + name + " without a RATS account changed");
      continue;
    }
    // The row is an extension record, so the view is told to use that layout.
    AccountView view(record, AccountLayout::extensionRecord);
    // An account of 70000 minutes must arrive as 4464, which is 70000 less 65536.
    FUZZ_CHECK(view.timeBalance() == account->time && view.kbyteBalance() == account->kbytes,
               "user " + name + " got other balances");
    FUZZ_CHECK(view.timeBorrowed() == 0 && view.kbytesBorrowed() == 0 &&
                   view.timeWithdrawnToday() == 0 && view.timeDepositedToday() == 0,
               "user " + name + " kept old counters");
    FUZZ_CHECK(std::memcmp(record, before.data(), userNameWidth) == 0,
               "user " + name + " changed its name");
  }
}

FuzzRegistration registration("rats_cvt", fuzzRatsConvert);

} // namespace
