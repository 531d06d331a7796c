#pragma once
// The kit's scripted host for the host's tests: the real Session and the real module loader over
// a scripted terminal (the caller's keys), users in memory ("Sysop" at level 255 is record 0,
// "Ann Lee" at level 20 record 1), a clock that stands still, a temporary BBS folder mapped as
// drive C:, and everything the session sends captured in a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/core/ModuleLoader.h"
#include "host/services/MemoryUserStore.h"
#include "host/services/Session.h"
#include "host/terminal/ScriptedTerminal.h"
#include "testkit/Program.h"
#include "testkit/TempDrive.h"

class ScriptedHost : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A new session for the user of record number, with these keys; today is 5 March 1994.
  Session &start(const std::string &keys, std::int32_t number = 1,
                 CharacterSet characters = CharacterSet::Utf8);
  // Runs the build's module (modules/NAME.so) in the session with the words after its name.
  ModuleRun run(std::vector<std::string> words, const std::string &module = "host_probe");
  // Every byte the session sent so far.
  std::string captured();
  // The texts of the host log's lines (after the time and the node).
  std::vector<std::string> logLines();

  TempDrive drive_{"tvxhost-test"};
  std::string folder = drive_.path();
  MemoryUserStore users;
  ManualClock clock;
  Palette palette;
  std::unique_ptr<ScriptedTerminal> terminal;
  std::unique_ptr<Session> session;
  FILE *capture = nullptr;
};
