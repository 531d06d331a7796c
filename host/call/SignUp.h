#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/services/Session.h"
#include "host/storage/users/BbsUserStore.h"

// The sign-up of a new caller, before the log-on: asks whether the caller is new and, on yes,
// for a name that is not taken, a password given twice and where the caller lives. The new user
// gets the given level and terminal flags; the password is stored only as its hash. Afterwards
// the caller logs on as every caller does.
class SignUp {
public:
  static constexpr int minimumNameLength = 3;
  static constexpr int minimumPasswordLength = 4;
  static constexpr int tries = 3; // for the name and for the password each

  SignUp(Session &session, Terminal &terminal, BbsUserStore &store, std::uint16_t level,
         std::uint32_t terminalFlags);

  // The whole form; the new record number, or -1 when the caller is not new, gave up, hung up or
  // the user could not be stored (said to the caller and logged).
  int offer();

  // Called when the caller has said he is new, before the form.
  std::function<void()> onStart;

private:
  bool askName(std::string &name);
  bool askPassword(std::string &password);
  // A line read from the terminal with stars for echo; false on a hang-up.
  bool readSecret(std::string &secret);

  Session &session_;
  Terminal &terminal_;
  BbsUserStore &store_;
  std::uint16_t level_;
  std::uint32_t terminalFlags_;
};
