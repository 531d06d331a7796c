#pragma once

#include <cstdio>

#include "common/String.h"

// Console: the two output streams of the maintenance program. Progress and
// titles go to the output stream, every error text to the error stream (the
// texts carry their own closing bell). Texts are CP437 bytes written as they
// stand.
//
// The progress mark turns while a command walks a file. It is switched off
// by default so that the output of a command is exactly its texts; the
// program switches it on for a terminal.
class Console {
public:
  Console(std::FILE *output, std::FILE *errors) : output_(output), errors_(errors) {}

  void print(const char *text);
  void print(const String &text) { print(text.text()); }
  // A number in decimal, as the progress lines show counts.
  void print(long number);
  void error(const char *text);
  void error(const String &text) { error(text.text()); }
  // "Error: Can't open NAME...": with the drive to map when the name's drive
  // is not mapped (TVX_DRIVES), then the bell.
  void cannotOpen(const String &name);

  // The title of a command: the text centred in 79 columns, a line of 0xC4
  // as long as the text centred the same way, and an empty line.
  void showTitle(const char *text);

  // One step of the progress mark (called once per record).
  void spin();
  void setSpinning(bool on) { spinning_ = on; }

private:
  std::FILE *output_;
  std::FILE *errors_;
  bool spinning_ = false;
};
