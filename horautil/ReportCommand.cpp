/*
 * Builds the paged report from the bankbook and the user file. writeReport checks the options,
 * opens both inputs, settles how many days to cover and then passes one ReportFile through the
 * bankbook section and the user section. A failed read in the first section skips the second, but
 * the last page is still finished and the files closed before the error is shown. The page header
 * is shared between the sections: the user section extends it for its own pages.
 */
#include "horautil/ReportCommand.h"

#include <string>

#include <cstdio>
#include <cstring>

#include "bank/AccountFields.h"
#include "bank/Bankbook.h"
#include "bank/BankbookText.h"
#include "common/UserFile.h"
#include "horautil/MaintenanceCommand.h"
#include "horautil/RecordReader.h"
#include "horautil/ReportFile.h"

namespace {

constexpr std::int16_t reportPageLength = 62;
constexpr const char *longDateFormat = "WWWW, DD MMMM CCYY";
constexpr int ruleLength = 74;

String ruleLine() {
  String line("   ");
  line += String('\xc4', ruleLength);
  line += "\n";
  return line;
}

// The days from the first bankbook record to today, both counted; 1 for an
// empty bankbook and at least 1 when the first record lies in the future.
std::int16_t bankbookSpan(Bankbook &bankbook, const Date &today) {
  if (!bankbook.read(0)) {
    return 1;
  }
  // The + 1 counts the first day itself: a first record dated today differs by 0 days and gives a
  // span of 1.
  int span = Date::daysBetween(today, bankbook.record.date()) + 1;
  return static_cast<std::int16_t>(span < 1 ? 1 : span);
}

// The bankbook section: the records from the cut-off on, in blocks that
// each begin with the heading of their session, so a session never breaks
// across pages. False when a record could not be read.
bool writeBankbookSection(UtilityContext &context, Bankbook &bankbook, ReportFile &report,
                          std::int16_t days) {
  Console &console = context.console;
  const std::int32_t count = bankbook.count();
  console.print("\xfe ");
  console.print(static_cast<long>(count));
  console.print(" bankbook records to process... ");

  const Date cutOff = cutOffDate(context.today, days);
  // block gathers lines that are not written yet, and separator keeps the rule and the start line
  // of the latest session for reuse.
  String block;
  String separator;
  String previousOwner;
  bool ok = true;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!bankbook.read(i)) {
      ok = false;
      break;
    }
    context.recordDone(i);
    const BankbookRecord &record = bankbook.record;
    // Skipped records leave separator alone, so when a session began before the cut-off and no
    // later one has started, its remaining lines come without a heading.
    if (record.date() < cutOff) {
      continue;
    }
    String line("   ");
    line += bankbookLine(record);
    line += "\n";
    String owner = record.userName();
    if (record.type() == bankbookSessionStart) {
      if (!block.isEmpty()) {
        report.writeBlock(block.text());
        block.clear();
      }
      separator = ruleLine() + line;
      block += separator;
    } else {
      if (!(owner == previousOwner)) {
        if (!block.isEmpty()) {
          report.writeBlock(block.text());
          block.clear();
        }
        block += separator;
      }
      block += line;
    }
    previousOwner = owner;
  }
  // The loop writes a block only when another one begins, so the last is still waiting here. After
  // a failed read this also writes the lines gathered so far.
  if (!block.isEmpty()) {
    report.writeBlock(block.text());
  }
  console.print("\xfb\n");
  return ok;
}

// One table line without its line feed. The name is padded or cut to 36 columns; with numbers of
// up to five digits the text before the date takes 3 + 36 + 4 * 7 + 2 = 69 columns, and the 8 of
// the date end at column 77, as the rule does (3 + 74).
String userLine(const std::uint8_t *record) {
  std::string name = ExtensionLayout::name.get(record);
  AccountView account(record, AccountLayout::extensionRecord);
  char line[160];
  std::snprintf(line, sizeof line, "   %-36.36s  %5u  %5u  %5u  %5u  ", name.c_str(),
                static_cast<unsigned>(account.timeBalance()),
                static_cast<unsigned>(account.kbyteBalance()),
                static_cast<unsigned>(account.timeWithdrawnToday()),
                static_cast<unsigned>(account.kbytesWithdrawnToday()));
  String text(line);
  const std::uint8_t *lastUsed =
      AccountOffsets::of(AccountLayout::extensionRecord).lastUsedDate.in(record);
  // A first byte of 0 leaves the date column empty. Otherwise a year byte of 105 is printed as 05.
  if (lastUsed[0] != 0) {
    // Two digits of the year, also from 2000 on (the year byte counts from 1900).
    std::snprintf(line, sizeof line, "%02d-%02d-%02d", lastUsed[0], lastUsed[1], lastUsed[2] % 100);
    text += line;
  }
  return text;
}

// The user section: one line for every user with a time or kbyte balance,
// on pages of their own whose header carries the table head. False when a
// record could not be read.
bool writeUserSection(UtilityContext &context, RecordReader &users, ReportFile &report) {
  Console &console = context.console;
  console.print("\xfe ");
  console.print(static_cast<long>(users.count()));
  console.print(" user records to process... ");

  // Large enough for every record size that RecordReader::open accepts.
  std::uint8_t record[RecordReader::longestRecord];
  bool listedAny = false;
  bool ok = true;
  for (std::int32_t i = 0; i < users.count(); ++i) {
    if (!users.readNext(record)) {
      ok = false;
      break;
    }
    context.recordDone(i);
    AccountView account(record, AccountLayout::extensionRecord);
    if (account.timeBalance() == 0 && account.kbyteBalance() == 0) {
      continue;
    }
    // The table head joins the header only at the first user listed, which keeps it off the
    // bankbook pages and adds no page when nobody has a balance. endPage closes the current page;
    // the writeBlock below then finds an empty page and begins it with the longer header.
    if (!listedAny) {
      report.addToHeader(
          "                                            Balance      Withdrawn           \n");
      report.addToHeader(
          "   User name                              Time  Kbyte   Time  Kbyte  LastUsed\n");
      report.addToHeader(ruleLine().text());
      report.endPage();
      listedAny = true;
    }
    report.writeBlock(userLine(record).text());
    report.writeBlock("\n");
  }
  return ok;
}

} // namespace

String reportFileName(const char *name) {
  // The name is cut at its first "." within the last path component only, so "./rep" and
  // "../x/rep.txt" keep their folders.
  std::string given = name != nullptr ? name : "";
  std::size_t folder = given.find_last_of("/\\");
  // For "../x/rep.txt" the search starts at index 5, finds the dot at 8 and leaves "../x/rep". A
  // null or empty name ends up as the extension alone.
  std::size_t base = folder == std::string::npos ? 0 : folder + 1;
  std::size_t dot = given.find('.', base);
  if (dot != std::string::npos)
    given.erase(dot);
  String result(given.c_str());
  result += ".Rpt";
  result.capitalise();
  return result;
}

bool writeReport(UtilityContext &context, int optionCount, char **options) {
  Console &console = context.console;
  console.showTitle("Generate Report");
  if (optionCount < 1) {
    console.error("Error: No <filename> parameter specified!\n\a");
    return false;
  }
  bool daysGiven = optionCount == 2;
  std::int16_t days = 0;
  if (daysGiven) {
    // optionNumber gives 0 for text without digits and keeps the low 16 bits of a number, so "abc"
    // and 40000 (which becomes -25536) are both refused below.
    days = optionNumber(options[1]);
    if (days < 1) {
      console.error("Error: Illegal number of days specified!\n\a");
      return false;
    }
  }

  const String reportName = reportFileName(options[0]);
  console.print("\xfe Creating report and writing to ");
  console.print(reportName);
  console.print("...\n");

  // Both inputs are opened before the report, so no report file is created when one of them can
  // not be opened.
  Bankbook bankbook(context.bankDirectory.text());
  if (!bankbook.open(Bankbook::readMode)) {
    console.cannotOpen(bankbook.name());
    return false;
  }
  const AccountOffsets &layout = AccountOffsets::of(AccountLayout::extensionRecord);
  RecordReader users(context.usersFileName(), layout.recordSize);
  if (!users.open()) {
    console.cannotOpen(users.name());
    return false;
  }

  const std::int16_t span = bankbookSpan(bankbook, context.today);
  if (!daysGiven) {
    days = span;
  }
  // The days asked for are held to the span: 90 days over a bankbook of 30 become 30.
  if (days > span) {
    console.print("\xfe Warning: only the last ");
    console.print(static_cast<long>(span));
    console.print("days are reported...");
    days = span;
  }

  String title("Horavex report created on ");
  title += context.today.format(longDateFormat);
  ReportFile report;
  // Must be set before any block is written: with the initial length of 0 no block would fit, and
  // each would end a page first.
  report.setPageLength(reportPageLength);
  report.setTitle(title.text());
  if (!report.open(reportName.text(), DataFile::modeCreate | DataFile::modeText, 4096)) {
    console.cannotOpen(reportName);
    return false;
  }
  // This counts the 5 header lines as used, so the first writeBlock does not write the header
  // again, and a report without records still has a titled page.
  report.writeHeader();

  bool ok = writeBankbookSection(context, bankbook, report, days);
  bankbook.close();
  if (ok) {
    ok = writeUserSection(context, users, report);
  }
  console.print("\xfb\n");
  users.close();

  report.writeFooter();
  report.newPage();
  // Failed writes are only remembered by the report, and buffered text can still fail when it is
  // flushed, so both are asked before the file is closed.
  bool written = !report.writeFailed() && report.flush() == 0;
  report.close();

  if (!ok) {
    console.error("Error: I/O error while processing the bankbook or user records!\n\a");
    return false;
  }
  if (!written) {
    console.error("Error: Can't write " + reportName + "...\n\a");
    return false;
  }
  console.print("\xfe Done!\n");
  return true;
}
