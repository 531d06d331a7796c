#include "lastcall/LastCallers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/DosPath.h"
#include "common/TextHelpers.h"
#include "frame/HostData.h"
#include "frame/HostServices.h"

namespace {

const char *const callerMonthNames[13] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The table's frame: columns of 32, 8, 22, 4 and 7 characters between the bars.
#define RULE(left, cross, right)                                                                   \
  left "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4"  \
       "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4" cross "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4" cross   \
       "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4"      \
       "\xc4" cross "\xc4\xc4\xc4\xc4" cross "\xc4\xc4\xc4\xc4\xc4\xc4\xc4" right

const char header[] = "\n\x0c\x07" RULE(
    "\xd6", "\xd2",
    "\xb7") "\n"
            "\xba\x06   Name                         \x07\xba\x06  Date  \x07\xba\x06"
            "        Online        \x07\xba\x06 N# \x07\xba\x06 Speed \x07\xba\n" RULE(
                "\xc7", "\xd7", "\xb6") "\n";
const char footer[] = RULE("\xd3", "\xd0", "\xbd") "\n\n Press \x03[Enter]\x07 to continue.\t";
const char rowFormat[] =
    "\xba\x03 %-31.31s\x07\xba\x05 %02d %3.3s \x07\xba\x01 %02d:%02d \x07-"
    "\x01 %02d:%02d \x07(\x02%3d'\x07) \xba\x01%3d \x07\xba\x03 %5ld \x07\xba\n";
#undef RULE

constexpr int16_t largestCount = 32767;
constexpr int moreChecksAroundTable = 3;

// Leading decimal digits, saturating at the largest 16-bit count.
int16_t leadingNumber(const char *text) {
  int32_t value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    value = value * 10 + (*text - '0');
    if (value > largestCount)
      value = largestCount;
  }
  return static_cast<int16_t>(value);
}

} // namespace

const char *lastcallMonthName(uint8_t month) {
  return callerMonthNames[month <= 12 ? month : 0];
}

LastcallSettings LastcallSettings::parse(int count, char **words) {
  LastcallSettings settings;
  for (int i = 1; i < count; ++i) {
    const char *word = words[i];
    if (word == nullptr)
      continue;
    if (std::isdigit(static_cast<unsigned char>(word[0])))
      settings.count = leadingNumber(word);
    else if (word[0] == '/' && word[1] == 'N' && word[2] != 0 && word[3] != 0)
      settings.node = atoi16(word + 3);
  }
  return settings;
}

namespace {

// The log is read backwards in blocks of this many whole records (64,000 bytes), each block with
// one read and walked newest first, so a filter that matches few records costs about what
// reading the file costs.
constexpr long recordsPerBlock = 320;

// Reads size bytes at offset; the count read (less only at the end of the file or on an error).
long readAt(int file, uint8_t *bytes, long size, long offset) {
  long done = 0;
  while (done < size) {
    ssize_t got = pread(file, bytes + done, static_cast<size_t>(size - done), offset + done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += got;
  }
  return done;
}

} // namespace

bool readLastCallers(const std::string &linuxPath, const LastcallSettings &settings,
                     std::vector<CallerLogRecord> &callers) {
  callers.clear();
  int log = linuxPath.empty() ? -1 : open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (log < 0)
    return false;
  struct stat status {};
  long length = fstat(log, &status) == 0 ? static_cast<long>(status.st_size) : 0;
  long records = length > 0 ? length / CallerLogLayout::size : 0;
  // The kept block never needs more slots than the file has records.
  callers.reserve(static_cast<size_t>(settings.count < records ? settings.count : records));

  std::vector<uint8_t> block(static_cast<size_t>(recordsPerBlock * CallerLogLayout::size));
  long end = records; // the records before this index are still to be read
  while (static_cast<int>(callers.size()) < settings.count && end > 0) {
    long first = end > recordsPerBlock ? end - recordsPerBlock : 0;
    long size = (end - first) * CallerLogLayout::size;
    // A short read (the log cut meanwhile) leaves the newest record of the block unread, and a
    // record that cannot be read whole ends the reading.
    if (readAt(log, block.data(), size, first * CallerLogLayout::size) != size)
      break;
    for (long index = end - 1; index >= first && static_cast<int>(callers.size()) < settings.count;
         --index) {
      // The fields are looked at where they lie; only a listed record is copied.
      const uint8_t *at = block.data() + (index - first) * CallerLogLayout::size;
      if (CallerLogLayout::speed.get(at) != 0 &&
          (CallerLogLayout::flags.get(at) & CallerLogLayout::flagHidden) == 0 &&
          (settings.node == 0 || settings.node == CallerLogLayout::node.get(at)))
        callers.emplace_back(at);
    }
    end = first;
  }
  close(log);
  return true;
}

void showLastCallers(const std::vector<CallerLogRecord> &callers) {
  HostStopKeysOn();
  HostResetLines();
  HostPrintf("%s", header);
  for (int i = 0; i < moreChecksAroundTable; ++i)
    HostMoreCheck();

  for (const CallerLogRecord &caller : callers) {
    int minutes = caller.minutesOnline();
    if (HostStopCheck())
      return;
    std::string name = caller.name();
    HostPrintf(rowFormat, name.c_str(), caller.day(), lastcallMonthName(caller.month()),
               caller.loginHour(), caller.loginMinute(), caller.logoutHour(), caller.logoutMinute(),
               minutes, caller.node(), caller.speed());
    if (HostMoreCheck() == 0)
      return;
  }

  if (HostStopCheck())
    return;
  for (int i = 0; i < moreChecksAroundTable; ++i)
    if (HostMoreCheck() == 0)
      return;
  HostPrintf("%s", footer);
}

int runLastcall(int count, char **words) {
  LastcallSettings settings = LastcallSettings::parse(count, words);
  std::string dosPath = std::string(hostSystemDirectory() != nullptr ? hostSystemDirectory() : "") +
                        CallerLogLayout::fileName;
  std::vector<CallerLogRecord> callers;
  if (!readLastCallers(DosPath::toLinux(dosPath.c_str()), settings, callers))
    return 0;
  showLastCallers(callers);
  return 0;
}
