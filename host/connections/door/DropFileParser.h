#pragma once
// Reads drop files: DOOR32.SYS (11 lines), DOOR.SYS (52 lines, or the short 31-line variant),
// DORINFOx.DEF and CHAIN.TXT. The format comes from the file name when it is one of those (in
// any letter case), else from the content. Lines may end in LF or CR LF; a DOS end-of-file byte
// ends the text. Missing lines and blank tails take defaults, and the values boards really write
// are tolerated: the comm type and handle are hints only, minutes are clamped to a day, seconds
// written where minutes belong are recognised by the board's signature (comm type 0 with a
// handle in DOOR32.SYS).
#include "host/connections/door/DropFile.h"

#include <string>
#include <vector>

class DropFileParser {
public:
  // The format of a file name (no folder), or None when the name is not one of the four.
  static DropFormat formatOfName(const std::string &fileName);
  // The format the content looks like, or None.
  static DropFormat formatOfContent(const std::vector<std::string> &lines);
  // The node of a DORINFOx.DEF name: x as a digit, or a letter from A for 10; 0 when none.
  static int nodeOfDorInfoName(const std::string &fileName);

  // Parses the text of a file called fileName (the name may be empty). False with a sentence in
  // error when it is no drop file the door knows.
  static bool parse(const std::string &text, const std::string &fileName, DropFile &drop,
                    std::string &error);

  // The text split into lines without their ends; trailing spaces are removed.
  static std::vector<std::string> splitLines(const std::string &text);

private:
  static void parseDoor32(const std::vector<std::string> &lines, DropFile &drop);
  static void parseDoorSys(const std::vector<std::string> &lines, DropFile &drop);
  static void parseDorInfo(const std::vector<std::string> &lines, DropFile &drop);
  static void parseChain(const std::vector<std::string> &lines, DropFile &drop);
};
