/*
 * Turns a fixed table of choices into the menu of one BBS and asks the caller to pick from it. The
 * constructor keeps the choices whose module file is found, and ask builds both the screen and the
 * set of accepted keys from that same list, so a missing module has neither a line nor a key.
 */
#include "host/call/MainMenu.h"

#include "host/core/HostFiles.h"
#include "host/terminal/TextWrap.h"

namespace {

struct Choice {
  char key;
  const char *module;
  const char *title;
  std::vector<std::string> words;
};

// One module may stand behind several keys that differ in their words. Keys have to be unique and
// must not be G, since ask returns the first match and takes G as good-bye.
const Choice choices[] = {
    {'L', "lastcall", "Lastcall - the last callers", {}},
    {'U', "usegraph", "Usegraph - connect speeds", {}},
    {'W', "usegraph", "Usegraph - usage per week", {"Weekly"}},
    {'H', "horavex", "Horavex - the time bank", {}},
    {'C', "horavex", "Horavex CHECK - your loans", {"CHECK"}},
    {'D', "horavex", "Horavex DEPOSIT - save what is left of today", {"DEPOSIT"}},
    {'M', "mailpack", "Mailpack - QWK mail", {}},
};

} // namespace

MainMenu::MainMenu(const BbsFolder &folder) {
  for (const Choice &choice : choices) {
    std::string path = HostFiles::findModule(choice.module, folder.directory());
    if (!path.empty())
      entries_.push_back({choice.key, choice.title, path, choice.words});
  }
}

const MainMenu::Entry *MainMenu::ask(Session &session) const {
  std::string text = "\x0c\x03 Main menu\x07\n\n";
  std::string keys;
  for (const Entry &entry : entries_) {
    // A narrow window gets the title's rest on lines of its own, under the title's start.
    text += TextWrap::wrapLine(std::string("  \x07<\x03") + entry.key + "\x07> \x06" + entry.title,
                               session.columns, 6) +
            "\n";
    keys += entry.key;
  }
  if (entries_.empty())
    text += "  \x01No plug-in modules are installed.\x07\n";
  text += std::string("  \x07<\x03") + logOffKey + "\x07> \x06Good-bye (log off)\n";
  keys += logOffKey;
  text +=
      "\n\x07Time left: \x03" + std::to_string(session.timeLeft()) + "\x07 minutes.  Your choice: ";
  session.hostText(text);
  char key = static_cast<char>(session.waitKey(keys.c_str()));
  session.hostText(std::string(1, key) + "\n");
  if (session.ended() != SessionEnd::None || key == logOffKey)
    return nullptr;
  // The pointer leads into entries_, so it lives no longer than the menu.
  for (const Entry &entry : entries_)
    if (entry.key == key)
      return &entry;
  return nullptr;
}
