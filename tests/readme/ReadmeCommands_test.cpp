// The README's HoraUtil example, run exactly as the README writes it, on a fresh demo BBS: in a
// folder that holds the demo BBS in demo-bbs/ (made by tvxhost init, as `make run` makes it)
// and the build in build/, as the top folder of the source tree does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/BankbookRecord.h"
#include "testkit/Environment.h"
#include "testkit/Program.h"
#include "testkit/TempFolder.h"

namespace {

std::string readText(const std::string &path) {
  return readWholeFile(path);
}

// The lines of the README's fenced code block that holds text, without their indentation.
std::string codeBlockWith(const std::string &readme, const std::string &text) {
  std::istringstream lines(readme);
  std::string line;
  std::string block;
  bool inside = false;
  while (std::getline(lines, line)) {
    std::size_t start = line.find_first_not_of(' ');
    std::string trimmed = start == std::string::npos ? "" : line.substr(start);
    if (trimmed.rfind("```", 0) == 0) {
      if (inside && block.find(text) != std::string::npos)
        return block;
      inside = !inside;
      block.clear();
      continue;
    }
    if (inside)
      block += trimmed + "\n";
  }
  return {};
}

// Runs a shell script in the folder, without the variables the script sets itself; its exit
// code, with what it wrote in output.
int runScript(const TempFolder &folder, const std::string &script, std::string &output) {
  folder.write("readme.sh", "set -e\n" + script);
  ScopedVariable drives("TVX_DRIVES");
  ScopedVariable talvenix("TALVENIX");
  ScopedVariable horavex("HORAVEX");
  ProgramStart how;
  how.folder = folder.path();
  how.outputFile = folder.file("readme.out");
  int code = runProgram({"/bin/bash", "-c", "exec 2>&1; . ./readme.sh"}, how);
  output = folder.read("readme.out");
  return code;
}

} // namespace

TEST(ReadmeCommands, TheHoraUtilExampleWorksAsWrittenOnAFreshDemoBbs) {
  const char *source = std::getenv("TVX_SOURCE_DIR");
  const char *build = std::getenv("TVX_BUILD_DIR");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(build, nullptr);
  std::string script = codeBlockWith(readText(std::string(source) + "/README.md"), "horautil RPT");
  ASSERT_NE(script.find("horautil MNT"), std::string::npos) << script;

  TempFolder scratch("tvx-readme");
  const std::string &folder = scratch.path();
  std::filesystem::create_directory_symlink(build, folder + "/build");
  ASSERT_EQ(runProgram({hostProgram(), "init", folder + "/demo-bbs"}), 0);
  std::vector<std::uint8_t> before;
  {
    std::string bytes = readText(folder + "/demo-bbs/Horavex.Bin");
    before.assign(bytes.begin(), bytes.end());
  }
  ASSERT_GT(before.size(), 0u) << "the demo BBS has no bankbook";

  std::string output;
  EXPECT_EQ(runScript(scratch, script, output), 0) << output;
  EXPECT_EQ(output.find("Error"), std::string::npos) << output;

  // RPT writes Report.Rpt where the README says: in the folder it runs in.
  std::string report = readText(folder + "/Report.Rpt");
  EXPECT_NE(report.find("Horavex report created on"), std::string::npos) << output;
  EXPECT_NE(report.find("started the timebank."), std::string::npos);
  EXPECT_NE(report.find("transfered 20 minutes to Anna Koivu."), std::string::npos);
  EXPECT_NE(report.find("Anna Koivu"), std::string::npos);

  // MNT 30 keeps exactly the records of the last 30 days: the demo's history is longer.
  std::string after = readText(folder + "/demo-bbs/Horavex.Bin");
  ASSERT_EQ(after.size() % BankbookRecord::size, 0u);
  EXPECT_LT(after.size(), before.size());
  EXPECT_GT(after.size(), 0u);
  Date today;
  today.setToday();
  std::size_t kept = 0;
  for (std::size_t offset = 0; offset < before.size(); offset += BankbookRecord::size) {
    BankbookRecord record;
    std::memcpy(record.bytes(), before.data() + offset, BankbookRecord::size);
    if (today.dayNumber() - record.date().dayNumber() < 30) {
      EXPECT_EQ(after.compare(kept * BankbookRecord::size, BankbookRecord::size,
                              reinterpret_cast<const char *>(record.bytes()), BankbookRecord::size),
                0);
      ++kept;
    }
  }
  EXPECT_EQ(after.size(), kept * BankbookRecord::size);
  EXPECT_NE(output.find(std::to_string(kept) + " records keeped"), std::string::npos) << output;
  std::filesystem::remove_all(folder);
}
