/*
 * Drives the fixture's Console and compares what reaches its output and error streams. The spinner
 * reads its time from a replaceable tick source, so these tests supply a counter they move by
 * hand, and no result depends on real time.
 */
#include "horautil/Console.h"

#include "common/screen/text/Spinner.h"
#include "horautil/tests/UtilityFixture.h"

namespace {

std::int64_t fakeTicks = 0;
std::int64_t readFakeTicks() {
  return fakeTicks;
}

class ConsoleTest : public UtilityTest {
protected:
  void SetUp() override {
    UtilityTest::SetUp();
    // Spinner state outlives a single Console, so it is reset before and after each test.
    resetSpinner();
    setSpinnerTickSource(readFakeTicks);
  }
  void TearDown() override {
    // Without this, later tests in the same process would keep reading the fake counter.
    setSpinnerTickSource(nullptr);
    resetSpinner();
    UtilityTest::TearDown();
  }
};

TEST_F(ConsoleTest, ProgressMarkPrintsTheCharacterThenABackspace) {
  console_.setSpinning(true);
  fakeTicks = 100;
  console_.spin(); // the first call only starts the clock
  console_.spin(); // no tick has passed
  // Two ticks after the start at 100 the mark advances to a slash, and at 104 to a dash; the call
  // at an unchanged 100 prints nothing.
  fakeTicks = 102;
  console_.spin();
  fakeTicks = 104;
  console_.spin();
  EXPECT_EQ(output(), "/\b-\b");
}

TEST_F(ConsoleTest, ProgressMarkIsOffUnlessSwitchedOn) {
  fakeTicks = 100;
  console_.spin();
  fakeTicks = 200;
  console_.spin();
  EXPECT_EQ(output(), "");
}

TEST_F(ConsoleTest, ErrorsGoToTheErrorStream) {
  console_.print("progress ");
  console_.print(-42L);
  console_.error("Error: x\n\a");
  EXPECT_EQ(output(), "progress -42");
  EXPECT_EQ(errors(), "Error: x\n\a");
}

TEST_F(ConsoleTest, TitleIsCentredOverARuleOfItsLength) {
  console_.showTitle("Maintenance"); // 11 characters: 34 spaces left, 34 right
  const std::string left(34, ' ');
  EXPECT_EQ(output(),
            left + "Maintenance" + left + "\n" + left + std::string(11, '\xc4') + left + "\n\n");
}

} // namespace
