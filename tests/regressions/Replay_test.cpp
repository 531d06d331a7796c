// Replays, through the fuzz targets' entry functions, every seed of tests/fuzz/corpus/TARGET/
// and every finding kept in tests/regressions/TARGET/ (the inputs that once crashed, hung or
// broke a check, kept after their fix). Each file is one test: it passes when the entry returns
// with every check held. Reproducers of findings that are not fixed yet wait in
// tests/regressions/open/ and are not replayed.
#include "tests/fuzz/support/FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Replay {
  std::string target;
  std::string kind; // "seed" or "finding"
  std::filesystem::path file;
};

// Shown by GoogleTest for a failed replay.
void PrintTo(const Replay &replay, std::ostream *out) {
  *out << replay.target << " " << replay.kind << " " << replay.file.string();
}

std::vector<Replay> replaysOf(const std::string &kind, const std::filesystem::path &folder) {
  std::vector<Replay> replays;
  std::error_code error;
  for (const FuzzTarget &target : fuzzTargets()) {
    std::filesystem::path dir = folder / target.name;
    if (!std::filesystem::is_directory(dir, error))
      continue;
    for (const auto &entry : std::filesystem::directory_iterator(dir, error))
      if (entry.is_regular_file())
        replays.push_back({target.name, kind, entry.path()});
  }
  return replays;
}

std::vector<Replay> allReplays() {
  std::vector<Replay> replays = replaysOf("seed", TVX_FUZZ_CORPUS_DIR);
  std::vector<Replay> findings = replaysOf("finding", TVX_REGRESSION_DIR);
  replays.insert(replays.end(), findings.begin(), findings.end());
  std::sort(replays.begin(), replays.end(), [](const Replay &a, const Replay &b) {
    return a.target != b.target ? a.target < b.target : a.file < b.file;
  });
  return replays;
}

std::vector<std::string> failures;

void recordFailure(const char *file, int line, const std::string &message) {
  failures.push_back(std::string(file) + ":" + std::to_string(line) + ": " + message);
}

FuzzEntry entryOf(const std::string &name) {
  for (const FuzzTarget &target : fuzzTargets())
    if (target.name == name)
      return target.entry;
  return nullptr;
}

class ReplayTest : public ::testing::TestWithParam<Replay> {};

TEST_P(ReplayTest, EndsWithEveryCheckHeld) {
  const Replay &replay = GetParam();
  std::ifstream in(replay.file, std::ios::binary);
  ASSERT_TRUE(in.good()) << replay.file;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FuzzEntry entry = entryOf(replay.target);
  ASSERT_NE(entry, nullptr);

  failures.clear();
  setFuzzFailureHandler(recordFailure);
  entry(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  setFuzzFailureHandler(nullptr);
  for (const std::string &failure : failures)
    ADD_FAILURE() << replay.file.string() << ": " << failure;
}

std::string testName(const ::testing::TestParamInfo<Replay> &info) {
  std::string name =
      info.param.target + "_" + info.param.kind + "_" + info.param.file.filename().string();
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReplayTest, ::testing::ValuesIn(allReplays()), testName);

// Every target starts from seeds of its own: a target without any would replay nothing here.
TEST(FuzzCorpus, EveryTargetHasSeeds) {
  for (const FuzzTarget &target : fuzzTargets()) {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::path(TVX_FUZZ_CORPUS_DIR) / target.name;
    bool any = false;
    if (std::filesystem::is_directory(dir, error))
      for (const auto &entry : std::filesystem::directory_iterator(dir, error))
        any = any || entry.is_regular_file();
    EXPECT_TRUE(any) << "no seeds in " << dir;
  }
}

} // namespace
