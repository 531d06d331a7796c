#include "qwk/LongHeaders.h"

#include <gtest/gtest.h>

namespace {

const std::string name40 = "Bartholomew Fitzgerald-Montgomery Junior";
const std::string subject60 = "A subject of sixty characters that goes well beyond 25 chxxx";

TEST(LongHeaders, OnlyValuesBeyondTheHeaderGetALine) {
  LongHeaders::Values values{String("All"), String(name40.c_str()), String(subject60.c_str())};
  EXPECT_EQ(std::string(LongHeaders::packetLines(values).text()),
            "From: " + name40 + "\xE3Subject: " + subject60 + "\xE3");
  values = {String(std::string(25, 'x').c_str()), String("Me"), String("Hi")};
  EXPECT_EQ(LongHeaders::packetLines(values).length(), 0);
  values = {String(std::string(26, 'x').c_str()), String("Me"), String("Hi")};
  EXPECT_EQ(std::string(LongHeaders::packetLines(values).text()),
            "To: " + std::string(26, 'x') + "\xE3");
}

TEST(LongHeaders, ReplyLinesGiveTheWholeValuesAndLeaveTheBody) {
  struct Case {
    std::string body;
    std::string to, subject; // in the header before
    std::string wantTo, wantSubject, wantBody;
  } cases[] = {
      // As the reader writes them: the lines, one empty line, the text.
      {"To: " + name40 + "\nSubject: Re: " + subject60 + "\n\nMy reply.\n", name40.substr(0, 25),
       ("Re: " + subject60).substr(0, 25), name40, "Re: " + subject60, "My reply.\n"},
      // Letter case of the labels does not matter; a second empty line stays.
      {"subject: Hello world, a long one indeed\n\n\nText\n", "", "Hello world, a long one i", "",
       "Hello world, a long one indeed", "\nText\n"},
      // A value that does not continue the header's keeps the header's; the line goes anyway.
      {"To: Somebody Else Entirely From Elsewhere\nText\n", "Anna Koivu", "Hi", "Anna Koivu", "Hi",
       "Text\n"},
      // No head lines: nothing changes, also not a leading empty line.
      {"\nTo: late line\n", "All", "Hi", "All", "Hi", "\nTo: late line\n"},
      // A body of head lines only.
      {"To: Anna Koivu-Virtanen-Laine of Somewhere", "Anna Koivu-Virtanen-Laine", "Hi",
       "Anna Koivu-Virtanen-Laine of Somewhere", "Hi", ""},
      // Values are cut to the longest taken.
      {"Subject: " + std::string(300, 'y') + "\nT\n", "", "", "", std::string(128, 'y'), "T\n"},
  };
  for (const Case &c : cases) {
    LongHeaders::Values values{String(c.to.c_str()), String("John Doe"), String(c.subject.c_str())};
    String body(c.body.c_str());
    LongHeaders::takeFromBody(body, values);
    EXPECT_EQ(std::string(values.to.text()), c.wantTo) << c.body;
    EXPECT_EQ(std::string(values.subject.text()), c.wantSubject) << c.body;
    EXPECT_EQ(std::string(values.from.text()), "John Doe") << c.body;
    EXPECT_EQ(std::string(body.text()), c.wantBody) << c.body;
  }
}

} // namespace
