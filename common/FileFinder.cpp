/*
 * Takes a snapshot of one directory and hands its entries out one by one. findFirst resolves the
 * directory, filters the names, gets the status of each candidate and sorts the result; findNext
 * then packs the entry at next_ into block_. The accessors decode block_, not the list, so they
 * describe the entry packed last and are meaningful only after a search call has returned true. A
 * new findFirst discards the earlier list.
 */
#include "common/FileFinder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/DosError.h"
#include "common/DosPath.h"
#include "common/LittleEndian.h"
#include "common/System.h"

FileFinder::FileFinder() : block_(new std::uint8_t[blockSize]()) {}

FileFinder::FileFinder(const char *pattern, std::uint8_t attributes) : FileFinder() {
  findFirst(pattern, attributes);
}

FileFinder::~FileFinder() {
  delete[] block_;
}

bool FileFinder::isShortName(const std::string &name) {
  static const char invalid[] = " \"*+,/:;<=>?[\\]|";
  std::size_t dot = name.find('.');
  std::size_t baseLength = dot == std::string::npos ? name.size() : dot;
  // A leading dot gives a base length of 0, so ".profile", "." and ".." all fail here.
  if (baseLength < 1 || baseLength > 8)
    return false;
  if (dot != std::string::npos) {
    std::size_t extensionLength = name.size() - dot - 1;
    if (extensionLength < 1 || extensionLength > 3 || name.find('.', dot + 1) != std::string::npos)
      return false;
  }
  for (char c : name) {
    // strchr would also match a zero byte, but the control-character test has already rejected it.
    // Bytes from 0x80 up pass.
    if (c != '.' && (static_cast<unsigned char>(c) < 0x20 || std::strchr(invalid, c) != nullptr))
      return false;
  }
  return true;
}

void FileFinder::packDateTime(std::int64_t secondsSince1970, std::uint16_t &date,
                              std::uint16_t &time) {
  System::LocalClock clock = System::localTime(secondsSince1970);
  if (clock.year < 1980) {
    date = (1 << 5) | 1;
    time = 0;
    return;
  }
  // 2107 is 1980 + 127, the largest year that seven bits hold. Later times become the last
  // storable moment, 23:59:58 on 31 December 2107.
  if (clock.year > 2107) {
    date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  // Year since 1980 in the top seven bits, then four for the month and five for the day: 15 March
  // 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F.
  date = static_cast<std::uint16_t>(((clock.year - 1980) << 9) | (clock.month << 5) | clock.day);
  // Seconds are halved to fit five bits, so 13:45:30 and 13:45:31 both become 0x6DAF.
  time = static_cast<std::uint16_t>((clock.hour << 11) | (clock.minute << 5) | (clock.second / 2));
}

bool FileFinder::findFirst(const char *pattern, std::uint8_t attributes) {
  found_ = 0;
  entries_.clear();
  next_ = 0;
  std::memset(block_, 0, blockSize);
  DosPath::Resolved resolved;
  lastError_ = DosPath::resolveDirectory(pattern, resolved);
  if (lastError_ != dosOk)
    return false;
  std::vector<std::string> names;
  if (!resolved.directoryExists || System::listDirectory(resolved.directory, names) < 0) {
    lastError_ = dosPathNotFound;
    return false;
  }
  // Hidden and system entries do not exist here; directories need 0x10.
  for (const std::string &name : names) {
    if (!isShortName(name) ||
        !DosPath::matchesPattern(resolved.lastComponent.c_str(), name.c_str()))
      continue;
    System::FileStatus status;
    std::string path = resolved.directory == "/" ? "/" + name : resolved.directory + "/" + name;
    // An entry can vanish between the listing and this call; it is then skipped and the search
    // goes on.
    if (System::status(path, status) < 0)
      continue;
    Entry entry;
    entry.name = name;
    std::transform(entry.name.begin(), entry.name.end(), entry.name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (status.isDirectory) {
      if (!(attributes & attributeDirectory))
        continue;
      entry.attributes = attributeDirectory;
      entry.size = 0;
    } else if (status.isRegular) {
      entry.attributes = attributeArchive;
      if (!status.isWritable)
        entry.attributes |= attributeReadOnly;
      entry.size =
          status.size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(status.size);
    } else {
      continue;
    }
    entry.modified = status.modified;
    entries_.push_back(entry);
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry &a, const Entry &b) { return a.name < b.name; });
  // The sort must come first, because findNext walks entries_ by index. An empty list makes this
  // return false with dosNoMoreFiles.
  return findNext();
}

bool FileFinder::findNext() {
  if (next_ >= entries_.size()) {
    // The block still holds the last entry, so found() rather than fileName() tells that the
    // search has ended.
    found_ = 0;
    lastError_ = dosNoMoreFiles;
    return false;
  }
  fill(entries_[next_++]);
  found_ = 1;
  lastError_ = dosOk;
  return true;
}

void FileFinder::fill(const Entry &entry) {
  std::memset(block_, 0, blockSize);
  block_[attributeOffset] = entry.attributes;
  std::uint16_t date, time;
  packDateTime(entry.modified, date, time);
  LittleEndian::storeUInt16(block_ + timeOffset, time);
  LittleEndian::storeUInt16(block_ + dateOffset, date);
  LittleEndian::storeUInt32(block_ + sizeOffset, entry.size);
  LittleEndian::storeText(block_ + nameOffset, nameWidth, entry.name.c_str());
}

const char *FileFinder::fileName() const {
  return reinterpret_cast<const char *>(block_ + nameOffset);
}

std::uint32_t FileFinder::fileSize() const {
  return LittleEndian::loadUInt32(block_ + sizeOffset);
}

std::uint8_t FileFinder::attributes() const {
  return block_[attributeOffset];
}

Date FileFinder::fileDate() const {
  Date date;
  date.setDosDate(LittleEndian::loadUInt16(block_ + dateOffset));
  return date;
}

Time FileFinder::fileTime() const {
  Time time;
  time.setDosTime(LittleEndian::loadUInt16(block_ + timeOffset));
  return time;
}
