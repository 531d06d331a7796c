// The host's batch files over any text: parsing must end with statements or a message naming a
// line; a batch of plain statements (echo off, drives, cd) must run without leaving its folder
// tree; every archiver command must plan paths inside the BBS folder or be refused. Nothing is
// started here: scripts whose commands would pack are only planned, and the archives that
// unpack commands could name do not exist, so the runner refuses them before any archiver runs.
#include "host/batch/ArchiverShim.h"
#include "host/batch/BatchRunner.h"
#include "host/batch/BatchScript.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <string>
#include <vector>

namespace {

bool plansInside(const ArchiverShim::Plan &plan, const std::string &root) {
  return ArchiverShim::isInside(plan.archive, root);
}

void fuzzBatchScript(const uint8_t *data, size_t size) {
  static bool prepared = [] {
    Scratch::makeFolder("BATCH/BBS/QWK_WORK/DEEP");
    Scratch::makeFolder("BATCH/OUTSIDE");
    Scratch::writeFile("BATCH/BBS/QWK_WORK/MESSAGES.DAT", "x");
    Scratch::writeFile("BATCH/BBS/QWK_WORK/CONTROL.DAT", "x");
    Scratch::writeFile("BATCH/OUTSIDE/SECRET.TXT", "x");
    return true;
  }();
  (void)prepared;
  const std::string root = Scratch::path("BATCH/BBS");
  std::string text(reinterpret_cast<const char *>(data), size);

  BatchRunner::programOf(text);

  std::vector<BatchScript::Statement> statements;
  std::string error;
  bool parsed = BatchScript::parse(text, statements, error);
  if (!parsed) {
    FUZZ_CHECK(error.rfind("line ", 0) == 0, "a refusal that names no line: " + error);
    return;
  }
  bool packs = false;
  int previousLine = 0;
  for (const BatchScript::Statement &statement : statements) {
    FUZZ_CHECK(statement.line > previousLine, "statements out of line order");
    previousLine = statement.line;
    if (statement.kind == BatchScript::Statement::Kind::drive)
      FUZZ_CHECK(statement.argument.size() == 1, "a drive statement without one letter");
    if (statement.kind != BatchScript::Statement::Kind::command)
      continue;
    FUZZ_CHECK(!statement.words.empty(), "a command without words");
    ArchiverShim::Folder folder{"C:\\BATCH\\BBS\\QWK_WORK", root + "/QWK_WORK"};
    ArchiverShim::Plan plan;
    std::string planError;
    if (!ArchiverShim::plan(statement.words, folder, root, plan, planError))
      continue;
    FUZZ_CHECK(plansInside(plan, root), "an archive outside the BBS: " + plan.archive);
    if (plan.action == ArchiverShim::Plan::Action::pack) {
      packs = true;
      FUZZ_CHECK(!plan.argv.empty(), "a pack plan without a command");
      // Options, plain names of the current folder ("./NAME"), or paths inside the BBS.
      for (size_t i = 1; i < plan.argv.size(); ++i) {
        std::string word = plan.argv[i];
        if (word.rfind("./", 0) == 0)
          word = word.substr(2);
        FUZZ_CHECK(word.find('/') == std::string::npos || ArchiverShim::isInside(word, root),
                   "a packed path outside the BBS: " + plan.argv[i]);
      }
    }
  }
  if (packs)
    return;
  BatchRunner runner(root);
  runner.setTimeout(5);
  BatchRunner::Result result = runner.runText(text, "C:\\BATCH\\BBS\\QWK_WORK");
  FUZZ_CHECK(Scratch::exists("BATCH/OUTSIDE/SECRET.TXT"), "a file outside the BBS went away");
  if (!result.ok)
    FUZZ_CHECK(!result.log.empty(), "a failed batch file says nothing in the log");
}

FuzzRegistration registration("batch_script", fuzzBatchScript);

} // namespace
