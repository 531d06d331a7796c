// The README's HoraUtil example, run exactly as the README writes it, on a fresh demo BBS: in a
// folder that holds the demo BBS in demo-bbs/ (made by tvxhost init, as `make run` makes it)
// and the build in build/, as the top folder of the source tree does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bank/BankbookRecord.h"

namespace {

std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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

// Runs a shell script in a folder; its exit code, with what it wrote in output.
int runScript(const std::string &folder, const std::string &script, std::string &output) {
  std::string scriptFile = folder + "/readme.sh";
  std::string outputFile = folder + "/readme.out";
  std::ofstream(scriptFile) << "set -e\n" << script;
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0)
      _exit(126);
    std::string redirect = "exec >'" + outputFile + "' 2>&1; . ./readme.sh";
    unsetenv("TVX_DRIVES");
    unsetenv("TALVENIX");
    unsetenv("HORAVEX");
    execl("/bin/bash", "bash", "-c", redirect.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  output = readText(outputFile);
  return WEXITSTATUS(status);
}

int runProgram(const std::vector<std::string> &words) {
  pid_t child = fork();
  if (child == 0) {
    std::vector<char *> argv;
    for (const std::string &word : words)
      argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

} // namespace

TEST(ReadmeCommands, TheHoraUtilExampleWorksAsWrittenOnAFreshDemoBbs) {
  const char *source = std::getenv("TVX_SOURCE_DIR");
  const char *build = std::getenv("TVX_BUILD_DIR");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(build, nullptr);
  std::string script = codeBlockWith(readText(std::string(source) + "/README.md"), "horautil RPT");
  ASSERT_NE(script.find("horautil MNT"), std::string::npos) << script;

  char pattern[] = "/tmp/tvx-readme-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;
  std::filesystem::create_directory_symlink(build, folder + "/build");
  ASSERT_EQ(runProgram({std::string(build) + "/host/tvxhost", "init", folder + "/demo-bbs"}), 0);
  std::vector<std::uint8_t> before;
  {
    std::string bytes = readText(folder + "/demo-bbs/Horavex.Bin");
    before.assign(bytes.begin(), bytes.end());
  }
  ASSERT_GT(before.size(), 0u) << "the demo BBS has no bankbook";

  std::string output;
  EXPECT_EQ(runScript(folder, script, output), 0) << output;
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
