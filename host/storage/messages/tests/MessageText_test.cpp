/*
 * Checks both directions of the line-end conversion from one table: a posted body is reduced to
 * LF, and the stored form is then expanded to CR LF. A CR LF pair counts once, a lone CR counts as
 * a line end too, and a zero byte does not end the text.
 */
#include "host/storage/messages/MessageText.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageText, StoredBodiesKeepLineFeedsAndPlugInsGetCrLf) {
  struct Case {
    std::string posted, stored, host;
  } cases[] = {
      {"", "", ""},
      {"one line", "one line", "one line"},
      {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
      {"a\rb\nc\r", "a\nb\nc\n", "a\r\nb\r\nc\r\n"},
      {"\n\n", "\n\n", "\r\n\r\n"},
      {"\r\r\n\n", "\n\n\n", "\r\n\r\n\r\n"},
      {std::string("x\0y\n", 4), std::string("x\0y\n", 4), std::string("x\0y\r\n", 5)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(MessageText::toStored(c.posted), c.stored) << c.posted;
    EXPECT_EQ(MessageText::toHost(c.stored), c.host) << c.posted;
  }
}

} // namespace
