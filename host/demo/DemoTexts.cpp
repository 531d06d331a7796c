/*
 * Builds the bank rules, the screens and the protocol list in memory, from constant tables and the
 * BBS name, and returns them without touching the disk. Text is put together with bare LF line
 * ends, and bankRules() and screens() turn it into CR LF once, as their last step, so the helpers
 * must return LF text. A screen grows in two forms side by side, ANSI and ASCII, with the same
 * wording. The protocol list is binary: fixed-size records filled through the fields of
 * ProtocolLayout, with no line-end step.
 */
#include "host/demo/DemoTexts.h"

#include <cstdio>

#include "common/LittleEndian.h"
#include "common/ProtocolRecord.h"

namespace {

// One section of level rules, every key given: in an existing section a
// number key that is left out reads as 0.
struct LevelRules {
  // Printed between the brackets of the heading, so it holds the name without them.
  const char *section;
  // Printed as it stands on the line above the heading, so it must bring its own semicolon.
  const char *comment;
  // The table below fills the fields by position: swapping two of the numbers here would still
  // compile and silently change the rules.
  int maxTimeBalance, maxTimeDeposit, maxTimeWithdraw, maxTimeLoan, timeRedemption, timeIntrest,
      costPerMinute;
  bool canTransferTime;
  int maxKbyteBalance, maxKbyteDeposit, maxKbyteWithdraw, maxKbyteLoan, kbyteRedemption,
      kbyteIntrest, costPerKbyte;
  bool canTransferKbyte, writeTransferMsg, hasAccessRights;
};

// In the LEVEL 20 row the time columns read: balance 180, then 60 each for deposit, withdrawal and
// loan, redemption 14, interest 10, cost 20, transfers allowed. The kbyte columns follow in the
// same order, and the last two flags are WriteTransferMsg and HasAccessRights.
constexpr LevelRules levelRules[] = {
    {"LEVEL 10", "; New callers look around first: no bank until they are members.",
     0,          0,
     0,          0,
     31,         10,
     20,         false,
     0,          0,
     0,          0,
     31,         10,
     20,         false,
     false,      false},
    {"LEVEL 20", "; Members.", 180, 60,  60, 60, 14, 10,   20,   true,
     2000,       500,          500, 500, 14, 10, 20, true, true, true},
    {"LEVEL 50", "; Supporters: more room, cheaper purchases.",
     600,        120,
     120,        120,
     31,         5,
     10,         true,
     6000,       2000,
     2000,       2000,
     31,         5,
     10,         true,
     true,       true},
    {"LEVEL 100", "; Co-sysops.", 1440,  1440,  1440, 600, 60, 0,    5,    true,
     32000,       10000,          10000, 10000, 60,   0,   5,  true, true, true},
    {"LEVEL 255", "; The sysop.", 1440,  1440,  1440, 1440, 31, 10,   20,   true,
     32000,       32000,          32000, 32000, 31,   10,   20, true, true, true},
    {"OTHERS", "; Every level without a section of its own.",
     120,      60,
     60,       30,
     14,       10,
     20,       true,
     1024,     512,
     512,      256,
     14,       10,
     20,       true,
     true,     true},
};

// Puts a CR before each LF without looking at what precedes it. Text that already has CR LF would
// end up with CR CR LF, so it must run only once on a text.
std::string crlf(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

const char *yesNo(bool value) {
  return value ? "Yes" : "No";
}

// The arguments must keep the order of the keys in the format. snprintf cuts whatever exceeds 1023
// characters, so the block has to grow with the keys: a number key lost at the end would read as
// 0.
std::string section(const LevelRules &r) {
  char block[1024];
  std::snprintf(block, sizeof block,
                "%s\n[%s]\nMaxTimeBalance = %d\nMaxTimeDeposit = %d\nMaxTimeWithdraw = %d\n"
                "MaxTimeLoan = %d\nTimeRedemption = %d\nTimeIntrest = %d\nCostPerMinute = %d\n"
                "CanTransferTime = %s\nMaxKbyteBalance = %d\nMaxKbyteDeposit = %d\n"
                "MaxKbyteWithdraw = %d\nMaxKbyteLoan = %d\nKbyteRedemption = %d\n"
                "KbyteIntrest = %d\nCostPerKByte = %d\nCanTransferKbyte = %s\n"
                "WriteTransferMsg = %s\nHasAccessRights = %s\n\n",
                r.comment, r.section, r.maxTimeBalance, r.maxTimeDeposit, r.maxTimeWithdraw,
                r.maxTimeLoan, r.timeRedemption, r.timeIntrest, r.costPerMinute,
                yesNo(r.canTransferTime), r.maxKbyteBalance, r.maxKbyteDeposit, r.maxKbyteWithdraw,
                r.maxKbyteLoan, r.kbyteRedemption, r.kbyteIntrest, r.costPerKbyte,
                yesNo(r.canTransferKbyte), yesNo(r.writeTransferMsg), yesNo(r.hasAccessRights));
  return block;
}

// ANSI colour escapes and the CP437 characters the screens use.
const std::string reset = "\x1b[0m";
// These strings are built at program start in the order they stand. ansiPause further down joins
// white and reset, so it has to stay below them.
const std::string white = "\x1b[1;37m";
const std::string cyan = "\x1b[1;36m";
const std::string yellow = "\x1b[1;33m";
// The leading 0 drops the brightness that white, cyan and yellow switch on with 1; without it,
// text after a bright colour would stay bright.
const std::string green = "\x1b[0;32m";
const std::string grey = "\x1b[0;37m";
// Erases the whole screen, then moves the cursor to the top left corner.
const std::string clear = "\x1b[2J\x1b[H";

// The count must not be negative: as a size_t it would become a huge length.
std::string line(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

// A double-line box of width 60 around a title, in ANSI and in ASCII.
std::string ansiTitle(const std::string &title) {
  // The title may have up to 58 characters, counted without colour escapes, which would upset the
  // centring. An odd space goes to the right: a title of 17 leaves 41 columns, 20 before it and 21
  // after it.
  int inner = 58;
  int left = (inner - static_cast<int>(title.size())) / 2;
  int right = inner - left - static_cast<int>(title.size());
  return cyan + "\xC9" + line('\xCD', inner) + "\xBB\n\xBA" + line(' ', left) + yellow + title +
         cyan + line(' ', right) + "\xBA\n\xC8" + line('\xCD', inner) + "\xBC\n" + reset;
}

// Uses the same width and centring as ansiTitle(), so both forms of a screen line up alike.
std::string asciiTitle(const std::string &title) {
  int inner = 58;
  int left = (inner - static_cast<int>(title.size())) / 2;
  int right = inner - left - static_cast<int>(title.size());
  return "+" + line('-', inner) + "+\n|" + line(' ', left) + title + line(' ', right) + "|\n+" +
         line('-', inner) + "+\n";
}

// The end of a screen the caller must have read before the plug-in goes on (the bank redraws
// after its help and ends after the no-access screen): a prompt, then 0x09, at which the host
// waits for Enter.
const std::string ansiPause = "\n" + white + "Press [Enter] to continue." + reset + "\t";
const std::string asciiPause = "\nPress [Enter] to continue.\t";

struct HelpLine {
  const char *key;
  const char *text;
};

constexpr HelpLine bankKeys[] = {
    {"D", "Deposit minutes or kbytes of today's allowance"},
    {"W", "Withdraw minutes or kbytes from your account"},
    {"T", "Transfer minutes or kbytes to another caller"},
    {"B", "Buy minutes with kbytes, or kbytes with minutes"},
    {"O", "Borrow minutes or kbytes; interest is added"},
    {"P", "Pay back what you borrowed"},
    {"L", "List the accounts"},
    {"K", "Look through your bankbook"},
    {"R", "Redraw the screen"},
    {"Q", "Leave the bank"},
};

// Both forms are filled in one pass over bankKeys, so a key added to that table shows up in each
// of them.
DemoTexts::Screen helpScreen() {
  DemoTexts::Screen screen{"Hx_Help", clear + ansiTitle("Horavex Time Bank - Help"),
                           asciiTitle("Horavex Time Bank - Help")};
  for (const HelpLine &help : bankKeys) {
    screen.ansi += std::string("  ") + white + "<" + yellow + help.key + white + "> " + grey +
                   help.text + "\n";
    screen.ascii += std::string("  <") + help.key + "> " + help.text + "\n";
  }
  std::string note = "\nWhat you deposit today stays yours; loans must be paid back by\n"
                     "their payback date or the bank takes them back when you call.\n";
  // The pause goes last because its 0x09 stops the output there until Enter; text after it would
  // appear only once the caller has gone on.
  screen.ansi += green + note + reset + ansiPause;
  screen.ascii += note + asciiPause;
  return screen;
}

} // namespace

// The screen name comes from the constant that screens() also uses for the file, so the rule and
// the file cannot drift apart.
std::string DemoTexts::bankRules() {
  std::string text = "; Horavex time bank rules of the demo BBS.\n"
                     "; Numbers are minutes or kbytes, days and percent.\n"
                     "[General]\nMessageBoard = 1\nNoAccessScreen = " +
                     std::string(noAccessScreen) +
                     "\nExternalSupport =\nHideSysop = No\nHideIntroScreen = No\n\n";
  for (const LevelRules &rules : levelRules)
    text += section(rules);
  // Converted here in one go, since the General section and the blocks from section() all use bare
  // LF.
  return crlf(text);
}

// "Welcome to " takes 11 of the 58 columns inside the title box, which leaves at most 47
// characters for bbsName.
std::vector<DemoTexts::Screen> DemoTexts::screens(const std::string &bbsName) {
  std::vector<Screen> result;
  std::string welcome = "Welcome to " + bbsName;
  std::string body = "\nThree lines, plug-in doors and a time bank.\n"
                     "Log on with your name and password; new accounts are made by the sysop.\n\n";
  result.push_back({welcomeScreen, clear + ansiTitle(welcome) + grey + body + reset,
                    asciiTitle(welcome) + body});
  result.push_back(helpScreen());
  std::string denied = "\nYour security level has no access to the time bank yet.\n"
                       "Ask the sysop to make you a member.\n\n";
  // Unlike the welcome and help screens, this one does not clear first, so what is already on the
  // terminal stays above it.
  result.push_back({noAccessScreen,
                    ansiTitle("Horavex Time Bank") + yellow + denied + reset + ansiPause,
                    asciiTitle("Horavex Time Bank") + denied + asciiPause});
  std::string bye = "\nThank you for calling " + bbsName + ". Call again soon!\n\n";
  result.push_back({goodbyeScreen, cyan + bye + reset, bye});
  // Changes only line ends: the CP437 box characters and the closing 0x09 pass through untouched.
  for (Screen &screen : result) {
    screen.ansi = crlf(screen.ansi);
    screen.ascii = crlf(screen.ascii);
  }
  return result;
}

std::vector<std::uint8_t> DemoTexts::protocolList() {
  struct Protocol {
    const char *name;
    char key;
    bool offered;
  } protocols[] = {
      {"Zmodem", 'Z', true},  {"Ymodem", 'Y', true},
      {"Xmodem", 'X', true},  {"Local copy (console)", 'L', true},
      {"Kermit", 'K', false}, // listed but not offered: the host has no Kermit
  };
  // Zero-filled, so bytes of a record that no field below sets stay 0. The vector already has its
  // full size, which keeps the record pointers valid throughout the loop.
  std::vector<std::uint8_t> bytes(std::size(protocols) * ProtocolLayout::size, 0);
  for (size_t i = 0; i < std::size(protocols); ++i) {
    std::uint8_t *record = &bytes[i * ProtocolLayout::size];
    ProtocolLayout::name.set(record, protocols[i].name);
    ProtocolLayout::key.set(record, static_cast<std::uint8_t>(protocols[i].key));
    // A protocol that is not offered still takes up a record, with its attributes at 0.
    ProtocolLayout::attributes.set(record,
                                   protocols[i].offered ? ProtocolLayout::attributeOffered : 0);
  }
  return bytes;
}
