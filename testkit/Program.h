#pragma once
// The build's programs run as child processes for tests: where they are (TVX_BUILD_DIR, which
// CTest sets), and one way to start one and wait for it. The child reads /dev/null, writes its
// standard output where asked, and keeps none of the test's other descriptors.
#include <sys/types.h>

#include <string>
#include <vector>

// The build folder and what is built in it.
std::string buildDirectory();
std::string hostProgram();                       // build/host/tvxhost
std::string modulePath(const std::string &name); // build/modules/NAME.so

struct ProgramStart {
  // Standard output goes to this file (made or emptied); empty: to /dev/null.
  std::string outputFile;
  // Or to this descriptor (a pipe's end) when it is 0 or more; it wins over outputFile.
  int outputDescriptor = -1;
  // Standard input comes from this descriptor when it is 0 or more; otherwise from /dev/null.
  int inputDescriptor = -1;
  // Standard error stays the test's (shown with a failure); false: to /dev/null.
  bool keepErrors = true;
  // The child's working folder; empty: the test's.
  std::string folder;
};

// Starts words[0] with the words; the process id, -1 when no process could be made. A program
// that cannot be run ends with 127, a folder that cannot be entered with 126.
pid_t startProgram(const std::vector<std::string> &words, const ProgramStart &how = {});
// Waits for a started process: its exit code, -1 when it did not end by exit.
int waitForExit(pid_t process);
// True while a started process has not ended (it is not reaped).
bool stillRunning(pid_t process);
// Starts and waits: the exit code, -1 when it did not end by exit.
int runProgram(const std::vector<std::string> &words, const ProgramStart &how = {});
// Runs it with standard output to a file in a fresh folder: that output. exitCode gets the code.
std::string programOutput(const std::vector<std::string> &words, int *exitCode = nullptr,
                          ProgramStart how = {});

// What a program run to its end did: its exit code (-1 when it did not end by exit) and its
// standard output.
struct RunResult {
  int code;
  std::string output;
};
// A shell command line (standard error too where the line says 2>&1).
RunResult runShell(const std::string &commandLine);
// True when a program of that name is on the PATH (a tool a test needs, such as zip or sz).
bool haveProgram(const std::string &name);
// The build's tvxhost with the words as the shell reads them (quoting is the caller's), started
// in folder when one is given: its standard output and error together.
RunResult hostShell(const std::string &words, const std::string &folder = "");
// A program that reads input (a caller's keys) on a pipe, then its end; the output is read until
// the program closes it or `seconds` have passed.
RunResult runWithInput(const std::vector<std::string> &words, const std::string &input,
                       ProgramStart how = {}, int seconds = 10);
