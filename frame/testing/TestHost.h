#pragma once
// The in-process host of the plug-ins' unit tests: tvxhost's own Session (host/services) over a
// scripted terminal (host/terminal/ScriptedTerminal) and an in-memory user base
// (host/services/MemoryUserStore). A test binary that links tvx_frame has the frame's host-call
// table and data block; TestHost fills them with the host's service table and the session's data,
// as the module loader does for a module, and empties them again when it is destroyed. So plug-in
// code answers, sends and ends here exactly as under `tvxhost run`. One TestHost at a time.
//
//   TestHost host;
//   host.setKeys("30\r");
//   HostInput(buffer, 5, 3);          // buffer holds "30"
//   drawBox(2, 7, 79, 12, 5, 2);
//   EXPECT_EQ(host.output(), "\x05" "\x1b[7;2H" ...);
//
// output() is the capture: the bytes as the plug-in sent them, the calls that are not text written
// as the capture codes of contract/CaptureCodes.h, as `tvxhost run --output` writes them.
// terminalOutput() is what the caller's terminal got: the plug-in's output translated for it
// (UTF-8) and the host's own, the echo of HostInput and the prompts of yes/no and More.
//
// When the scripted keys run out, the caller has hung up: hungUp() becomes true, output reaches
// nobody any more and input services answer at once with empty answers (HostWaitKey the first
// key of its set, HostInput an empty line, HostAskYesNo the default). Code run through
// runPlugin() is ended there at once through the frame's early exit and the registered kind-7
// handlers are called, as the real host does; code called directly gets the empty answers, and
// endRun() does what the host does when the run entry has returned.
#include "contract/HostCallTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Session;

// The host's log as the session wrote it, line by line: the level (0 for an error, 1 for any
// other) and the text.
class TestHostLog {
public:
  using Line = std::pair<int16_t, std::string>;
  explicit TestHostLog(int descriptor) : descriptor(descriptor) {}
  size_t size() const { return lines().size(); }
  bool empty() const { return lines().empty(); }
  const Line &operator[](size_t i) const { return lines()[i]; }
  const Line &back() const { return lines().back(); }
  std::vector<Line>::const_iterator begin() const { return lines().begin(); }
  std::vector<Line>::const_iterator end() const { return lines().end(); }
  // Forgets the lines written so far.
  void clear();

private:
  const std::vector<Line> &lines() const;
  int descriptor;
  mutable std::vector<Line> read;
  mutable std::string partial;
  mutable long offset = 0;
};

class TestHost {
  struct Parts;
  std::unique_ptr<Parts> parts;

public:
  TestHost();
  ~TestHost();
  TestHost(const TestHost &) = delete;
  TestHost &operator=(const TestHost &) = delete;

  // Runs the pluginMain linked into the test program as the host runs a module: init entry, run
  // entry with the words (the first one the module's path), the end of the run as in endRun(),
  // exit entry, and the caller's record is stored. The run entry's answer.
  int16_t runPlugin(const std::vector<std::string> &words);
  // What the host does when a run entry has returned: the posts are stored, after a hang-up or
  // time-out the kind-7 handlers are called (once), and the caller's record is stored with the
  // writes the plug-in staged for it (as `tvxhost run` does after the module).
  void endRun();

  // Scripted keys (ScriptedTerminal's: "\w" holds the keys after it back from polls), taken in
  // order by every input service.
  void setKeys(const std::string &keys);
  size_t keysLeft() const;
  bool hungUp() const;
  // The caller's line drops now (as when the keys run out at a read).
  void hangUp();

  const std::string &output() const;
  const std::string &terminalOutput() const;
  void clearOutput();

  // What the host lends the plug-in: the current caller's record, its number, the level rows,
  // the directories and the configuration record (the session's own fields).
  std::array<uint8_t, 1331> &userRecord;
  std::array<uint8_t, 2000> &configRecord;
  std::vector<uint8_t> &levelRows; // 28 bytes a row
  int32_t &userNumber;
  std::string &baseDirectory;
  std::string &systemDirectory;
  // The BBS folder on Linux, where HostShowFile finds the screen files (in Screens/ or the folder
  // itself); the current folder at first.
  std::string &bbsDirectory;
  void addLevel(uint16_t level, int16_t dailyKbytes);
  void setToday(int day, int month, int fullYear);
  // Writes the current values into the frame's data block (the constructor does it once).
  void publish();

  // The user base, by record number, for HostReadUser and HostWriteUser (the caller's stored
  // record is number userNumber, when the test puts one there).
  std::vector<std::array<uint8_t, 1331>> &users;

  // Time: the minutes the caller may stay from now (60 at first) and the minutes to the next
  // event, which the time left never passes (120 at first).
  int16_t timeLeft() const;
  void setTimeLeft(int minutes);
  int16_t maxTimeLeft() const;
  void setMaxTimeLeft(int minutes);

  // Lines before the More prompt (0 at first: none), and whether the caller's terminal shows
  // RIPscrip.
  int &pageLength;
  bool &ripActive;

  // What the code did.
  TestHostLog logLines;
  int userChangedCount() const;
  bool rawOutput() const;
  bool paging() const;
  bool stopKeys() const;

  // The host's message base (SQLite, in a folder of this host's own, removed with it): the first
  // area added puts it behind the session, and the message services answer from it as under
  // tvxhost. Without an area the BBS has no message base. Anyone may read the area; writing in
  // it takes writeLevel.
  void addMessageArea(int number, const std::string &name, uint16_t writeLevel = 0);
  // A message stored in an area as a post of the host stores it.
  void addMessage(int area, const std::string &from, const std::string &to,
                  const std::string &subject, const std::string &text);
  // The messages of an area as the host stored them, oldest first.
  struct StoredPost {
    int32_t number;
    std::string from, to, subject, text; // the text with LF line ends
    bool isPrivate;
    int32_t replyTo;
  };
  std::vector<StoredPost> messagesIn(int area);

  // The session itself, for what the adapter does not name.
  Session &session();
};
