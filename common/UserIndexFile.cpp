/*
 * Looks a user up by scanning the index from its start and comparing name checksums, counting
 * records to get the user number.
 */
#include "common/UserIndexFile.h"

#include "common/NameCrc.h"

UserIndexFile::UserIndexFile(const char *directory, const char *fileName) {
  setName(directory, fileName);
}

std::uint32_t UserIndexFile::nameCrc() const {
  return IndexLayout::nameCrc.get(bytes_);
}

void UserIndexFile::setNameCrc(std::uint32_t crc) {
  IndexLayout::nameCrc.set(bytes_, crc);
}

std::int32_t UserIndexFile::findUser(const char *name) {
  // The leading :: is needed because the member nameCrc() hides the free function.
  std::uint32_t wanted = ::nameCrc(name);
  // A checksum of 0 is not searched for, so index records holding 0 cannot match.
  if (wanted == 0 || !open(modeRead, 4096))
    return -1;
  std::int32_t found = -1;
  for (std::int32_t n = 0; read(); ++n) {
    if (nameCrc() == wanted) {
      found = n;
      break;
    }
  }
  close();
  return found;
}
