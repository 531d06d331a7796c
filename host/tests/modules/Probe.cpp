// A module for the host's tests: words[1] chooses what it does with the host.
#include "common/Date.h"
#include "common/Time.h"
#include "frame/Plugin.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Tells in the host log that the exit entry destroyed it.
struct ExitMarker {
  ExitMarker() { HostLog(1, "probe: built"); }
  ~ExitMarker() { HostLog(1, "probe: exit entry"); }
};
TVX_STATIC_OBJECT(ExitMarker, exitMarker, 32);

// Registered with handlerData, which comes back as an untyped pointer and is read as text. The
// data must therefore end in a NUL and outlive the function that registered it, as a file-level
// array does.
int16_t onSessionEnd(void *data) {
  HostLog(1, "probe: handler %s", static_cast<const char *>(data));
  return 1;
}
char handlerData[] = "kind 7";

void showData(int count, char **words) {
  const uint8_t *user = hostUserRecord();
  HostPrintf("name=%s\n", reinterpret_cast<const char *>(user + 4));
  HostPrintf("number=%u\n", hostUserNumber());
  const uint8_t *today = hostTodayBytes();
  HostPrintf("today=%d.%d.%d\n", today[0], today[1], today[2]);
  HostPrintf("levels=%d", hostLevelCount());
  for (int i = 0; i < hostLevelCount(); ++i) {
    // Each row takes 28 bytes, so the third starts at byte 56. Its numbers are stored low byte
    // first; the cast restores the sign of the second, so that FF FF prints as -1 and not as
    // 65535.
    const uint8_t *row = hostLevelRows() + 28 * i;
    HostPrintf(" %u/%d", row[0] | row[1] << 8, static_cast<int16_t>(row[4] | row[5] << 8));
  }
  HostPrintf("\nbase=%s\nsystem=%s\n", hostBaseDirectory(), hostSystemDirectory());
  HostPrintf("sysop=%s\n", reinterpret_cast<const char *>(hostConfigRecord() + 81));
  // Starts at 0, so the list includes the word that chose this action.
  for (int i = 0; i < count; ++i)
    HostPrintf("word%d=%s\n", i, words[i]);
}

// Where the module runs: its base directory and the process's current directory.
void showFolders() {
  // getcwd gives null when the path does not fit in the buffer, and a question mark is printed
  // instead.
  char current[4096];
  HostPrintf("base=%s\ncurrent=%s\n", hostBaseDirectory(),
             getcwd(current, sizeof current) != nullptr ? current : "?");
}

// What the module's own clock (its copy of the common library) shows.
void showClock() {
  Date today;
  today.setToday();
  Time now;
  now.setNow();
  HostPrintf("clock=%s %s\n", today.format("CCYY-MM-DD").text(), now.format("HH:MM:SS").text());
  HostLog(1, "probe: clock");
}

// Only sends, never asks for a key: 20000 lines, then a note in the log.
void flood() {
  HostRegisterHandler(7, &onSessionEnd, handlerData);
  for (long i = 0; i < 20000; ++i)
    HostPrintf("tick %ld\n", i);
  // Comes after the loop, so the log has this note only if every line was sent.
  HostLog(1, "probe: flood done");
}

// Posts three replies in a row to area 1 (the third to area 9, which does not exist), then sends
// lines until the caller is gone, as a reply import that loses its caller half-way.
void posts() {
  for (int i = 1; i <= 3; ++i) {
    // HostPostMessage takes no text among its arguments, so the text has to be set before the
    // post.
    HostSetMessageText("reply");
    HostPrintf("post %d=%d\n", i, HostPostMessage("Ann Lee", "All", "Re", i == 3 ? 9 : 1, 0));
  }
  HostLog(1, "probe: posted");
  for (long i = 0; i < 20000; ++i)
    HostPrintf("tick %ld\n", i);
}

void showOutput() {
  HostPrintf("\x0c\x01Red\x07 grey \xC4\xB3\n");
  HostSetColorCode(4);
  HostPutChar('x');
  HostGotoXY(10, 5);
  HostSetColor(0x1F);
  // The byte 8 is a backspace sent through %c just before the clear, so the place where it leaves
  // the cursor decides what is erased.
  HostPrintf("at 10,5%c", 8);
  HostClearEol();
  // An int16_t is widened to int when passed as a variable argument, so HostPrintf receives -1 for
  // %u and decides itself how to show it.
  HostPrintf("\n%ld %u %d\n", static_cast<int32_t>(100000), static_cast<int16_t>(-1), -2);
  HostPrintf("wait\tgo\n");
}

void input() {
  char line[40];
  int16_t length = HostInput(line, 8, 0);
  HostPrintf("[%s] %d\n", line, length);
  // Reuses the buffer of the first answer. The brackets make blanks visible, and anything left
  // over from a longer first answer would show between them.
  HostInput(line, 4, 3);
  HostPrintf("[%s]\n", line);
  HostPrintf("%c", HostWaitKey("YNQ"));
  HostPrintf("%d\n", HostAskYesNo(1));
}

// Returns only when HostWaitKey gives a capital Q. Each key is logged at once, so the log shows
// how far the module got if the session ends during a wait.
void keysUntilQuit() {
  HostRegisterHandler(7, &onSessionEnd, handlerData);
  for (;;) {
    int16_t key = HostWaitKey("ABQ");
    HostLog(1, "probe: key %c", key);
    if (key == 'Q')
      return;
  }
}

void time() {
  HostPrintf("left=%d max=%d\n", HostTimeLeft(), HostMaxTimeLeft());
  HostAdjustTime(30);
  HostPrintf("left=%d\n", HostTimeLeft());
  // Takes away far more than was added, to show what is reported when the sum falls below zero: 60
  // left would come to 60 + 30 - 1000 = -910.
  HostAdjustTime(-1000);
  HostPrintf("left=%d\n", HostTimeLeft());
  HostRegisterHandler(7, &onSessionEnd, handlerData);
  HostWaitKey("Q");
  // Reached only when HostWaitKey returns, so this note in the log tells that the module went on
  // after the wait.
  HostLog(1, "probe: after the time-out");
}

void users() {
  uint8_t record[1331];
  if (HostReadUser(record, 1) == 0) {
    HostPrintf("no user 1\n");
    return;
  }
  HostPrintf("read %s\n", reinterpret_cast<const char *>(record + 4));
  // Changes one byte of the record just read and writes the whole record back, so the other fields
  // keep their values. The read of user 99 uses the same buffer and must come after the write.
  record[0x60] = 77;
  HostPrintf("written %d\n", HostWriteUser(record));
  HostPrintf("missing %d\n", HostReadUser(record, 99));
  // Unlike the copy above, this goes straight into the record the host holds for the caller, and
  // HostUserChanged then reports the change.
  hostUserRecord()[0x374] = 5; // kbytes today of the caller, saved by the host
  HostUserChanged();
}

void listing() {
  HostResetLines();
  HostStopKeysOn();
  for (int i = 1; i <= 30; ++i) {
    HostPrintf("line %d\n", i);
    // The two checks have opposite senses: zero from the first or non-zero from the second ends
    // the list. The loop is left with break and not with return, so that HostStopKeysOff runs
    // either way.
    if (HostMoreCheck() == 0 || HostStopCheck() != 0) {
      HostPrintf("stopped\n");
      break;
    }
  }
  HostStopKeysOff();
}

// A post with a reply-to and values longer than the record's fields, read back whole.
void longFields() {
  const char *from = "Ann Lee";
  const char *to = "Bartholomew Fitzgerald-Montgomery Junior the Third";
  const char *subject = "A subject of sixty characters, well beyond what fits in 25.";
  HostSetMessageText("Long\r\n");
  // Set for the first post only; the loop below prints the reply-to of both, so a value carried
  // over to the second would show.
  HostSetReplyTo(1);
  int16_t number = HostPostMessage(from, to, subject, 1, 0);
  HostSetMessageText("Plain\r\n");
  int16_t plain = HostPostMessage(from, "All", "Short", 1, 0);
  HostPrintf("posted=%d,%d\n", number, plain);
  uint8_t message[168];
  for (int16_t found = HostFirstMessage(message, 1, 1, number); found != 0;
       found = HostNextMessage(message, 1, 1)) {
    char whole[80];
    HostPrintf("#%d replyto=%ld record-to=%s\n", message[0],
               static_cast<int32_t>(message[162] | message[163] << 8),
               reinterpret_cast<const char *>(message + 44));
    for (int16_t field : {HostCall::fieldFrom, HostCall::fieldTo, HostCall::fieldSubject}) {
      int16_t length = HostMessageField(message, field, whole, sizeof whole);
      HostPrintf(" %d:%d:%s\n", field, length, whole);
    }
    // The recipient's name has 50 characters and cannot fit into 12 bytes, so this shows what is
    // returned for a value that is cut.
    HostPrintf(" cut=%d\n", HostMessageField(message, HostCall::fieldTo, whole, 12));
  }
}

void messages() {
  HostPrintf("areas=%d\n", HostAreaCount());
  uint8_t area[285];
  // Areas count from 1, so the last number is the count itself. An area that cannot be read is
  // left out of the list.
  for (int16_t n = 1; n <= HostAreaCount(); ++n)
    if (HostReadArea(n, area) != 0)
      HostPrintf("area %d %s read %d\n", area[0] | area[1] << 8,
                 reinterpret_cast<const char *>(area + 2), HostCheckAccess(area + 117));
  HostPrintf("count=%ld highest=%ld\n", HostMessageCount(1), HostHighestMessage(1));
  uint8_t message[168];
  char text[16];
  for (int16_t found = HostFirstMessage(message, 1, 1, 1); found != 0;
       found = HostNextMessage(message, 1, 1)) {
    // The size passed is 15, one less than the array, which leaves room for a NUL after 15
    // characters.
    HostMessageText(message, text, sizeof text - 1);
    HostPrintf("#%ld %s->%s [%s]\n", static_cast<int32_t>(message[0] | message[1] << 8),
               reinterpret_cast<const char *>(message + 8),
               reinterpret_cast<const char *>(message + 44), text);
  }
  HostSetMessageText("Hello\r\nthere\r\n");
  HostPrintf("posted=%d\n", HostPostMessage("Ann Lee", "All", "Hi", 1, 0));
  HostPrintf("refused=%d\n", HostPostMessage("Ann Lee", "All", "Hi", 9, 0));
  HostSetLastRead(1, hostUserNumber(), 3);
  HostPrintf("lastread=%ld\n", HostGetLastRead(1, hostUserNumber()));
}

// Prints the two lowest bits of one byte in the caller's record, lowest first: a value of 2 gives
// "01" and 3 gives "11".
void showSelection(const char *label) {
  const uint8_t *selection = hostUserRecord() + 0x2E3;
  HostPrintf("%s %d%d\n", label, selection[0] & 1, (selection[0] >> 1) & 1);
}

// The order counts, since every call works on the selection the one before it left. By the labels,
// the first run of function 44 selects all and the second clears it, so function 28 starts from
// nothing.
void functions() {
  HostRunFunction(44, "");
  showSelection("all");
  HostRunFunction(44, "");
  showSelection("none");
  HostRunFunction(28, "");
  showSelection("picked");
  HostPrintf("batch=%d\n", HostRunFunction(7, "*W*Q*N*ZC:\\_TEST.BAT"));
  HostPrintf("outside=%d\n", HostRunFunction(7, "*W*Q*N*ZC:\\_OUT.BAT"));
  HostPrintf("send=%d\n", HostRunFunction(32, "/F=C:\\X.QWK"));
}

} // namespace

// A missing or unknown word runs nothing. "function" needs a number and a text after it, hence the
// count above 3; a number that atoi cannot read becomes 0.
int pluginMain(int count, char **words) {
  const char *what = count > 1 ? words[1] : "";
  if (std::strcmp(what, "data") == 0)
    showData(count, words);
  else if (std::strcmp(what, "folders") == 0)
    showFolders();
  else if (std::strcmp(what, "flood") == 0)
    flood();
  else if (std::strcmp(what, "posts") == 0)
    posts();
  else if (std::strcmp(what, "clock") == 0)
    showClock();
  else if (std::strcmp(what, "output") == 0)
    showOutput();
  else if (std::strcmp(what, "input") == 0)
    input();
  else if (std::strcmp(what, "keys") == 0)
    keysUntilQuit();
  else if (std::strcmp(what, "time") == 0)
    time();
  else if (std::strcmp(what, "users") == 0)
    users();
  else if (std::strcmp(what, "listing") == 0)
    listing();
  else if (std::strcmp(what, "messages") == 0)
    messages();
  else if (std::strcmp(what, "long-fields") == 0)
    longFields();
  else if (std::strcmp(what, "function") == 0 && count > 3)
    HostPrintf("result=%d\n", HostRunFunction(static_cast<int16_t>(std::atoi(words[2])), words[3]));
  else if (std::strcmp(what, "functions") == 0)
    functions();
  else if (std::strcmp(what, "screen") == 0)
    HostPrintf("shown=%d\n", HostShowFile("Welcome", 0, 0));
  // The same for every action, so it tells that pluginMain returned, not how the action went.
  return 5;
}
