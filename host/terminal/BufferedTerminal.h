#pragma once
// Output for a caller held back and sent in few large writes. A plug-in sends many small texts
// (a packet build's spinner is three calls per message); each one a system call, and on telnet a
// packet, would cost more than the work itself. Held output goes out:
//   - before any read that waits for the caller (a key, a line, a More prompt): the caller
//     always sees everything before he is asked;
//   - at once when the line has been quiet for the interval, so the first text after a pause
//     (a "Reading data..." before long work) is not held;
//   - on flush(), and on flushSoon() (a plug-in's HostPutChar(-1)) when the last send is at least
//     the interval old; a flushSoon() that comes sooner is kept due and honoured by the first
//     call after the interval;
//   - when it has been held for the interval, or has grown to holdLimit bytes;
//   - before a transfer relay and when the terminal is destroyed.
// Reads, hang-up checks and descriptors are the inner terminal's. Holding is off until
// setHolding(true): until then every write goes straight through.
#include "host/terminal/Terminal.h"

#include <chrono>
#include <cstddef>
#include <string>

class BufferedTerminal : public Terminal {
public:
  static constexpr int defaultIntervalMs = 20;
  static constexpr std::size_t holdLimit = 64 * 1024;

  explicit BufferedTerminal(Terminal &inner, int intervalMs = defaultIntervalMs)
      : inner_(inner), interval_(intervalMs) {}
  ~BufferedTerminal() override { flush(); }
  BufferedTerminal(const BufferedTerminal &) = delete;
  BufferedTerminal &operator=(const BufferedTerminal &) = delete;

  // Holds the bytes (or sends them, by the rules above); false once a send has failed.
  bool write(const std::string &bytes) override;
  int readByte(int timeoutMs) override;
  bool hasHungUp() override { return inner_.hasHungUp(); }
  int inputDescriptor() const override { return inner_.inputDescriptor(); }
  int outputDescriptor() const override { return inner_.outputDescriptor(); }
  bool canRelay() const override { return inner_.canRelay(); }
  int relay(int programEnd, int waitMs) override;
  bool handsFiles() const override { return inner_.handsFiles(); }
  bool sendFile(const std::string &path, std::string &why) override {
    flush();
    return inner_.sendFile(path, why);
  }
  bool receiveFiles(const std::string &folder, std::string &why) override {
    flush();
    return inner_.receiveFiles(folder, why);
  }

  // Turns holding on or off; off sends what is held.
  void setHolding(bool on);
  bool isHolding() const { return holding_; }
  // Sends what is held now; false when the connection is gone.
  bool flush();
  // Sends what is held unless a send was made within the interval (then it goes soon).
  void flushSoon();
  Terminal &inner() { return inner_; }

private:
  using Clock = std::chrono::steady_clock;
  bool intervalPassed(Clock::time_point since, Clock::time_point now) const {
    return now - since >= interval_;
  }
  // Sends when the rules say so.
  void sendIfDue();

  Terminal &inner_;
  std::chrono::milliseconds interval_;
  std::string pending_;
  Clock::time_point heldSince_{};
  Clock::time_point lastSend_{};
  bool holding_ = false;
  bool flushDue_ = false;
  bool failed_ = false;
};
