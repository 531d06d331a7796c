#pragma once

#include <string>
#include <vector>

// What the editor needs of the caller's session: output through the host's terminal, and one
// line of input at a time (the host's line input with its echo and backspace).
class EditorTerminal {
public:
  virtual ~EditorTerminal() = default;
  // Output text with the host's control bytes (colour codes 1-7, 0x0A, 0x0C).
  virtual void print(const std::string &text) = 0;
  // Reads one line of at most maximumLength characters; false when the caller is gone.
  virtual bool readLine(std::string &line, int maximumLength) = 0;
};

// The host's message editor (HostRunEditor). It shows the header that the plug-in wrote to MsgInf
// in the current directory (sender, recipient, subject, message count, area name, private),
// takes the caller's text line by line and understands, on a line of its own and in either
// case:
//   /S  save: the text goes to MsgTmp in the current directory, lines ended by CR LF
//   /A  abort: no MsgTmp is left
//   /L  list the text so far
//   /D  delete the last line
//   /?  show these commands
// A MsgTmp left over from an earlier run is removed first, so its existence afterwards always
// means "saved". A caller who hangs up aborts.
class MessageEditor {
public:
  static constexpr int maximumLines = 200;
  static constexpr int lineLength = 79;
  static constexpr const char *infoFile = "MsgInf";
  static constexpr const char *textFile = "MsgTmp";

  enum class Result { saved, aborted, failed };

  explicit MessageEditor(EditorTerminal &terminal) : terminal_(terminal) {}

  // Runs the editor in a Linux directory. failed: MsgTmp could not be written (told to the
  // caller; no MsgTmp is left).
  Result run(const std::string &directory);

  // The six header lines of MsgInf (missing lines are empty); false when there is no MsgInf.
  static bool readInfo(const std::string &directory, std::vector<std::string> &lines);

private:
  void showHeader(const std::vector<std::string> &info);
  void listText() const;
  bool save(const std::string &path);

  EditorTerminal &terminal_;
  std::vector<std::string> lines_;
};
