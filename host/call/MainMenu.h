#pragma once

#include <string>
#include <vector>

#include "host/core/BbsFolder.h"
#include "host/services/Session.h"

// The main menu of a console session: one entry for every plug-in module
// that is present (in the BBS folder, else in the build's modules folder),
// and G to log off.
class MainMenu {
public:
  struct Entry {
    char key;
    std::string title;
    std::string modulePath;         // Linux path of the module file
    std::vector<std::string> words; // its command-line words after its own path
  };

  explicit MainMenu(const BbsFolder &folder);

  const std::vector<Entry> &entries() const { return entries_; }

  // Shows the menu and waits for a key: the chosen entry, or null for G and
  // when the call has ended.
  const Entry *ask(Session &session) const;

  static constexpr char logOffKey = 'G';

private:
  std::vector<Entry> entries_;
};
