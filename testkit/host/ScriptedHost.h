#pragma once
// A session around the real loader for the host's tests: a temporary BBS folder, users in
// memory, a clock that stands still, scripted keys, and the capture in a file.
#include "host/core/ModuleLoader.h"
#include "host/services/MemoryUserStore.h"
#include "host/services/Session.h"
#include "host/terminal/ScriptedTerminal.h"
#include "testkit/Program.h"
#include "testkit/TempDrive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class HostFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder.empty());
    users.add("Sysop", 255);
    users.add("Ann Lee", 20);
  }
  void TearDown() override {
    session.reset();
    terminal.reset();
    if (capture != nullptr)
      std::fclose(capture);
  }

  // A new session for the user of record number, with these keys.
  Session &start(const std::string &keys, int32_t number = 1,
                 CharacterSet characters = CharacterSet::Utf8) {
    session.reset();
    terminal = std::make_unique<ScriptedTerminal>(keys);
    session = std::make_unique<Session>(*terminal, users, clock, palette, characters);
    if (capture != nullptr)
      std::fclose(capture);
    capture = std::tmpfile();
    session->setCapture(capture);
    users.read(number, session->userRecord.data());
    session->userNumber = number;
    session->today = {5, 3, 94};
    session->bbsDirectory = folder;
    session->logPath = folder + "/Tvxhost.Log";
    return *session;
  }

  ModuleRun run(std::vector<std::string> words, const std::string &module = "host_probe") {
    words.insert(words.begin(), "C:\\" + module + ".SO");
    return runModule(*session, modulePath(module), words);
  }

  std::string captured() {
    std::fflush(capture);
    std::rewind(capture);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0)
      text.append(buffer, n);
    return text;
  }

  std::vector<std::string> logLines() {
    std::ifstream in(folder + "/Tvxhost.Log");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
      lines.push_back(line.substr(line.find(' ', line.find(" node ") + 6) + 1)); // the text
    return lines;
  }

  TempDrive drive_{"tvxhost-test"};
  std::string folder = drive_.path();
  MemoryUserStore users;
  ManualClock clock;
  Palette palette;
  std::unique_ptr<ScriptedTerminal> terminal;
  std::unique_ptr<Session> session;
  FILE *capture = nullptr;
};
