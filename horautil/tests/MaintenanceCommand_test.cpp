/*
 * Tests the removal of old bankbook records: option checks, the cut-off date, which records
 * survive, and very large files. A record stays when its date is not before the cut-off, which
 * lies maxDays - 1 days before today, so 1 keeps only today's records. Most tests write a
 * bankbook, run the command through maintain, and read back the summary and the surviving records.
 * The amount field carries a serial number or an age in many of them, so a survivor can be
 * identified after the rewrite.
 */
#include "horautil/MaintenanceCommand.h"

#include <cstring>

#include "horautil/tests/UtilityFixture.h"

namespace {

using MaintenanceTest = UtilityTest;

// Runs MNT with the words after it.
bool maintain(UtilityContext &utility, std::vector<std::string> words) {
  // The pointers refer to the strings in words, which as a by-value parameter stay alive for the
  // whole call.
  std::vector<char *> options;
  for (auto &word : words) {
    options.push_back(word.data());
  }
  return removeOldRecords(utility, static_cast<int>(options.size()), options.data());
}

TEST_F(MaintenanceTest, KeepsTheRecordsOfTheLastDays) {
  struct Case {
    const char *maxDays;
    const char *cutOffText;
    std::vector<int> keptAges; // ages in days of the records that stay
    const char *summary;
  };
  // Records 0, 1, 29, 30 and 400 days old, in that order.
  const std::vector<int> ages = {400, 30, 29, 1, 0};
  // The cut-off day itself is kept. With 30 the date is 29 days back, so the record aged 29 stays
  // and the one aged 30 goes; with 31 both stay.
  const Case cases[] = {
      {"1", "Friday, 15 March 2024", {0}, "\xfe 1 records keeped and 4 records killed...\n"},
      {"30",
       "Thursday, 15 February 2024",
       {29, 1, 0},
       "\xfe 3 records keeped and 2 records killed...\n"},
      {"31",
       "Wednesday, 14 February 2024",
       {30, 29, 1, 0},
       "\xfe 4 records keeped and 1 records killed...\n"},
      {"1000",
       "Sunday, 20 June 2021",
       {400, 30, 29, 1, 0},
       "\xfe 5 records keeped and 0 record killed...\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.maxDays);
    std::vector<BankbookRecord> records;
    for (int age : ages) {
      // The age doubles as the amount, which lets the check below name the survivors.
      records.push_back(
          bankbookRecord("Anna Berg", daysAgo(age), 10, static_cast<std::uint16_t>(age)));
    }
    writeBankbook(records);
    clearOutput();
    UtilityContext utility = context();
    EXPECT_TRUE(maintain(utility, {c.maxDays}));
    EXPECT_EQ(output(), titleText("Maintenance") + "\xfe Killing bankbook records older than " +
                            c.cutOffText + "...\n\xfe 5 bankbook records to process... \xfb\n" +
                            c.summary);
    EXPECT_EQ(errors(), "");
    std::vector<BankbookRecord> after = readBankbook();
    ASSERT_EQ(after.size(), c.keptAges.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].amount(), c.keptAges[i]);
      // The records run from oldest to newest, so the survivors are the tail of the list. With 3
      // of 5 kept, the first survivor is compared with index 5 - 3 + 0 = 2, the record aged 29.
      // All 128 bytes must match.
      EXPECT_EQ(
          std::memcmp(after[i].bytes(), records[records.size() - after.size() + i].bytes(), 128),
          0);
    }
  }
}

TEST_F(MaintenanceTest, OneKeptAndNoneKilled) {
  writeBankbook({bankbookRecord("Anna Berg", today(), 0)});
  UtilityContext utility = context();
  EXPECT_TRUE(maintain(utility, {"7"}));
  EXPECT_NE(output().find("\xfe 1 records keeped and 0 record killed...\n"), std::string::npos);
}

TEST_F(MaintenanceTest, EmptyBankbookStaysEmpty) {
  // An empty file is valid input: the command succeeds, reports zeros and leaves an empty file,
  // unlike a missing one.
  writeBankbook({});
  UtilityContext utility = context();
  EXPECT_TRUE(maintain(utility, {"7"}));
  EXPECT_NE(output().find("\xfe 0 bankbook records to process... \xfb\n"
                          "\xfe 0 record keeped and 0 record killed...\n"),
            std::string::npos);
  EXPECT_TRUE(readFile(bankbookPath()).empty());
}

TEST_F(MaintenanceTest, WrongOptionsAreRefused) {
  struct Case {
    std::vector<std::string> words;
    const char *error;
  };
  // The number is narrowed to 16 bits before the range check, and anything below 1 is refused.
  // Text without leading digits counts as 0 and so falls under the same rule.
  const Case cases[] = {
      {{}, "Error: No <maxDays> parameters specified!\n\a"},
      {{"5", "6"}, "Error: No <maxDays> parameters specified!\n\a"},
      {{"0"}, "Error: Illegal value for <maxDays> specified!\n\a"},
      {{"-3"}, "Error: Illegal value for <maxDays> specified!\n\a"},
      {{"abc"}, "Error: Illegal value for <maxDays> specified!\n\a"},
      {{"32768"}, "Error: Illegal value for <maxDays> specified!\n\a"}, // -32768 in 16 bits
  };
  std::vector<BankbookRecord> records = {bankbookRecord("Anna Berg", daysAgo(100), 0)};
  writeBankbook(records);
  const std::vector<std::uint8_t> before = readFile(bankbookPath());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    clearOutput();
    UtilityContext utility = context();
    EXPECT_FALSE(maintain(utility, c.words));
    // No cut-off line and no record count may appear: the options are refused before any work on
    // the bankbook is announced.
    EXPECT_EQ(output(), titleText("Maintenance"));
    EXPECT_EQ(errors(), c.error);
  }
  EXPECT_EQ(readFile(bankbookPath()), before);
}

TEST_F(MaintenanceTest, NumbersKeepTheirLow16Bits) {
  // 70000 - 65536 = 4464.
  EXPECT_EQ(optionNumber("70000"), 4464);
  EXPECT_EQ(optionNumber("30days"), 30);
  // 65535 has all 16 bits set, which reads as -1 when signed.
  EXPECT_EQ(optionNumber("65535"), -1);
  EXPECT_EQ(optionNumber("x"), 0);
}

TEST_F(MaintenanceTest, MissingBankbookCanNotBeOpened) {
  UtilityContext utility = context();
  EXPECT_FALSE(maintain(utility, {"5"}));
  EXPECT_EQ(errors(), "Error: Can't open C:\\Bank\\Horavex.Bin...\n\a");
}

TEST_F(MaintenanceTest, CutOffNeverGoesBefore1900) {
  setToday(1, 3, 1950);
  // 32766 days before March 1950 would fall around 1860. The year is stored as an offset from 1900
  // and can not go below 0, so the result stops at the first day of 1900.
  EXPECT_TRUE(cutOffDate(today(), 32767) == Date(1, 1, 0));
  EXPECT_TRUE(cutOffDate(today(), 1) == today());
  // One day back from 1 March lands on 28 February, since 1950 is not a leap year.
  EXPECT_TRUE(cutOffDate(today(), 2) == Date(28, 2, 50));
}

TEST_F(MaintenanceTest, DatesAfter2027Compare) {
  // The year byte counts up to 2155.
  setToday(2, 1, 2150);
  // Years are offsets from 1900, so 249 is 2149 and 250 is 2150. With maxDays 2 and today 2
  // January 2150 the cut-off is 1 January: the first record goes and the other two stay. The year
  // has to be compared as unsigned, as 249 in a signed byte would be negative.
  writeBankbook({bankbookRecord("Anna Berg", Date(31, 12, 249), 10, 1),
                 bankbookRecord("Anna Berg", Date(1, 1, 250), 10, 2),
                 bankbookRecord("Anna Berg", Date(2, 1, 250), 10, 3)});
  UtilityContext utility = context();
  EXPECT_TRUE(maintain(utility, {"2"}));
  EXPECT_NE(output().find("older than Thursday, 01 January 2150...\n"), std::string::npos)
      << output();
  std::vector<BankbookRecord> after = readBankbook();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].amount(), 2);
  EXPECT_EQ(after[1].amount(), 3);
}

} // namespace

namespace {

TEST_F(MaintenanceTest, BankbooksBeyond65535RecordsAreCopiedWhole) {
  // More than an unsigned 16-bit counter can hold; a count cut to 16 bits would stop at 4464
  // records.
  const int count = 70000;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(count) * 128);
  for (int i = 0; i < count; ++i) {
    // Even positions are dated today and odd ones 40 days ago, so a limit of 30 days keeps exactly
    // every second record.
    BankbookRecord record = bankbookRecord("Anna Berg", i % 2 == 0 ? today() : daysAgo(40), 10,
                                           static_cast<std::uint16_t>(i));
    bytes.insert(bytes.end(), record.bytes(), record.bytes() + 128);
  }
  writeFile(bankbookPath(), bytes);
  std::vector<std::string> words = {"30"};
  std::vector<char *> options = {words[0].data()};
  UtilityContext utility = context();
  EXPECT_TRUE(removeOldRecords(utility, 1, options.data()));
  EXPECT_NE(output().find("\xfe 70000 bankbook records to process... \xfb\n"
                          "\xfe 35000 records keeped and 35000 records killed...\n"),
            std::string::npos);
  std::vector<BankbookRecord> after = readBankbook();
  ASSERT_EQ(after.size(), 35000u);
  // The last kept record is number 69998, whose amount was narrowed to 69998 - 65536 = 4462 when
  // it was written.
  EXPECT_EQ(after.back().amount(), static_cast<std::uint16_t>(count - 2));
}

} // namespace

namespace {

TEST_F(MaintenanceTest, ABankbookOfMoreThanTwoGibibytesIsKeptWhole) {
  // Two records at the start, then a hole of zero records (no date: killed)
  // up to past 2 GiB, then two records: the last ones lie beyond every 32-bit
  // signed offset.
  constexpr std::int64_t tailOffset = (std::int64_t(1) << 31) + 5 * 128;
  std::vector<BankbookRecord> head = {bankbookRecord("Anna Berg", today(), 10, 1),
                                      bankbookRecord("Carl Dahl", today(), 10, 2)};
  writeBankbook(head);
  {
    // Opened for update so that the two head records are kept; mode "wb" would empty the file.
    std::FILE *file = std::fopen(bankbookPath().c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // Writing after a seek past the end leaves a gap that reads as zeros. On file systems with
    // sparse files it takes up hardly any disk space.
    ASSERT_EQ(fseeko(file, tailOffset, SEEK_SET), 0);
    for (std::uint16_t amount : {3, 4}) {
      BankbookRecord record = bankbookRecord("Eva Falk", today(), 10, amount);
      ASSERT_EQ(std::fwrite(record.bytes(), 1, BankbookRecord::size, file), BankbookRecord::size);
    }
    ASSERT_EQ(std::fclose(file), 0);
  }
  // 2147483648 / 128 + 5 + 2 = 16777223 records, counted in 64 bits because the byte offset does
  // not fit in 32.
  const long long records = tailOffset / 128 + 2;

  UtilityContext utility = context();
  long long walked = 0;
  // Counts the walked records in place of the progress mark, so a walk that ended early would show
  // even if the printed total were right.
  utility.onRecord = [&](std::int32_t) { ++walked; };
  EXPECT_TRUE(maintain(utility, {"30"})) << errors();
  EXPECT_EQ(walked, records);
  EXPECT_NE(output().find("\xfe " + std::to_string(records) + " bankbook records to process... "),
            std::string::npos)
      << output();
  EXPECT_NE(output().find("\xfe 4 records keeped and " + std::to_string(records - 4) +
                          " records killed...\n"),
            std::string::npos);
  std::vector<BankbookRecord> after = readBankbook();
  ASSERT_EQ(after.size(), 4u);
  const char *owners[] = {"Anna Berg", "Carl Dahl", "Eva Falk", "Eva Falk"};
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_STREQ(after[i].userName().text(), owners[i]);
    // Amounts 1 to 4 in this order show that both ends of the file were copied and that their
    // order was kept.
    EXPECT_EQ(after[i].amount(), i + 1);
  }
}

} // namespace
