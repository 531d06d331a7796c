/*
 * Runs the message editor against a scripted terminal in a temporary folder. The editor reads the
 * header details from MSGINF, takes lines and slash commands from the terminal, and on saving
 * writes MsgTmp. The tests compare its result, the printed text and the file it leaves.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/core/MessageEditor.h"
#include "testkit/TempFolder.h"

namespace {

// Plays the caller: each read hands over the next scripted line, and printed text is collected in
// output. Lines are not cut to maximumLength; the value is only recorded for the tests.
class ScriptedTerminal : public EditorTerminal {
public:
  explicit ScriptedTerminal(std::deque<std::string> lines) : lines_(std::move(lines)) {}
  void print(const std::string &text) override { output += text; }
  bool readLine(std::string &line, int maximumLength) override {
    lastMaximum = maximumLength;
    // An empty script returns false, which the editor treats as a hang-up, so a script without /S
    // or /A ends in an abort.
    if (lines_.empty())
      return false;
    line = lines_.front();
    lines_.pop_front();
    return true;
  }
  std::string output;
  int lastMaximum = 0;

private:
  std::deque<std::string> lines_;
};

// Binary mode keeps the CR LF pairs visible to the comparison.
std::string readFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class MessageEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The stream is a temporary, so the file is written and closed before a test starts the
    // editor. The lines are sender, receiver, subject, message count, area and the private flag.
    std::ofstream(folder.file("MSGINF"), std::ios::binary)
        << "Anna Caller\r\nSysop\r\nMinutes for you\r\n41\r\nGeneral\r\nYES\r\n";
  }
  bool hasMessage() const { return std::filesystem::exists(folder.file("MsgTmp")); }
  TempFolder folder;
};

TEST_F(MessageEditorTest, ShowsTheHeaderAndSavesTheLinesWithCrLf) {
  ScriptedTerminal terminal({"Hello Sysop,", "", "thanks for the minutes!", "/s"});
  MessageEditor editor(terminal);
  EXPECT_EQ(editor.run(folder.path()), MessageEditor::Result::saved);
  EXPECT_EQ(readFile(folder.file("MsgTmp")), "Hello Sysop,\r\n\r\nthanks for the minutes!\r\n");
  for (const char *shown : {"Anna Caller", "\x07Sysop\n", "Minutes for you",
                            "General (41 messages)", "Private : \x07YES", "\x03  3: \x07"})
    EXPECT_NE(terminal.output.find(shown), std::string::npos) << shown;
  EXPECT_EQ(terminal.lastMaximum, MessageEditor::lineLength);
}

// The old file is spelled in lower case, so on a case-sensitive file system the abort has to find
// it under that name too.
TEST_F(MessageEditorTest, AbortLeavesNoMessageEvenWhenOneWasLeftBefore) {
  std::ofstream(folder.file("msgtmp")) << "old text";
  ScriptedTerminal terminal({"a line", "/A"});
  MessageEditor editor(terminal);
  EXPECT_EQ(editor.run(folder.path()), MessageEditor::Result::aborted);
  EXPECT_FALSE(hasMessage());
  EXPECT_FALSE(std::filesystem::exists(folder.file("msgtmp")));
}

TEST_F(MessageEditorTest, HangingUpAborts) {
  ScriptedTerminal terminal({"typed but never saved"});
  MessageEditor editor(terminal);
  EXPECT_EQ(editor.run(folder.path()), MessageEditor::Result::aborted);
  EXPECT_FALSE(hasMessage());
}

TEST_F(MessageEditorTest, DeleteListAndEmptySave) {
  ScriptedTerminal terminal({"/S", "first", "wrong", "/d", "second", "/L", "/S"});
  MessageEditor editor(terminal);
  EXPECT_EQ(editor.run(folder.path()), MessageEditor::Result::saved);
  EXPECT_NE(terminal.output.find("Nothing to save yet"), std::string::npos);
  EXPECT_NE(terminal.output.find("\x03  2: \x07second\n"), std::string::npos);
  EXPECT_EQ(readFile(folder.file("MsgTmp")), "first\r\nsecond\r\n");
}

TEST_F(MessageEditorTest, StopsTakingTextWhenFull) {
  std::deque<std::string> lines;
  // Five lines more than fit are offered. The surplus must be dropped while /S is still obeyed, so
  // the file ends up with exactly maximumLines line ends.
  for (int i = 0; i < MessageEditor::maximumLines + 5; ++i)
    lines.push_back("line " + std::to_string(i));
  lines.push_back("/S");
  ScriptedTerminal terminal(lines);
  MessageEditor editor(terminal);
  EXPECT_EQ(editor.run(folder.path()), MessageEditor::Result::saved);
  std::string text = readFile(folder.file("MsgTmp"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), MessageEditor::maximumLines);
  EXPECT_NE(terminal.output.find("The message is full."), std::string::npos);
}

// Without MSGINF readInfo reports false but still fills in six entries, so code that indexes them
// stays within bounds.
TEST(MessageEditor, RunsWithoutMsgInf) {
  TempFolder folder;
  ScriptedTerminal terminal({"text", "/S"});
  MessageEditor editor(terminal);
  EXPECT_EQ(editor.run(folder.path()), MessageEditor::Result::saved);
  std::vector<std::string> info;
  EXPECT_FALSE(MessageEditor::readInfo(folder.path(), info));
  EXPECT_EQ(info.size(), 6u);
}

} // namespace
