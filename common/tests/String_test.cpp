/*
 * Tests the String class: its memory growth, editing, searching, checksums and path helpers. Most
 * tests run a table of inputs and expected results through one operation on a fresh String. The
 * editing methods change the object and return it, which lets the tests chain calls and check
 * text() at once. Positions count from 0, and for several methods a count of 0 means no limit.
 */
#include "common/String.h"

#include <cstring>

#include <gtest/gtest.h>

TEST(String, EqualityAndCompareIgnoreCase) {
  EXPECT_TRUE(String("abc") == "ABC");
  EXPECT_TRUE(String("abc") == String("AbC"));
  EXPECT_FALSE(String("abc") == "abcd");
  EXPECT_LT(String("abc").compare("abd"), 0);
  EXPECT_GT(String("abd").compare(String("ABC")), 0);
  EXPECT_EQ(String("Name").compare("nAME"), 0);
  // A text that is the beginning of another sorts before it, and a null pointer sorts before "ab".
  EXPECT_LT(String("ab").compare("abc"), 0);
  EXPECT_GT(String("ab").compare(nullptr), 0);
}

TEST(String, CapacityFollowsLength) {
  struct Case {
    int length;
    int capacity;
  };
  // The length is rounded up to a multiple of 16, plus one byte for the closing zero: 100 becomes
  // 112 + 1 = 113. The empty text takes a single byte.
  const Case cases[] = {{0, 1}, {1, 17}, {16, 17}, {17, 33}, {32, 33}, {33, 49}, {100, 113}};
  for (const Case &c : cases) {
    String s('x', c.length);
    EXPECT_EQ(s.length(), c.length);
    EXPECT_EQ(s.capacity(), c.capacity) << "length " << c.length;
  }
  EXPECT_EQ(String().capacity(), 1);
}

TEST(String, ShrinkingTextGivesMemoryBack) {
  String s('a', 40);
  EXPECT_EQ(s.capacity(), 49);
  // A count of 0 removes everything from position 10 on, and the 10 characters left need only 17
  // bytes.
  s.remove(10, 0);
  EXPECT_EQ(s.capacity(), 17);
  s.clear();
  EXPECT_EQ(s.capacity(), 1);
  EXPECT_STREQ(s.text(), "");
}

TEST(String, ReserveAndShrink) {
  String s("abc");
  s.reserve(40);
  // reserve() rounds like any other length: 40 becomes 48 + 1.
  EXPECT_EQ(s.capacity(), 49);
  EXPECT_STREQ(s.text(), "abc");
  s.shrink();
  EXPECT_EQ(s.capacity(), 17);
  s.reserve(0); // never below the current length
  EXPECT_EQ(s.capacity(), 17);
  EXPECT_STREQ(s.text(), "abc");
}

TEST(String, LongestTextIsKept) {
  String s('a', 70000);
  EXPECT_EQ(s.length(), String::maxLength);
  // 65521 is 4095 * 16 + 1. Longer text is cut without an error, so a caller who must know has to
  // compare lengths.
  EXPECT_EQ(s.capacity(), 65521);
  s += "more";
  EXPECT_EQ(s.length(), String::maxLength);
  // Still 'a', so nothing of "more" replaced the end of a full text.
  EXPECT_EQ(s.lastChar(), 'a');
}

TEST(String, Construction) {
  EXPECT_STREQ(String().text(), "");
  EXPECT_STREQ(String(nullptr).text(), "");
  EXPECT_STREQ(String('x', 3).text(), "xxx");
  EXPECT_STREQ(String('x', 0).text(), "");
  EXPECT_STREQ(String("hello").text(), "hello");
}

TEST(String, CopiesAreDeep) {
  String a("first");
  String b(a);
  b.append(" changed");
  EXPECT_STREQ(a.text(), "first");
  String c;
  c = a;
  c.toUpper();
  EXPECT_STREQ(a.text(), "first");
  EXPECT_STREQ(c.text(), "FIRST");
  // Different addresses show that the copy has a buffer of its own.
  EXPECT_NE(a.text(), c.text());
}

TEST(String, Assign) {
  String s("old text");
  EXPECT_STREQ(s.assign("new").text(), "new");
  EXPECT_STREQ(s.assign(String("other")).text(), "other");
  EXPECT_STREQ(s.assign('c').text(), "c");
  // The casts pick the 16-bit or 32-bit overload. Both lowest values are tried because their
  // positive counterparts do not fit the type.
  EXPECT_STREQ(s.assign(static_cast<std::int16_t>(-32768)).text(), "-32768");
  EXPECT_STREQ(s.assign(static_cast<std::int32_t>(-2147483647 - 1)).text(), "-2147483648");
  EXPECT_STREQ(s.assign(static_cast<std::int32_t>(123456)).text(), "123456");
  EXPECT_STREQ(s.clear().text(), "");
  s = "abcdef";
  // The source lies inside the string's own buffer, so its characters must be taken before that
  // buffer is released or overwritten.
  s.assign(s.text() + 2); // a part of itself
  EXPECT_STREQ(s.text(), "cdef");
}

TEST(String, AppendAndConcatenate) {
  String s("a");
  s.append("b").append(String("c")).append('d');
  s += "e";
  s += String("f");
  s += 'g';
  s += static_cast<std::int16_t>(-7);
  s += static_cast<std::int32_t>(100000);
  // The numbers are appended as decimal text without a separator: "-7" followed by "100000" reads
  // "-7100000".
  EXPECT_STREQ(s.text(), "abcdefg-7100000");
  s = "ab";
  // Here source and target are the same object, so the old length and text must survive the growth
  // of the buffer.
  s += s; // itself
  EXPECT_STREQ(s.text(), "abab");
  EXPECT_STREQ((String("x") + String("y")).text(), "xy");
  EXPECT_STREQ((String("x") + "y").text(), "xy");
  EXPECT_STREQ(("x" + String("y")).text(), "xy");
}

TEST(String, LastChar) {
  EXPECT_EQ(String().lastChar(), 0);
  EXPECT_EQ(String("abc").lastChar(), 'c');
}

TEST(String, CaseChanges) {
  EXPECT_STREQ(String("MiXed 1!").toUpper().text(), "MIXED 1!");
  EXPECT_STREQ(String("MiXed 1!").toLower().text(), "mixed 1!");
  // A letter is raised when the character before it is not a letter and lowered otherwise. Digits
  // and apostrophes therefore start a new word, giving "3Rd" and "O'Neil".
  const char *cases[][2] = {
      {"c:\\tx\\userstx.bbs", "C:\\Tx\\Userstx.Bbs"},
      {"3rd", "3Rd"},
      {"hELLO wORLD", "Hello World"},
      {"o'neil-SMITH", "O'Neil-Smith"},
      {"", ""},
  };
  for (const auto &c : cases) {
    EXPECT_STREQ(String(c[0]).capitalise().text(), c[1]) << c[0];
  }
}

TEST(String, Remove) {
  struct Case {
    int pos, count;
    const char *result;
  };
  // A count of 0 reaches to the end, a count past the end is cut, and a position at or after the
  // end changes nothing.
  const Case cases[] = {
      {2, 0, "ab"},     {2, 2, "abef"},   {0, 1, "bcdef"}, {4, 10, "abcd"},
      {6, 1, "abcdef"}, {9, 0, "abcdef"}, {0, 0, ""},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(String("abcdef").remove(c.pos, c.count).text(), c.result)
        << c.pos << "," << c.count;
  }
}

TEST(String, Insert) {
  struct Case {
    const char *text;
    int pos;
    const char *insert;
    const char *result;
  };
  // A position past the end is filled with spaces first: "ab" at 5 gets three of them before the
  // X.
  const Case cases[] = {
      {"ab", 5, "X", "ab   X"}, {"ab", 0, "X", "Xab"}, {"ab", 1, "XY", "aXYb"},
      {"ab", 2, "X", "abX"},    {"", 2, "X", "  X"},   {"ab", 1, "", "ab"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(String(c.text).insert(c.pos, c.insert).text(), c.result);
  }
}

TEST(String, Substring) {
  struct Case {
    int start, count;
    const char *result;
  };
  const Case cases[] = {{0, 0, "abcdef"}, {2, 0, "cdef"}, {2, 3, "cde"},
                        {4, 10, "ef"},    {6, 1, ""},     {10, 0, ""}};
  // const, because substring() returns a new String and leaves its source alone. A start at or
  // past the end gives an empty text.
  const String s("abcdef");
  for (const Case &c : cases) {
    EXPECT_STREQ(s.substring(c.start, c.count).text(), c.result) << c.start << "," << c.count;
  }
}

TEST(String, RemoveFirstAndLast) {
  EXPECT_STREQ(String("xabx").removeFirst().text(), "abx");
  // With an argument, the character is removed only if it matches, and just one is taken.
  EXPECT_STREQ(String("xabx").removeFirst('x').text(), "abx");
  EXPECT_STREQ(String("xabx").removeFirst('a').text(), "xabx");
  EXPECT_STREQ(String("xabx").removeLast().text(), "xab");
  EXPECT_STREQ(String("xabx").removeLast('x').text(), "xab");
  EXPECT_STREQ(String("xabx").removeLast('b').text(), "xabx");
  EXPECT_STREQ(String().removeFirst().removeLast().text(), "");
}

TEST(String, Trim) {
  EXPECT_STREQ(String(" \t\nab c\n \t").trimLeft().text(), "ab c\n \t");
  EXPECT_STREQ(String(" \t\nab c\n \t").trimRight().text(), " \t\nab c");
  EXPECT_STREQ(String(" \t\nab c\n \t").trim().text(), "ab c");
  EXPECT_STREQ(String(" \r ").trim().text(), "\r"); // only space, line feed and tab
  EXPECT_STREQ(String("   ").trim().text(), "");
}

TEST(String, Justify) {
  struct Case {
    const char *text;
    int type, width;
    const char *result;
  };
  // Type 0 pads on the right, 1 on the left and 2 on both sides, with the odd space on the right:
  // 10 - 3 = 7 becomes 3 and 4. Other types only trim. The bytes \x01 and \x12 take no visible
  // width, so the ten-byte text counts as 8. The literals are split because a hex escape would
  // swallow the letters a to f after it.
  const Case cases[] = {
      {"abc", 2, 10, "   abc    "},
      {"abc", 0, 6, "abc   "},
      {"abc", 1, 6, "   abc"},
      {"abcdef", 1, 3, "abcdef"},
      {"\x01"
       "abcd\x12"
       "efgh",
       2, 10,
       " \x01"
       "abcd\x12"
       "efgh "},
      {"\x01"
       "ab",
       0, 4,
       "\x01"
       "ab  "},
      // The visible length is taken before trimming.
      {"  abc", 0, 6, "abc "},
      {" ab ", 1, 0, "ab"},
      {" abc ", 7, 10, "abc"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(String(c.text).justify(c.type, c.width).text(), c.result)
        << c.text << " type " << c.type << " width " << c.width;
  }
}

TEST(String, Find) {
  struct Case {
    const char *text;
    const char *find;
    bool caseSensitive;
    int result;
  };
  // An empty search text is found at 0, and one longer than the text gives -1.
  const Case cases[] = {
      {"abc", "X", true, -1}, {"abc", "c", true, 2},  {"abcabc", "ca", true, 2},
      {"abc", "B", true, -1}, {"abc", "B", false, 1}, {"ab", "abc", false, -1},
      {"abc", "", true, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(String(c.text).find(c.find, c.caseSensitive), c.result) << c.text << "/" << c.find;
  }
}

TEST(String, Replace) {
  struct Case {
    const char *text;
    const char *find;
    const char *with;
    bool caseSensitive;
    int maxCount;
    const char *result;
    int count;
  };
  // A maxCount of 0 replaces all matches. The search goes on behind a match, so "aaa" holds "aa"
  // only once and becomes "ba". An empty search text replaces nothing.
  const Case cases[] = {
      {"AxA", "a", "bb", false, 0, "bbxbb", 2},
      {"AxA", "a", "bb", false, 1, "bbxA", 1},
      {"AxA", "a", "bb", true, 0, "AxA", 0},
      {"aaa", "aa", "b", true, 0, "ba", 1},
      {"abcab", "ab", "X", true, 0, "XcX", 2},
      {"abcab", "ab", "", true, 0, "c", 2},
      {"abcabcab", "ab", "<>", true, 2, "<>c<>cab", 2},
      {"ab", "abc", "X", true, 0, "ab", 0},
      {"abc", "", "X", true, 0, "abc", 0},
      {"%N% and %n%", "%n%", "Joe", false, 0, "Joe and Joe", 2},
  };
  for (const Case &c : cases) {
    String s(c.text);
    EXPECT_EQ(s.replace(c.find, c.with, c.caseSensitive, c.maxCount), c.count) << c.text;
    EXPECT_STREQ(s.text(), c.result) << c.text;
  }
}

TEST(String, Checksums) {
  // 0x31C3 is the well-known check value of the XMODEM CRC-16, which starts from 0; that is also
  // why the empty text gives 0.
  EXPECT_EQ(String("123456789").crc16(), 0x31C3);
  EXPECT_EQ(String("abc").crc16Upper(), String("ABC").crc16());
  EXPECT_NE(String("abc").crc16(), String("ABC").crc16());
  EXPECT_EQ(String().crc16(), 0);
}

TEST(String, PathPieces) {
  // The pieces are joined as they are; no separator or dot is put between them.
  EXPECT_STREQ(Path("C:\\TX\\", "USERS", ".BBS").text(), "C:\\TX\\USERS.BBS");
  EXPECT_STREQ(Path("C:\\TX").text(), "C:\\TX");
  String s("old");
  s.setPath("D:\\", "FILE");
  EXPECT_STREQ(s.text(), "D:\\FILE");
}

TEST(String, PathHelpers) {
  struct Case {
    const char *path;
    String &(String::*operation)();
    const char *result;
  };
  // The operations share one signature, so a pointer to member lets one loop run them all. Both
  // slash forms separate directories for fileNameOnly and directoryOnly, and the latter keeps the
  // final separator.
  const Case cases[] = {
      {"C:\\BBS\\FILE.TXT", &String::fileNameOnly, "FILE.TXT"},
      {"C:/BBS/FILE.TXT", &String::fileNameOnly, "FILE.TXT"},
      {"FILE.TXT", &String::fileNameOnly, "FILE.TXT"},
      {"C:\\BBS/SUB\\", &String::fileNameOnly, ""},
      {"C:\\BBS\\FILE.TXT", &String::directoryOnly, "C:\\BBS\\"},
      {"C:\\BBS/FILE.TXT", &String::directoryOnly, "C:\\BBS/"},
      {"FILE.TXT", &String::directoryOnly, "FILE.TXT"},
      {"C:\\B.B\\FILE.TXT", &String::stripExtension, "C:\\B"},
      {"C:\\BBS\\FILE.TXT", &String::stripExtension, "C:\\BBS\\FILE"},
      {"C:\\BBS\\FILE", &String::stripExtension, "C:\\BBS\\FILE"},
      {"C:\\BBS", &String::addBackslash, "C:\\BBS\\"},
      {"C:\\BBS\\", &String::addBackslash, "C:\\BBS\\"},
      {"C:/BBS/", &String::addBackslash, "C:/BBS/\\"},
      {"", &String::addBackslash, "\\"},
  };
  for (const Case &c : cases) {
    String s(c.path);
    EXPECT_STREQ((s.*c.operation)().text(), c.result) << c.path;
  }
  // The extension is given without its dot, which is added also when the name had none.
  EXPECT_STREQ(String("C:\\BBS\\FILE.TXT").changeExtension("BAK").text(), "C:\\BBS\\FILE.BAK");
  EXPECT_STREQ(String("C:\\BBS\\FILE").changeExtension("BAK").text(), "C:\\BBS\\FILE.BAK");
}

TEST(String, ShortenPath) {
  struct Case {
    const char *path;
    int maxLength;
    const char *result;
  };
  // Directories are dropped from the left until the path fits: the full path has 21 characters, so
  // a limit of 20 drops DIR1 and gives exactly 20. Drive and file name stay even when the limit is
  // smaller, as with 5. For "C:\AB\F.TXT" the dots would give 12 characters instead of 11, so it
  // is left unchanged.
  const Case cases[] = {
      {"C:\\DIR1\\DIR2\\FILE.EXT", 15, "C:\\...\\FILE.EXT"},
      {"C:\\DIR1\\DIR2\\FILE.EXT", 21, "C:\\DIR1\\DIR2\\FILE.EXT"},
      {"C:\\DIR1\\DIR2\\FILE.EXT", 20, "C:\\...\\DIR2\\FILE.EXT"},
      {"C:\\DIR1\\DIR2\\FILE.EXT", 5, "C:\\...\\FILE.EXT"},
      {"C:\\LONGDIRECTORY\\A\\B\\F.TXT", 20, "C:\\...\\A\\B\\F.TXT"},
      // Nothing to take out, or nothing gained: the path stays.
      {"C:\\VERYLONGNAME.TXT", 10, "C:\\VERYLONGNAME.TXT"},
      {"C:\\AB\\F.TXT", 8, "C:\\AB\\F.TXT"},
      {"NOSEPARATORS.TXT", 5, "NOSEPARATORS.TXT"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(String(c.path).shortenPath(c.maxLength).text(), c.result)
        << c.path << " max " << c.maxLength;
  }
}
