/*
 * Folds a to z to upper case, then complements crc32() to undo its final inversion.
 */
#include "common/NameCrc.h"

#include <string>

#include "common/Crc.h"

std::uint32_t nameCrc(const char *name) {
  if (name == nullptr || *name == 0)
    return 0;
  std::string upper = name;
  for (char &c : upper)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return ~crc32(upper.data(), upper.size());
}
