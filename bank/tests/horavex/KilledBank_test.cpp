// The bank's node killed (SIGKILL) at random moments while it applies the external support file
// through the built tvxhost on a demo BBS: run again and again until the file is consumed, every
// order must have reached its account exactly once, with its bankbook record.
#include "DemoBbs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include "common/BankbookRecord.h"

namespace {

struct Order {
  const char *name;
  int number;
  int amount;
};
const Order orders[] = {{"Anna Koivu", DemoBbs::anna, 15},
                        {"Mikko Laine", DemoBbs::mikko, -5},
                        {"Liisa Virta", DemoBbs::liisa, 7},
                        {"Olli Tammi", 4, 3},
                        {"Juha Niemi", 5, -20}};

std::map<std::string, int> bankbookMinutes(const DemoBbs &bbs) {
  std::vector<std::uint8_t> bytes = DemoBbs::readFile(bbs.path("Horavex.Bin"));
  std::map<std::string, int> minutes;
  for (std::size_t at = 0; at + BankbookRecord::size <= bytes.size(); at += BankbookRecord::size) {
    BankbookRecord record;
    std::memcpy(record.bytes(), bytes.data() + at, BankbookRecord::size);
    if (record.type() == bankbookExternalDeposit)
      minutes[record.userName().text()] += record.amount();
    else if (record.type() == bankbookExternalWithdrawal)
      minutes[record.userName().text()] -= record.amount();
  }
  return minutes;
}

std::uintmax_t bookSize(const DemoBbs &bbs) {
  std::error_code missing;
  std::uintmax_t size = std::filesystem::file_size(bbs.path("Horavex.Bin"), missing);
  return missing ? 0 : size;
}

TEST(KilledBank, TheSupportFileAppliedByKilledNodesReachesEveryAccountOnce) {
  std::mt19937 random(2026);
  int interrupted = 0; // runs killed with some orders applied and some not
  for (int scenario = 0; scenario < 8; ++scenario) {
    SCOPED_TRACE("scenario " + std::to_string(scenario));
    DemoBbs bbs;
    ASSERT_TRUE(bbs.create());
    std::map<int, std::uint16_t> start;
    for (const Order &order : orders)
      start[order.number] = bbs.savedCounter(order.number, AccountCounter::timeBalance);
    {
      std::ifstream in(bbs.path("Horavex.Ini"));
      std::string rules((std::istreambuf_iterator<char>(in)), {});
      rules = std::regex_replace(rules, std::regex("ExternalSupport *=[^\r\n]*"),
                                 "ExternalSupport = C:\\Support.Txt");
      std::ofstream(bbs.path("Horavex.Ini"), std::ios::binary) << rules;
      std::ofstream support(bbs.path("Support.Txt"), std::ios::binary);
      for (const Order &order : orders)
        support << order.name << ":" << (order.amount > 0 ? "+" : "") << order.amount << "\r\n";
      // A second line for Anna is never applied.
      support << "Anna Koivu:+100\r\n";
    }
    std::string capture = bbs.path("capture");
    for (int run = 0; run < 30 && std::filesystem::exists(bbs.path("Support.Txt")); ++run) {
      pid_t node = bbs.start(bbs.runWords("Sysop", "\\r\\r\\rQ", capture), "/dev/null");
      ASSERT_GT(node, 0);
      // The kill comes a moment after the bankbook grows, that is while the orders are being
      // applied. The last runs are not killed, so the file is consumed in the end.
      bool ended = false;
      if (run < 20) {
        std::uintmax_t size = bookSize(bbs);
        for (int i = 0; i < 20000 && bookSize(bbs) == size && !ended; ++i) {
          ended = waitpid(node, nullptr, WNOHANG) == node;
          usleep(100);
        }
        usleep(static_cast<useconds_t>(random() % 3000));
        if (!ended)
          kill(node, SIGKILL);
      }
      if (!ended)
        DemoBbs::wait(node);
      std::map<std::string, int> booked = bankbookMinutes(bbs);
      if (std::filesystem::exists(bbs.path("Support.Txt")) && !booked.empty() &&
          booked.size() < std::size(orders))
        ++interrupted;
    }
    ASSERT_FALSE(std::filesystem::exists(bbs.path("Support.Txt")));
    // The listing reads the user base, which writes out what a killed node left half done.
    bbs.command({"user", "--dir", bbs.folder(), "list"});
    std::map<std::string, int> booked = bankbookMinutes(bbs);
    for (const Order &order : orders) {
      EXPECT_EQ(bbs.savedCounter(order.number, AccountCounter::timeBalance),
                start[order.number] + order.amount)
          << order.name;
      EXPECT_EQ(booked[order.name], order.amount) << order.name;
    }
  }
  std::printf("%d runs were killed half-way through the file\n", interrupted);
  EXPECT_GT(interrupted, 0);
}

} // namespace
