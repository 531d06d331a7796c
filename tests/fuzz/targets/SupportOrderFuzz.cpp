// The external support file's lines over any text: every line read in text mode must give an
// order whose name is trimmed and holds no colon, and whose amount is the decimal value after
// the first colon (leading blanks and a sign, up to the first other character).
#include "bank/SupportOrder.h"
#include "common/DataFile.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cctype>
#include <string>

namespace {

// The amount when it fits in 32 bits without wrapping; false when it has too many digits to say.
bool expectedAmount(const std::string &after, std::int64_t &amount) {
  size_t at = 0;
  while (at < after.size() && std::isspace(static_cast<unsigned char>(after[at])))
    ++at;
  bool negative = false;
  if (at < after.size() && (after[at] == '+' || after[at] == '-'))
    negative = after[at++] == '-';
  amount = 0;
  int digits = 0;
  for (; at < after.size() && std::isdigit(static_cast<unsigned char>(after[at])); ++at) {
    amount = amount * 10 + (after[at] - '0');
    if (++digits > 9)
      return false;
  }
  if (negative)
    amount = -amount;
  return true;
}

void fuzzSupportOrder(const uint8_t *data, size_t size) {
  Scratch::makeFolder("SUPPORT");
  Scratch::writeFile("SUPPORT/SUPPORT.TXT",
                     std::string(reinterpret_cast<const char *>(data), size));
  DataFile file;
  FUZZ_CHECK(file.open("C:\\SUPPORT\\SUPPORT.TXT", DataFile::modeText), "the file opens");
  for (int guard = 0; guard <= static_cast<int>(size); ++guard) {
    String line = file.readLine();
    if (line.isEmpty())
      break;
    SupportOrder order;
    if (!order.parse(line.text()))
      continue;
    std::string name = order.name.text();
    FUZZ_CHECK(name.find(':') == std::string::npos, "a name with a colon: " + name);
    // Trimming takes blanks, tabs and line ends (not every character isspace knows).
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    FUZZ_CHECK(name.empty() || (!blank(name.front()) && !blank(name.back())),
               "a name that is not trimmed: '" + name + "'");
    std::string text = line.text();
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
      FUZZ_CHECK(name.empty() && order.amount == 0, "a line without a colon makes an order");
      continue;
    }
    std::int64_t amount = 0;
    if (expectedAmount(text.substr(colon + 1), amount))
      FUZZ_CHECK(order.amount == amount,
                 "the amount of '" + text + "' is " + std::to_string(order.amount));
  }
}

FuzzRegistration registration("support_order", fuzzSupportOrder);

} // namespace
