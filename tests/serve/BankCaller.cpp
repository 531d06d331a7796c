/*
 * Plays a telnet user of the time bank by typing a key and waiting for a known piece of the next
 * screen. Nearly every step goes through key(), which times the answer and, through fail(),
 * records the first thing that went wrong. The order is fixed: logOn, openBank, then operations
 * that each start and end at the bank menu, then leaveBankAndLogOff; runUntil repeats that cycle.
 * The tally grows only on what the screen confirmed, so tests can compare it with the bankbook.
 * addBankCallers stands apart and creates the accounts such callers log on with.
 */
#include "BankCaller.h"

#include <memory>

#include "bank/AccountFields.h"
#include "host/core/BbsFolder.h"
#include "host/storage/users/PasswordHash.h"
#include "host/storage/users/UserBase.h"

namespace {

constexpr const char *menuPrompt = "Select ([?] = Help)";
constexpr const char *pausePrompt = "to continue.";
constexpr const char *errorMark = "Error: ";
constexpr int pagesToSearch = 4;

struct OperationKeys {
  const char *key;
  const char *prompt;
};

// Indexed by Operation, so the rows must keep the enum's order: deposit, withdraw, borrow, repay,
// transfer.
const OperationKeys operationKeys[] = {
    {"D", "Enter amount of time to deposit"},
    {"W", "Enter amount of time to withdraw"},
    {"O", "Enter #time to lend"},
    {"P", "Enter amount of time to repay"},
    {"T", "Enter amount of time to transfer"},
};

} // namespace

BankCaller::BankCaller(int port, std::string name, std::string password,
                       std::vector<std::string> others, unsigned seed)
    : port_(port), name_(std::move(name)), password_(std::move(password)),
      others_(std::move(others)), random_(seed), client_(std::make_unique<TelnetTestClient>()) {}

// Keeps only the first failure, as later ones are usually its consequences; a new logOn does not
// clear it. Returns false so that a step can end with "return fail(...)".
bool BankCaller::fail(const std::string &step) {
  if (tally_.failure.empty())
    tally_.failure = step + " (last text: " + client_->unread().substr(0, 200) + ")";
  return false;
}

int BankCaller::key(const std::string &keys, const std::vector<std::string> &answers,
                    const char *step) {
  // The clock starts before the send, so the latency covers the whole way from key to screen.
  auto start = std::chrono::steady_clock::now();
  if (!client_->send(keys)) {
    fail(std::string(step) + ": connection gone");
    return -1;
  }
  int which = client_->expectOne(answers, 20000);
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  if (which < 0) {
    fail(step);
    return -1;
  }
  // Only answered keys are measured; a timeout would otherwise distort the percentiles.
  tally_.latencyMs.push_back(took.count());
  return which;
}

bool BankCaller::logOn() {
  // A fresh client for each call drops the previous connection and its text, so a caller can log
  // on again after a hang-up or a killed node.
  client_ = std::make_unique<TelnetTestClient>();
  if (!client_->connect(port_))
    return fail("connect");
  if (!client_->expect("Your name: ", 20000))
    return fail("name prompt");
  if (key(name_ + "\r", {"Password:"}, "password prompt") < 0)
    return false;
  if (key(password_ + "\r", {"Your choice: "}, "main menu") < 0)
    return false;
  ++tally_.calls;
  return true;
}

bool BankCaller::openBank() {
  // The bank may show a pause before its menu or go straight there; on -1 key() has already
  // recorded the failure.
  int which = key("H", {"Press [ENTER]", menuPrompt}, "bank");
  if (which == 0)
    return key("\r", {menuPrompt}, "bank menu") >= 0;
  return which == 1;
}

bool BankCaller::pauseThenMenu() {
  // No key brings this prompt, so it is awaited directly and adds no latency value.
  if (!client_->expect(pausePrompt, 20000))
    return fail("pause prompt");
  return key("\r", {menuPrompt}, "menu after a pause") >= 0;
}

bool BankCaller::chooseReceiver(const std::string &receiver) {
  for (int page = 0; page < pagesToSearch; ++page) {
    const std::string &text = client_->text();
    std::size_t pageStart = text.rfind("User name");
    std::size_t at = text.rfind(receiver);
    // The name counts only below the last "User name" heading, that is, on the page now shown.
    if (at != std::string::npos && pageStart != std::string::npos && at > pageStart) {
      // The selection letter stands between angle brackets before the name: for "<B>" open is at
      // '<', the letter at open + 1 and '>' at open + 2.
      std::size_t open = text.rfind('<', at);
      if (open == std::string::npos || open + 2 >= text.size() || text[open + 2] != '>')
        return fail("receiver letter");
      std::string letter(1, text[open + 1]);
      int which =
          key(letter,
              {"Would you like to write a message to", "transfered to the account of", errorMark},
              "receiver chosen");
      // Declining the message must still bring the transfer's confirmation; key() gives 0 for
      // that, which is mapped to 1 so that both paths end alike.
      if (which == 0)
        which = key("N", {"transfered to the account of"}, "no message") < 0 ? -1 : 1;
      return which == 1 || fail("receiver refused");
    }
    if (key(">", {"Quit> "}, "next page") < 0)
      return false;
  }
  return fail("receiver not listed");
}

// True means the caller is back at the bank menu, not that the operation was done: a refusal by
// the bank also returns true and raises only tally_.refused. A test that needs to know must
// compare the confirmed counts.
bool BankCaller::run(Operation operation, std::uint16_t amount, const std::string &receiver) {
  const OperationKeys &keys = operationKeys[operation];
  if (key(keys.key, {"(T/K)? "}, "time or kbytes") < 0)
    return false;
  int which = key("T", {keys.prompt, errorMark}, "amount prompt");
  if (which < 0)
    return false;
  if (which == 1) {
    ++tally_.refused;
    return pauseThenMenu();
  }
  std::string typed = std::to_string(amount) + "\r";
  if (operation == transfer) {
    which = key(typed, {"Enter text to search for in userlist", errorMark}, "search prompt");
    if (which < 0)
      return false;
    if (which == 1) {
      ++tally_.refused;
      return pauseThenMenu();
    }
    if (key(receiver + "\r", {"Quit> "}, "user list") < 0 || !chooseReceiver(receiver))
      return false;
    // Counted before the pause is answered, because the bank has already reported the transfer; a
    // connection lost after this point must not lose it from the tally.
    tally_.amount[transfer] += amount;
    ++tally_.confirmed[transfer];
    tally_.sentTo[receiver] += amount;
    return pauseThenMenu();
  }
  // Here the error is answer 0 and the menu answer 1, the reverse of the amount prompt above.
  which = key(typed, {errorMark, menuPrompt}, "amount");
  if (which < 0)
    return false;
  if (which == 0) {
    ++tally_.refused;
    return pauseThenMenu();
  }
  tally_.amount[operation] += amount;
  ++tally_.confirmed[operation];
  return true;
}

bool BankCaller::transferUpToTheMessage(std::uint16_t amount, const std::string &receiver) {
  if (key("T", {"(T/K)? "}, "time or kbytes") < 0 ||
      key("T", {operationKeys[transfer].prompt}, "amount prompt") < 0 ||
      key(std::to_string(amount) + "\r", {"Enter text to search for in userlist"}, "search") < 0 ||
      key(receiver + "\r", {"Quit> "}, "user list") < 0)
    return false;
  // Looks at the first page only and leaves the tally alone, so a test has to check these minutes
  // in the bankbook itself.
  const std::string &text = client_->text();
  std::size_t at = text.rfind(receiver);
  std::size_t open = at == std::string::npos ? at : text.rfind('<', at);
  if (open == std::string::npos || open + 1 >= text.size())
    return fail("receiver letter");
  return key(std::string(1, text[open + 1]), {"Would you like to write a message to"},
             "message question") >= 0;
}

bool BankCaller::depositUpToTheAmount() {
  return key("D", {"(T/K)? "}, "time or kbytes") >= 0 &&
         key("T", {operationKeys[deposit].prompt}, "amount prompt") >= 0;
}

bool BankCaller::leaveBankAndLogOff() {
  if (key("Q", {"Your choice: "}, "main menu after the bank") < 0)
    return false;
  // The closed connection is the proof of the log-off, so the result of the send is not needed.
  client_->send("G");
  if (!client_->waitForClose(20000))
    return fail("log-off");
  return true;
}

// The end is checked between operations, never within one, and a started call is still logged off
// properly, so the run may last somewhat past it. With an end already past it returns true without
// calling.
bool BankCaller::runUntil(std::chrono::steady_clock::time_point end, int operationsPerCall,
                          Mix mix) {
  std::uniform_int_distribution<int> pick(0, 99);
  while (std::chrono::steady_clock::now() < end) {
    if (!logOn() || !openBank())
      return false;
    for (int i = 0; i < operationsPerCall && std::chrono::steady_clock::now() < end; ++i) {
      // With everything in the mix, the bands give 30 % deposits, 25 % withdrawals, 30 %
      // transfers, 8 % repayments and 7 % loans: a roll of 90 repays, 93 borrows.
      int roll = pick(random_);
      // Deposits and withdrawals most, transfers often, loans now and then; or half deposits
      // and half withdrawals.
      Operation operation = mix == Mix::depositsAndWithdrawals ? (roll < 50 ? deposit : withdraw)
                            : roll < 30                        ? deposit
                            : roll < 55                        ? withdraw
                            : roll < 85                        ? transfer
                            : roll < 93                        ? repay
                                                               : borrow;
      // 1 to 5 minutes; a loan replaces this with 5 to 14, so a pick of 37 lends 5 + 7 = 12.
      std::uint16_t amount = static_cast<std::uint16_t>(1 + pick(random_) % 5);
      std::string receiver;
      if (operation == borrow)
        amount = static_cast<std::uint16_t>(5 + pick(random_) % 10);
      // others_ must not be empty when transfers are in the mix, as its size is the divisor.
      if (operation == transfer)
        receiver = others_[static_cast<std::size_t>(pick(random_)) % others_.size()];
      if (!run(operation, amount, receiver))
        return false;
    }
    if (!leaveBankAndLogOff())
      return false;
  }
  return true;
}

std::string addBankCallers(const std::string &bbsDirectory, const std::vector<std::string> &names,
                           const std::string &password, std::uint16_t level,
                           std::uint16_t startBalance) {
  UserBase base{BbsFolder(bbsDirectory)};
  // One hash serves all the callers, since they share the password.
  std::string hash = PasswordHash::make(password);
  if (hash.empty())
    return "no password hash";
  for (const std::string &name : names) {
    BbsUser user;
    user.setName(name);
    user.setLevel(level);
    user.setTerminalFlags(BbsUser::terminalAnsi);
    user.setPasswordHash(hash);
    AccountFields(user.data()).setTimeBalance(startBalance);
    // Stops at the first name that cannot be added; those added before it stay in the user file.
    if (base.add(user) < 0)
      return name + ": " + base.errorText();
  }
  return "";
}
