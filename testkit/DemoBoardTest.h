#pragma once
// The fixture of end-to-end tests on a fresh demo board (`bbs`): a board that cannot be made
// fails the test, it is not skipped.
#include <gtest/gtest.h>

#include "testkit/DemoBoard.h"

class DemoBoardTest : public ::testing::Test {
protected:
  DemoBoard bbs;
  void SetUp() override {
    ASSERT_TRUE(bbs.create()) << "tvxhost init failed (host at " << bbs.host() << ")";
  }
};
