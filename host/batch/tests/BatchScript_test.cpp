/*
 * Feeds literal batch text to BatchScript::parse and option text to BatchRunner::programOf and
 * compares what comes back. A parse yields one statement for each line that does something, with
 * its kind and its argument or words. A line outside the supported forms fails the parse with an
 * error naming that line.
 */
#include <gtest/gtest.h>

#include "host/batch/BatchRunner.h"
#include "host/batch/BatchScript.h"

namespace {

using Kind = BatchScript::Statement::Kind;

TEST(BatchScript, ReadsTheDoorsFourLines) {
  std::vector<BatchScript::Statement> statements;
  std::string error;
  ASSERT_TRUE(BatchScript::parse(
      "@echo off\r\nC:\r\ncd \\BBS\\QWK_WORK\r\npkzip -m MYBBS.QWK *.*\r\n", statements, error))
      << error;
  ASSERT_EQ(statements.size(), 4u);
  EXPECT_EQ(statements[0].kind, Kind::echoOff);
  EXPECT_EQ(statements[1].kind, Kind::drive);
  EXPECT_EQ(statements[1].argument, "C");
  EXPECT_EQ(statements[2].kind, Kind::changeDirectory);
  EXPECT_EQ(statements[2].argument, "\\BBS\\QWK_WORK");
  EXPECT_EQ(statements[3].kind, Kind::command);
  EXPECT_EQ(statements[3].words, (std::vector<std::string>{"pkzip", "-m", "MYBBS.QWK", "*.*"}));
  EXPECT_EQ(statements[3].line, 4);
}

TEST(BatchScript, OtherFormsOfTheSameLines) {
  struct Case {
    const char *line;
    Kind kind;
    const char *argument;
  } cases[] = {
      {"ECHO OFF", Kind::echoOff, ""},
      {"  d:", Kind::drive, "d"},
      {"cd\\work", Kind::changeDirectory, "\\work"},
      {"CD ..", Kind::changeDirectory, ".."},
      {"chdir sub", Kind::changeDirectory, "sub"},
      {"cd", Kind::changeDirectory, ""},
      {"cd..", Kind::changeDirectory, ".."},
  };
  for (const Case &c : cases) {
    std::vector<BatchScript::Statement> statements;
    std::string error;
    ASSERT_TRUE(BatchScript::parse(c.line, statements, error)) << c.line;
    ASSERT_EQ(statements.size(), 1u) << c.line;
    EXPECT_EQ(statements[0].kind, c.kind) << c.line;
    EXPECT_EQ(statements[0].argument, c.argument) << c.line;
  }
  std::vector<BatchScript::Statement> statements;
  std::string error;
  // A remark, blank lines and a lone 0x1A, the DOS end-of-file mark, give no statements, and the
  // parse still succeeds.
  ASSERT_TRUE(BatchScript::parse("rem a comment\n\n   \n\x1A", statements, error));
  EXPECT_TRUE(statements.empty());
}

TEST(BatchScript, RefusesVariablesRedirectionsAndPipes) {
  for (const char *line :
       {"pkzip %1 *.*", "pkunzip x.zip > nul", "type x | more", "pkzip a.zip < list", "cd \\a b"}) {
    std::vector<BatchScript::Statement> statements;
    std::string error;
    EXPECT_FALSE(BatchScript::parse(std::string("@echo off\r\n") + line, statements, error))
        << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

TEST(BatchRunner, ProgramOfTheOptionText) {
  EXPECT_EQ(BatchRunner::programOf("*W*Q*N*ZC:\\_PACKUP.BAT"), "C:\\_PACKUP.BAT");
  EXPECT_EQ(BatchRunner::programOf("C:\\BBS\\_UNPACK.BAT"), "C:\\BBS\\_UNPACK.BAT");
  EXPECT_EQ(BatchRunner::programOf("*W  C:\\X.BAT  "), "C:\\X.BAT");
  EXPECT_EQ(BatchRunner::programOf("*W*Q"), "");
}

} // namespace
