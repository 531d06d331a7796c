#pragma once

#include <string>

// Salted password hashes for the host's user base. Passwords are kept only as
// crypt(3) texts of the yescrypt method ("$y$..."); the clear text is never
// stored and never logged.
class PasswordHash {
public:
  // The longest hash text the user record can hold, without its NUL.
  static constexpr size_t maximumLength = 127;
  // The longest password, the same everywhere one is given (sign-up, log-on, the sysop's tools,
  // SSH): a caller can always log on with the password he was able to choose.
  static constexpr size_t maximumPasswordLength = 128;

  // Makes a new hash of password with a fresh random salt. Returns an empty
  // text when the system cannot make one (no randomness, unknown method).
  static std::string make(const std::string &password);

  // True when password matches hash. An empty or malformed hash never
  // matches, so a record without a password cannot be logged on to.
  static bool verify(const std::string &password, const std::string &hash);

  // Does the work of a verify against a hash of the default method and cost with a fresh salt,
  // and never matches: a log-on for an unknown name takes as long as one for a known name.
  static bool verifyAgainstNone(const std::string &password);
};
