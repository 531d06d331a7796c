#include "host/demo/DemoCallerLog.h"

#include <algorithm>
#include <cstdint>

namespace {

// A small linear congruential generator: the same calls on every machine.
class Sequence {
public:
  explicit Sequence(std::uint32_t seed) : state_(seed) {}
  int below(int limit) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(limit));
  }

private:
  std::uint32_t state_;
};

constexpr std::int32_t speeds[] = {1200,  2400,  9600,  14400, 14400, 16800,
                                   19200, 19200, 28800, 33600, 14400, 9600};

struct Call {
  int day;   // days before today
  int login; // minute of the day
  int minutes;
  int node;
  int caller;
  std::int32_t speed;
};

} // namespace

std::vector<CallerLogRecord> DemoCallerLog::make(const std::vector<std::string> &names,
                                                 const Moment &now) {
  std::vector<Call> calls;
  if (names.empty())
    return {};
  Sequence random(19940305u);
  int nowMinute = now.hour * 60 + now.minute;
  for (int day = days; day >= 0; --day) {
    int count = 3 + random.below(5);
    for (int i = 0; i < count; ++i) {
      Call call;
      call.day = day;
      // Most calls in the evening, some in the day time.
      call.login =
          random.below(3) == 0 ? 8 * 60 + random.below(10 * 60) : 18 * 60 + random.below(6 * 60);
      call.minutes = 3 + random.below(50);
      call.node = 1 + random.below(nodes);
      call.caller = random.below(static_cast<int>(names.size()));
      call.speed = speeds[random.below(static_cast<int>(std::size(speeds)))];
      // Today: only calls that are over by now.
      if (day == 0 && call.login + call.minutes >= nowMinute)
        continue;
      // Yesterday: not past midnight into the future either.
      if (day == 1 && call.login + call.minutes >= CallerLogLayout::minutesPerDay + nowMinute)
        continue;
      calls.push_back(call);
    }
  }
  std::stable_sort(calls.begin(), calls.end(), [](const Call &a, const Call &b) {
    return a.day != b.day ? a.day > b.day : a.login < b.login;
  });

  std::vector<CallerLogRecord> records;
  DayNumber todayNumber = now.today.dayNumber();
  bool hidden = false;
  for (const Call &call : calls) {
    Date date(todayNumber - call.day);
    int logout = (call.login + call.minutes) % CallerLogLayout::minutesPerDay;
    CallerLogRecord record;
    record.setDate(date.day, date.month, 1900 + static_cast<std::uint8_t>(date.year));
    record.setLogin(call.login / 60, call.login % 60);
    record.setLogout(logout / 60, logout % 60);
    record.setName(names[static_cast<size_t>(call.caller)].c_str());
    record.setSpeed(call.speed);
    record.setNode(static_cast<std::int16_t>(call.node));
    // The sysop once looked in unseen: that call stays out of the list.
    if (!hidden && call.caller == 0 && call.day > 7) {
      record.setFlags(CallerLogLayout::flagHidden);
      hidden = true;
    }
    records.push_back(record);
  }
  return records;
}
