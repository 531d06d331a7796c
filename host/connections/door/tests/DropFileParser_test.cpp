/*
 * Gives drop file texts to DropFileParser::parse and compares the DropFile it fills in. One
 * complete list of lines per format serves as the base; with and first change or shorten a copy,
 * and join turns it into file text. A table of such variants drives the main test, while the
 * smaller ones cover the remaining fields, the password, refused input and the file name helpers.
 */
#include "host/connections/door/DropFileParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The last line gets its end mark too, so a sample's text always finishes with a line end, as a
// written file does.
std::string join(const std::vector<std::string> &lines, const std::string &end) {
  std::string text;
  for (const std::string &line : lines)
    text += line + end;
  return text;
}

// A socket door on a modern board: comm type 2 and the socket's descriptor.
const std::vector<std::string> door32Telnet = {
    "2", "5", "38400", "Example BBS 3.19", "17", "Ann Lee", "Night Owl", "50", "45", "1", "3"};

// The 52-line DOOR.SYS with every line a board writes; line 14 is the password.
const std::vector<std::string> doorSys52 = {"COM1:",
                                            "38400",
                                            "8",
                                            "2",
                                            "115200",
                                            "Y",
                                            "Y",
                                            "Y",
                                            "Y",
                                            "Ann Lee",
                                            "Oulu, Finland",
                                            "555-0100",
                                            "555-0101",
                                            "SWORDFISH",
                                            "50",
                                            "112",
                                            "12/19/26",
                                            "2700",
                                            "45",
                                            "GR",
                                            "25",
                                            "N",
                                            "1,2,3",
                                            "1",
                                            "12/31/99",
                                            "17",
                                            "Z",
                                            "10",
                                            "20",
                                            "512",
                                            "9999",
                                            "01/01/70",
                                            "C:\\BBS\\MAIN",
                                            "C:\\BBS\\GEN",
                                            "Sam Sysop",
                                            "Sammy",
                                            "00:00",
                                            "Y",
                                            "N",
                                            "Y",
                                            "7",
                                            "0",
                                            "12/19/26",
                                            "14:05",
                                            "14:00",
                                            "9999",
                                            "3",
                                            "1024",
                                            "2048",
                                            "Nice user",
                                            "0",
                                            "100"};

const std::vector<std::string> dorInfo = {"EXAMPLE BBS",
                                          "SAM",
                                          "SYSOP",
                                          "COM1",
                                          "38400 BAUD,N,8,1",
                                          "0",
                                          "JOHN",
                                          "DOE",
                                          "TAMPERE, FINLAND",
                                          "1",
                                          "30",
                                          "25",
                                          "-1"};

const std::vector<std::string> chain = {"17",
                                        "Night Owl",
                                        "Ann Lee",
                                        "",
                                        "34",
                                        "F",
                                        "0.00",
                                        "12/19/26",
                                        "80",
                                        "25",
                                        "50",
                                        "0",
                                        "0",
                                        "1",
                                        "1",
                                        "2700.000",
                                        "C:\\WWW\\GFILES\\",
                                        "C:\\WWW\\DATA\\",
                                        "0612.LOG",
                                        "38400",
                                        "1",
                                        "Example BBS",
                                        "Sam Sysop",
                                        "50400",
                                        "300",
                                        "12",
                                        "40",
                                        "3",
                                        "1024",
                                        "8N1",
                                        "38400",
                                        "0"};

// number counts from 1, as descriptions of these formats do: with(door32Telnet, 9, "32699")
// replaces the "45". The list is taken by value, so the shared base stays unchanged and calls can
// be nested.
std::vector<std::string> with(std::vector<std::string> lines, size_t number,
                              const std::string &value) {
  // at() throws for a number outside the list, also for 0, so a mistyped line number ends in an
  // error and not in a stray write.
  lines.at(number - 1) = value;
  return lines;
}

std::vector<std::string> first(const std::vector<std::string> &lines, size_t count) {
  return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(count));
}

// One text and all that must be read from it. The rows of samples() fill the members by position,
// so a new member or another order means changing each row.
struct Sample {
  const char *what;
  // Handed to the parser along with the text. A known name settles the format; a name such as
  // drop.dat leaves it to the content.
  std::string fileName;
  std::string text;
  DropFormat format;
  DropComm comm;
  // -1 when there is no descriptor to use: the "0" of a telnet DOOR32.SYS gives -1 here, and so do
  // the formats that name a COM port.
  int handle;
  // Compared with callerName(): the alias, or the real name when the alias line is blank.
  std::string name;
  int level;
  int minutes;
  // For DOOR32.SYS the numbers 0 to 3 are ASCII, ANSI, Avatar and RIP, and 4 is taken as ANSI. In
  // DOOR.SYS, GR gives ANSI while NG and 7E give ASCII.
  Emulation emulation;
  // 0 when neither the text nor the file name tells it, as for CHAIN.TXT or a DORINFO text in a
  // file called info.def. The letter in dorinfoa.def stands for 10.
  int node;
  int userNumber;
  int screenLines;
};

// Each row differs from its base list in the one or two lines its first column speaks of, so a
// failing row points at the rule behind it. Both line ends are mixed over the rows, because the
// parser has to take either.
std::vector<Sample> samples() {
  const std::string crlf = "\r\n", lf = "\n";
  return {
      {"DOOR32 telnet, CR LF", "door32.sys", join(door32Telnet, crlf), DropFormat::Door32,
       DropComm::Telnet, 5, "Night Owl", 50, 45, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 upper-case name, LF", "DOOR32.SYS", join(door32Telnet, lf), DropFormat::Door32,
       DropComm::Telnet, 5, "Night Owl", 50, 45, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 stdio 0/-1", "door32.sys", join(with(with(door32Telnet, 1, "0"), 2, "-1"), lf),
       DropFormat::Door32, DropComm::Local, -1, "Night Owl", 50, 45, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 2/0 without a real handle", "door32.sys", join(with(door32Telnet, 2, "0"), lf),
       DropFormat::Door32, DropComm::Telnet, -1, "Night Owl", 50, 45, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 comm 0 with a handle writes seconds", "door32.sys",
       join(with(with(door32Telnet, 1, "0"), 9, "2700"), crlf), DropFormat::Door32, DropComm::Local,
       5, "Night Owl", 50, 45, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 32699 minutes clamped", "door32.sys", join(with(door32Telnet, 9, "32699"), lf),
       DropFormat::Door32, DropComm::Telnet, 5, "Night Owl", 50, 1440, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 negative minutes", "door32.sys", join(with(door32Telnet, 9, "-5"), lf),
       DropFormat::Door32, DropComm::Telnet, 5, "Night Owl", 50, 0, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 ASCII", "door32.sys", join(with(door32Telnet, 10, "0"), lf), DropFormat::Door32,
       DropComm::Telnet, 5, "Night Owl", 50, 45, Emulation::Ascii, 3, 17, 0},
      {"DOOR32 Avatar", "door32.sys", join(with(door32Telnet, 10, "2"), lf), DropFormat::Door32,
       DropComm::Telnet, 5, "Night Owl", 50, 45, Emulation::Avatar, 3, 17, 0},
      {"DOOR32 RIP", "door32.sys", join(with(door32Telnet, 10, "3"), lf), DropFormat::Door32,
       DropComm::Telnet, 5, "Night Owl", 50, 45, Emulation::Rip, 3, 17, 0},
      {"DOOR32 Max emulation", "door32.sys", join(with(door32Telnet, 10, "4"), lf),
       DropFormat::Door32, DropComm::Telnet, 5, "Night Owl", 50, 45, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 no alias: the real name", "door32.sys", join(with(door32Telnet, 7, ""), lf),
       DropFormat::Door32, DropComm::Telnet, 5, "Ann Lee", 50, 45, Emulation::Ansi, 3, 17, 0},
      {"DOOR32 by content", "drop.dat", join(door32Telnet, crlf), DropFormat::Door32,
       DropComm::Telnet, 5, "Night Owl", 50, 45, Emulation::Ansi, 3, 17, 0},
      {"DOOR.SYS 52 lines, CR LF", "DOOR.SYS", join(doorSys52, crlf), DropFormat::DoorSys,
       DropComm::Serial, -1, "Ann Lee", 50, 45, Emulation::Ansi, 2, 17, 25},
      {"DOOR.SYS 31 lines, LF", "door.sys", join(first(doorSys52, 31), lf), DropFormat::DoorSys,
       DropComm::Serial, -1, "Ann Lee", 50, 45, Emulation::Ansi, 2, 17, 25},
      {"DOOR.SYS short, blank tail, local", "door.sys",
       join(with(first(doorSys52, 20), 1, "COM0:"), lf) + "\n\n\n", DropFormat::DoorSys,
       DropComm::Local, -1, "Ann Lee", 50, 45, Emulation::Ansi, 2, 0, 0},
      {"DOOR.SYS seconds only", "door.sys", join(first(doorSys52, 18), lf), DropFormat::DoorSys,
       DropComm::Serial, -1, "Ann Lee", 50, 45, Emulation::Ansi, 2, 0, 0},
      {"DOOR.SYS NG", "door.sys", join(with(doorSys52, 20, "NG"), lf), DropFormat::DoorSys,
       DropComm::Serial, -1, "Ann Lee", 50, 45, Emulation::Ascii, 2, 17, 25},
      {"DOOR.SYS 7E", "door.sys", join(with(doorSys52, 20, "7E"), lf), DropFormat::DoorSys,
       DropComm::Serial, -1, "Ann Lee", 50, 45, Emulation::Ascii, 2, 17, 25},
      {"DOOR.SYS by content, DOS end byte", "GAP.TXT", join(doorSys52, crlf) + "\x1a",
       DropFormat::DoorSys, DropComm::Serial, -1, "Ann Lee", 50, 45, Emulation::Ansi, 2, 17, 25},
      {"DORINFO1.DEF upper case", "DORINFO1.DEF", join(dorInfo, crlf), DropFormat::DorInfo,
       DropComm::Serial, -1, "JOHN DOE", 30, 25, Emulation::Ansi, 1, 0, 0},
      {"DORINFOA.DEF hex node, ASCII, local", "dorinfoa.def",
       join(with(with(dorInfo, 4, "COM0"), 10, "0"), lf), DropFormat::DorInfo, DropComm::Local, -1,
       "JOHN DOE", 30, 25, Emulation::Ascii, 10, 0, 0},
      {"DORINFO without the optional line 13", "DORINFO3.DEF", join(first(dorInfo, 12), lf),
       DropFormat::DorInfo, DropComm::Serial, -1, "JOHN DOE", 30, 25, Emulation::Ansi, 3, 0, 0},
      {"DORINFO by content", "info.def", join(dorInfo, lf), DropFormat::DorInfo, DropComm::Serial,
       -1, "JOHN DOE", 30, 25, Emulation::Ansi, 0, 0, 0},
      {"CHAIN.TXT 32 lines", "CHAIN.TXT", join(chain, crlf), DropFormat::Chain, DropComm::Serial,
       -1, "Night Owl", 50, 45, Emulation::Ansi, 0, 17, 25},
      {"CHAIN.TXT 30 lines, local, no ANSI", "chain.txt",
       join(with(with(first(chain, 30), 15, "0"), 14, "0"), lf), DropFormat::Chain, DropComm::Local,
       -1, "Night Owl", 50, 45, Emulation::Ascii, 0, 17, 25},
      {"CHAIN.TXT by content", "chain.dat", join(chain, lf), DropFormat::Chain, DropComm::Serial,
       -1, "Night Owl", 50, 45, Emulation::Ansi, 0, 17, 25},
  };
}

TEST(DropFileParser, ReadsEachFormatAndTheOddValuesBoardsWrite) {
  for (const Sample &sample : samples()) {
    SCOPED_TRACE(sample.what);
    // A new DropFile for each sample, so a field the parser leaves alone shows its default and not
    // the value of the row before.
    DropFile drop;
    std::string error;
    // A text that is refused stops the whole test here, since the fields would mean nothing; a
    // wrong field below is only noted, and the remaining rows still run.
    ASSERT_TRUE(DropFileParser::parse(sample.text, sample.fileName, drop, error)) << error;
    EXPECT_EQ(drop.format, sample.format);
    EXPECT_EQ(drop.comm, sample.comm);
    EXPECT_EQ(drop.handle, sample.handle);
    EXPECT_EQ(drop.callerName(), sample.name);
    EXPECT_EQ(drop.level, sample.level);
    EXPECT_EQ(drop.minutesLeft, sample.minutes);
    EXPECT_EQ(drop.emulation, sample.emulation);
    EXPECT_EQ(drop.node, sample.node);
    EXPECT_EQ(drop.userNumber, sample.userNumber);
    EXPECT_EQ(drop.screenLines, sample.screenLines);
  }
}

TEST(DropFileParser, KeepsTheOtherFactsOfEachFormat) {
  // The same DropFile goes through all four parses on purpose or not, each result has to replace
  // the last one: the baud rate of 0 at the end can't be a leftover, as 38400 stood there before.
  DropFile drop;
  std::string error;
  ASSERT_TRUE(DropFileParser::parse(join(door32Telnet, "\r\n"), "door32.sys", drop, error));
  EXPECT_EQ(drop.realName, "Ann Lee");
  EXPECT_EQ(drop.bbsName, "Example BBS 3.19");
  EXPECT_EQ(drop.baud, 38400);

  ASSERT_TRUE(DropFileParser::parse(join(doorSys52, "\r\n"), "door.sys", drop, error));
  EXPECT_EQ(drop.location, "Oulu, Finland");
  EXPECT_EQ(drop.sysopName, "Sam Sysop");
  EXPECT_EQ(drop.baud, 38400);

  ASSERT_TRUE(DropFileParser::parse(join(dorInfo, "\n"), "DORINFO1.DEF", drop, error));
  EXPECT_EQ(drop.bbsName, "EXAMPLE BBS");
  // Joined from two lines, "SAM" and "SYSOP".
  EXPECT_EQ(drop.sysopName, "SAM SYSOP");
  EXPECT_EQ(drop.location, "TAMPERE, FINLAND");
  // Only the leading number of "38400 BAUD,N,8,1" counts.
  EXPECT_EQ(drop.baud, 38400);

  ASSERT_TRUE(DropFileParser::parse(join(with(chain, 20, "KB"), "\n"), "chain.txt", drop, error));
  EXPECT_EQ(drop.realName, "Ann Lee");
  EXPECT_EQ(drop.bbsName, "Example BBS");
  EXPECT_EQ(drop.baud, 0); // KB: a local call
}

TEST(DropFileParser, NeverKeepsThePassword) {
  DropFile drop;
  std::string error;
  ASSERT_TRUE(DropFileParser::parse(join(doorSys52, "\r\n"), "door.sys", drop, error));
  for (const std::string *text :
       {&drop.bbsName, &drop.realName, &drop.alias, &drop.sysopName, &drop.location})
    EXPECT_EQ(text->find("SWORDFISH"), std::string::npos) << *text;
}

TEST(DropFileParser, RefusesWhatIsNoDropFile) {
  struct Case {
    const char *what;
    std::string fileName;
    std::string text;
  } cases[] = {
      {"empty", "drop.dat", ""},
      {"a letter", "readme.txt", "Dear sysop,\nplease add my door.\n"},
      {"a DOOR32.SYS without a caller", "door32.sys", "2\n5\n38400\nBBS\n1\n\n\n10\n"},
      {"blank lines only", "door.sys", "\r\n\r\n\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DropFile drop;
    std::string error;
    EXPECT_FALSE(DropFileParser::parse(c.text, c.fileName, drop, error));
    // The reason must be filled in as well, since a refusal without one would leave nothing to
    // show.
    EXPECT_FALSE(error.empty());
  }
}

TEST(DropFileParser, NamesAndNodesOfFiles) {
  // The folder in front is ignored, and so is the case of the letters.
  EXPECT_EQ(DropFileParser::formatOfName("/srv/node2/Door32.Sys"), DropFormat::Door32);
  EXPECT_EQ(DropFileParser::formatOfName("DORINFO9.DEF"), DropFormat::DorInfo);
  // The format is recognized even without a node character; the node is then 0, as the last check
  // shows.
  EXPECT_EQ(DropFileParser::formatOfName("DORINFO.DEF"), DropFormat::DorInfo);
  // The whole name has to match, not just its beginning, so a backup copy is not taken.
  EXPECT_EQ(DropFileParser::formatOfName("door.sys.bak"), DropFormat::None);
  EXPECT_EQ(DropFileParser::nodeOfDorInfoName("DORINFO7.DEF"), 7);
  // Letters go on after 9: a is 10, b is 11, c is 12.
  EXPECT_EQ(DropFileParser::nodeOfDorInfoName("dorinfoc.def"), 12);
  EXPECT_EQ(DropFileParser::nodeOfDorInfoName("DORINFO.DEF"), 0);
}

} // namespace
