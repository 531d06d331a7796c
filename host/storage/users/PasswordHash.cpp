#include "host/storage/users/PasswordHash.h"

#include <crypt.h>

#include <cstdlib>
#include <cstring>

namespace {

// yescrypt with the library's default cost.
constexpr const char *hashPrefix = "$y$";

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guess was right.
bool sameText(const char *left, const std::string &right) {
  size_t leftLength = std::strlen(left);
  unsigned difference = leftLength == right.size() ? 0 : 1;
  for (size_t i = 0; i < leftLength && i < right.size(); ++i)
    difference |= static_cast<unsigned char>(left[i]) ^ static_cast<unsigned char>(right[i]);
  return difference == 0;
}

} // namespace

std::string PasswordHash::make(const std::string &password) {
  char *setting = crypt_gensalt_ra(hashPrefix, 0, nullptr, 0);
  if (setting == nullptr)
    return {};
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const char *hash = crypt_rn(password.c_str(), setting, &data, sizeof data);
  std::free(setting);
  if (hash == nullptr || hash[0] == '*' || std::strlen(hash) > maximumLength)
    return {};
  return hash;
}

bool PasswordHash::verify(const std::string &password, const std::string &hash) {
  if (hash.empty() || hash[0] != '$')
    return false;
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const char *computed = crypt_rn(password.c_str(), hash.c_str(), &data, sizeof data);
  if (computed == nullptr || computed[0] == '*')
    return false;
  bool match = sameText(computed, hash);
  std::memset(&data, 0, sizeof data);
  return match;
}

bool PasswordHash::verifyAgainstNone(const std::string &password) {
  char *setting = crypt_gensalt_ra(hashPrefix, 0, nullptr, 0);
  if (setting == nullptr)
    return false;
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const char *computed = crypt_rn(password.c_str(), setting, &data, sizeof data);
  // Compared like a real hash, so this path costs what verify() costs.
  volatile bool match = computed != nullptr && sameText(computed, setting);
  std::free(setting);
  std::memset(&data, 0, sizeof data);
  (void)match;
  return false;
}
