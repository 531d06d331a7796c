#pragma once
// One caller's session while a plug-in runs: what the host lends the plug-in (the host data
// block's contents) and every host service. The services are methods here; host/services/
// ServiceTable puts them into a module's host-call table.
//
// Output goes three ways: the capture (the bytes exactly as the plug-in sent them, the calls that
// are not text as the codes of contract/CaptureCodes.h), the screen model, and the terminal,
// through the ANSI translator (or unchanged while raw output is on). The host's own output (input
// echo, prompts) reaches the screen and the terminal only.
//
// The session ends when the terminal hangs up (or its scripted keys run out) or the time left
// runs out. From then on output is dropped and input services answer at once with empty answers;
// ServiceTable then leaves the plug-in's run entry through the module's early exit.
#include "common/Clock.h"
#include "host/services/SessionClock.h"
#include "host/services/UserStore.h"
#include "host/terminal/AnsiTranslator.h"
#include "host/terminal/BufferedTerminal.h"
#include "host/terminal/KeyReader.h"
#include "host/terminal/PlainFilter.h"
#include "host/terminal/ScreenModel.h"
#include "host/terminal/Terminal.h"

#include "contract/HostCallTable.h"
#include "frame/HostClock.h"
#include "host/storage/messages/MessageBase.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

enum class SessionEnd { None, HangUp, TimeOut };

class Session {
public:
  Session(Terminal &terminal, UserStore &users, SessionClock &clock, const Palette &palette,
          CharacterSet characterSet);

  // What the host lends the plug-in.
  std::array<uint8_t, 1331> userRecord{};
  int32_t userNumber = 0;
  std::array<uint8_t, 3> today{}; // day, month, year - 1900
  std::vector<uint8_t> levelRows; // rows of 28 bytes
  std::string baseDirectory = "C:\\";
  std::string systemDirectory = "C:\\";
  std::array<uint8_t, 2000> configRecord{};
  // The date and time the module's own clock shows (default: the system's).
  HostClockSetting moduleClock;

  // Settings.
  std::string bbsDirectory = "."; // Linux folder of the BBS (screen files, log)
  int node = 1;
  int pageLength = 24;        // lines before the More prompt; 0: never
  bool ripTerminal = false;   // the caller's terminal shows RIPscrip
  bool plainTerminal = false; // the terminal answered no ANSI query: no colour or cursor codes
  int columns = 80;           // the caller's window width; the host wraps its own menus to it
  std::string logPath;        // the host log; empty: no log
  std::string transferFolder; // the local protocol's folder; empty: Transfers in the BBS folder
  int idleLimitSeconds = 0;   // a caller who types nothing for this long is hung up; 0: never
  void setCapture(FILE *file) { capture = file; }
  // The message base of the BBS; null: no messages (the message services answer "none").
  MessageBase *messages = nullptr;
  // Minutes the caller may stay from now; minutes to the next event (-1: none).
  void setTimeLimit(int minutes);
  void setNextEvent(int minutesFromNow);

  // State.
  SessionEnd ended() const { return endReason; }
  void endSession(SessionEnd reason);
  // The handlers registered for the kind; called once each by fireEvent.
  void fireEvent(int16_t kind);
  const ScreenModel &screen() const { return screenModel; }
  // Whether output is drawn on the screen model as well (on by default); a host that never looks
  // at screen() turns it off, so long screens cost only their sending.
  void setScreenKept(bool on) { keepScreen = on; }
  // The caller's connection, with the session's held output in front of it: everything sent to
  // the caller goes through it, so it reaches him in order.
  Terminal &connection() { return terminal; }
  // Holds output back for few large writes (host/terminal/BufferedTerminal.h) instead of one
  // write per service call; the commands that serve a caller turn it on. Off by default.
  void setOutputHeld(bool on) { terminal.setHolding(on); }
  // Sends the held output (and the capture's) now.
  void flushOutput();
  int userChangedCount() const { return userChanges; }
  // The switches the plug-in set: raw output, paging (More prompts), stop keys.
  bool rawOutputOn() const { return rawMode; }
  bool pagingOn() const { return paging; }
  bool stopKeysActive() const { return stopKeys; }

  // Host output that is not the plug-in's (prompts of the host, menus of host-bbs).
  void hostText(const std::string &bytes) { send(bytes, false); }

  // The services.
  int16_t printf(const char *format, va_list arguments);
  void putChar(int16_t character);
  const char *formatText(const char *format, va_list arguments);
  void gotoXY(int16_t column, int16_t row);
  void setColor(int16_t colour);
  void setColorCode(int16_t code);
  void clearEol();
  int16_t showFile(const char *name);
  // As the service is called: two words that this host does not use follow the name.
  int16_t showFile(const char *name, int16_t, int16_t) { return showFile(name); }
  void rawOutput(int16_t on) { rawMode = on == 0; }
  void pagingSwitch(int16_t on) { paging = on != 0; }
  int16_t ripActive() const { return ripTerminal ? 1 : 0; }

  int16_t input(char *buffer, int16_t maximumLength, int16_t mode);
  int16_t waitKey(const char *keys);
  int16_t askYesNo(int16_t defaultYes);
  int16_t pollKey();

  void resetLines();
  int16_t moreCheck();
  void stopKeysOn();
  void stopKeysOff() { stopKeys = false; }
  int16_t stopCheck();

  int16_t timeLeft();
  void adjustTime(int16_t minutes);
  int16_t maxTimeLeft();

  int16_t readUser(uint8_t *record, int32_t recordNumber);
  int16_t writeUser(const uint8_t *record);
  // Stores the caller's record at once, so a change the plug-in reported outlives a lost line.
  void userChanged();
  // Stores the caller's record together with the file writes the plug-in staged for it
  // (common/PendingWrites), as one change. False when it could not be stored; the staged writes
  // then wait for the next store of the record.
  bool storeCaller();
  // Removes a file of staged writes that no plug-in of this session wrote (one a killed process
  // of the same number left): called before a module runs.
  void dropStaleStagedWrites();
  // Logs that the caller's record could not be stored and tells the caller so on his screen.
  void reportUnsaved(const std::string &reason);
  int16_t fuzzyMatch(const char *text, const char *pattern, int16_t percentage);
  int16_t checkAccess(const uint8_t *requirement);

  // Messages (host/services/SessionMessages.cpp).
  int16_t areaCount();
  int16_t readArea(int16_t area, uint8_t *record);
  int32_t highestMessage(int16_t area);
  int32_t messageCount(int16_t area);
  int32_t getLastRead(int16_t area, int32_t user);
  void setLastRead(int16_t area, int32_t user, int32_t message);
  int16_t firstMessage(uint8_t *record, int16_t area, int16_t direction, int32_t from);
  int16_t nextMessage(uint8_t *record, int16_t area, int16_t direction);
  int16_t messageText(const uint8_t *record, char *text, int16_t maximum);
  void setMessageText(const char *text);
  void setReplyTo(int32_t number);
  int16_t messageField(const uint8_t *record, int16_t field, char *text, int16_t maximum);
  int16_t runEditor();
  int16_t postMessage(const char *from, const char *to, const char *subject, int16_t area,
                      int16_t isPrivate);
  // A plug-in's own notice: as postMessage, but only with the text set by setMessageText and
  // without the caller's write access to the area.
  int16_t postNotice(const char *from, const char *to, const char *subject, int16_t area,
                     int16_t isPrivate);
  // The caller's posts that follow each other without a wait for him in between (a reply
  // packet's replies) are one transaction of the message base: the first post opens it, and it
  // is stored before the session waits for a key, runs a host function, stores a last-read
  // pointer or a plug-in's notice, when the plug-in ends, or at the next post once it has stood
  // open for postBatchSeconds. A post that fails leaves the others alone. When the plug-in is
  // ended by a hang-up or the time limit inside such a batch, endPosts(false) drops it: the base
  // is as before the batch. A batch that cannot be stored is dropped whole, logged, and the
  // caller is told.
  void endPosts(bool store);
  static constexpr int postBatchSeconds = 5;

  // The next postMessage skips a message its area already holds and answers postDuplicate.
  void skipNextDuplicate() { skipDuplicatePost = true; }
  int16_t runFunction(int16_t number, const char *option);
  void log(int16_t level, const char *format, va_list arguments);
  void logText(int16_t level, const std::string &text);
  void registerHandler(int16_t kind, HostEventHandler handler, void *data);

private:
  void send(const std::string &bytes, bool fromPlugin);
  // Whether output may go on: every so many bytes or calls the time limit and a hang-up the
  // terminal knows of are looked at (they may end the session), so a plug-in that only sends
  // is stopped as well, without a clock read per byte.
  bool outputGoesOn(size_t bytes);
  void deliver(const std::string &bytes);
  void toTerminal(const std::string &bytes);
  void toCapture(const std::string &bytes);
  void waitForEnter();
  // A key, waiting as long as it takes; negative when the session has ended.
  int key();
  int64_t secondsLeft();
  // Whether the caller may see the message: not private, or from or to the caller, or the
  // caller has the area's sysop access.
  bool maySee(const StoredMessage &message, const MessageArea &area);
  bool readVisible(const uint8_t *record, StoredMessage &message);
  bool meets(const AccessRequirement &requirement);
  std::string callerName() const;
  int16_t findVisible(uint8_t *record, int16_t area, int16_t direction, int32_t from);
  // Who a post speaks for: the caller (his write access counts; the text may come from the
  // editor) or the plug-in itself (a notice: only the text the plug-in set).
  enum class Poster { caller, plugin };
  int16_t post(Poster poster, const char *from, const char *to, const char *subject, int16_t area,
               int16_t isPrivate);

  BufferedTerminal terminal;
  KeyReader keys;
  UserStore &users;
  SessionClock &clock;
  AnsiTranslator translator;
  PlainFilter plainFilter;
  ScreenModel screenModel;
  bool keepScreen = true;
  FILE *capture = nullptr;

  SessionEnd endReason = SessionEnd::None;
  bool rawMode = false;
  bool paging = true;
  bool nonStop = false;
  int lines = 0;
  bool stopKeys = false;
  bool stopped = false;
  int userChanges = 0;
  size_t bytesSinceCheck = 0;
  int callsSinceCheck = 0;

  int64_t startSeconds = 0;
  int64_t lastKeySeconds = 0;
  int64_t limitSeconds = 60 * 60;
  int64_t eventSeconds = -1; // steady time of the next event, -1: none

  std::array<std::string, 8> formatBuffers;
  size_t nextFormatBuffer = 0;
  // Takes the writes the plug-in staged in its file into stagedWrites and removes the file.
  void takeStagedWrites();
  bool storeTogether(const std::vector<std::pair<int32_t, const uint8_t *>> &records,
                     bool keepOnFailure);

  std::map<const uint8_t *, int32_t> readRecords; // buffer -> record number read into it
  std::vector<PendingWrites::Write> stagedWrites; // waiting for the next store of the records
  std::string messageToPost;                      // HostSetMessageText
  std::string heldLog;                            // log lines of an open batch of posts
  int64_t postsSince = 0;                         // when the open batch of posts began
  void writeLog();
  bool hasMessageToPost = false;
  int32_t replyToPost = 0;        // HostSetReplyTo
  bool skipDuplicatePost = false; // host function 61: the next post skips a duplicate

  struct Handler {
    int16_t kind;
    HostEventHandler function;
    void *data;
    bool called;
  };
  std::vector<Handler> handlers;
};
