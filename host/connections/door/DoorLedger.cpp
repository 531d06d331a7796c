/*
 * Builds the text of a door call and appends it to the ledger. The whole line is put together
 * before the file is opened, so that a single write can carry it.
 */
#include "host/connections/door/DoorLedger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::string DoorLedger::line(const DoorLedgerEntry &entry) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", entry.time.year,
                entry.time.month, entry.time.day, entry.time.hour, entry.time.minute,
                entry.time.second);
  std::string text = stamp;
  text += "\tnode " + std::to_string(entry.node);
  text += "\t" + entry.dropFormat;
  text += "\t" + entry.name;
  text += "\tboard user " + std::to_string(entry.boardUserNumber);
  text +=
      "\tlevel " + std::to_string(entry.levelBefore) + " -> " + std::to_string(entry.levelAfter);
  text += "\tminutes " + std::to_string(entry.minutesGiven);
  // to_string() writes a minus but no plus: 15 becomes "+15", -30 stays "-30" and 0 has no sign.
  text += "\tadded " + std::string(entry.minutesAdded > 0 ? "+" : "") +
          std::to_string(entry.minutesAdded);
  text += "\tended " + entry.end + "\n";
  return text;
}

bool DoorLedger::append(const std::string &path, const DoorLedgerEntry &entry, std::string &error) {
  std::string text = line(entry);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  ssize_t n;
  // Repeats only a write that a signal interrupted before it wrote anything; a short write is
  // reported, not continued.
  do
    n = ::write(fd, text.data(), text.size());
  while (n < 0 && errno == EINTR);
  // Kept now because close() may change errno.
  int failure = errno;
  ::close(fd);
  if (n != static_cast<ssize_t>(text.size())) {
    error = "cannot write " + path + ": " + (n < 0 ? std::strerror(failure) : "short write");
    return false;
  }
  return true;
}
