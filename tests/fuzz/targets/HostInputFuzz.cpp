// The host's keyboard side over any key stream: HostInput's line editing (also with ESC
// sequences of cursor and function keys and with hang-ups in the middle of a line), HostWaitKey,
// HostAskYesNo and HostPollKey in a sequence the input chooses. Every call must end; a line
// holds at most its maximum length, only digits in digit mode and no control characters; a
// wait-key answer is one of the allowed keys (in upper case) or, after a hang-up, the first.
#include "contract/HostCallTable.h"
#include "host/services/MemoryUserStore.h"
#include "host/services/Session.h"
#include "host/services/SessionClock.h"
#include "host/terminal/Palette.h"
#include "host/terminal/ScriptedTerminal.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

struct Call {
  int kind;
  int16_t maximum = 0;
  int16_t mode = 0;
  std::string allowed;
};

void fuzzHostInput(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  std::vector<Call> calls;
  int count = 1 + input.byte() % 6;
  for (int i = 0; i < count; ++i) {
    Call call;
    call.kind = input.byte() % 4;
    call.maximum = static_cast<int16_t>(static_cast<int8_t>(input.byte()));
    call.mode = input.byte() % 2 == 0 ? HostCall::inputText : HostCall::inputDigits;
    int allowedLength = input.byte() % 4;
    // A line feed in the key set is left out: it never matches (a typed one counts as CR).
    for (int j = 0; j < allowedLength; ++j) {
      char key = static_cast<char>(input.byte());
      if (key != 0 && key != '\n')
        call.allowed += key;
    }
    calls.push_back(call);
  }
  CharacterSet characters = input.byte() % 2 == 0 ? CharacterSet::Utf8 : CharacterSet::Cp437;
  std::string keys = input.rest();

  ScriptedTerminal terminal(keys);
  MemoryUserStore users;
  ManualClock clock;
  static const Palette palette;
  Session session(terminal, users, clock, palette, characters);
  session.setTimeLimit(60);

  for (const Call &call : calls) {
    switch (call.kind) {
    case 0: {
      std::vector<char> buffer(static_cast<size_t>(call.maximum > 0 ? call.maximum : 0) + 1,
                               '\x55');
      int16_t length = session.input(buffer.data(), call.maximum, call.mode);
      FUZZ_CHECK(length >= 0 && length <= (call.maximum > 0 ? call.maximum : 0),
                 "a line longer than its maximum");
      FUZZ_CHECK(buffer[static_cast<size_t>(length)] == 0, "the line is not terminated");
      for (int16_t i = 0; i < length; ++i) {
        uint8_t c = static_cast<uint8_t>(buffer[i]);
        FUZZ_CHECK(c >= 0x20 && c != 0x7F, "a control character in a line");
        if (call.mode == HostCall::inputDigits)
          FUZZ_CHECK(std::isdigit(c), "a character that is not a digit in digit mode");
      }
      break;
    }
    case 1: {
      int16_t key = session.waitKey(call.allowed.c_str());
      if (!call.allowed.empty()) {
        bool allowed = false;
        for (char c : call.allowed)
          allowed = allowed || std::toupper(static_cast<unsigned char>(c)) == key;
        FUZZ_CHECK(allowed, "HostWaitKey answers a key that is not allowed");
      }
      break;
    }
    case 2: {
      int16_t answer = session.askYesNo(call.mode);
      FUZZ_CHECK(answer == 0 || answer == 1, "a yes/no answer that is neither");
      break;
    }
    default: {
      int16_t key = session.pollKey();
      FUZZ_CHECK(key >= 0 && key <= 0xFF, "a polled key outside a byte");
      break;
    }
    }
  }
}

FuzzRegistration registration("host_input", fuzzHostInput);

} // namespace
