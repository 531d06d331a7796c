/*
 * Sets up a session on a scripted terminal for each test, runs modules in it and gives back what
 * was captured and logged. start has to come before run and captured, which use the session and
 * the capture file it makes.
 */
#include "testkit/host/ScriptedHost.h"

#include <fstream>

void ScriptedHost::SetUp() {
  // A fatal failure in SetUp keeps the test body from running.
  ASSERT_FALSE(folder.empty());
  users.add("Sysop", 255);
  users.add("Ann Lee", 20);
}

void ScriptedHost::TearDown() {
  // The session goes first, as it was built on the terminal and was given the capture file.
  session.reset();
  terminal.reset();
  if (capture != nullptr)
    std::fclose(capture);
  capture = nullptr;
}

Session &ScriptedHost::start(const std::string &keys, std::int32_t number,
                             CharacterSet characters) {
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

ModuleRun ScriptedHost::run(std::vector<std::string> words, const std::string &module) {
  // The module's own path becomes the first word, as in argv: DOOR gives C:\DOOR.SO.
  words.insert(words.begin(), "C:\\" + module + ".SO");
  return runModule(*session, modulePath(module), words);
}

std::string ScriptedHost::captured() {
  // Buffered output must be flushed before the position changes to reading from the start.
  std::fflush(capture);
  std::rewind(capture);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0)
    text.append(buffer, n);
  return text;
}

std::vector<std::string> ScriptedHost::logLines() {
  std::ifstream in(folder + "/Tvxhost.Log");
  std::vector<std::string> lines;
  std::string line;
  // The text starts after the word that follows " node ": "x node 1 Hello" gives Hello.
  while (std::getline(in, line))
    lines.push_back(line.substr(line.find(' ', line.find(" node ") + 6) + 1)); // the text
  return lines;
}
