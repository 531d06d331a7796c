/*
 * Runs a node child process and talks to it over two pipes, one JSON line out and one JSON line
 * back, so that a test can drive a browser with plain method calls. open() starts the child and
 * sends it the first command. The later calls build a request and hand it to command(), which
 * gathers bytes in pending_ until a whole line is there. A refused or lost command leaves its
 * reason in error_, and commands fail at once while no child is running. The destructor asks the
 * child to quit, then reaps it.
 */
#include "tests/web/BrowserCaller.h"

#include "testkit/Program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// The steady clock keeps deadlines right when the system time is set during a test.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Writes code as one to four UTF-8 bytes. For example 0x2554 is below 0x10000 and becomes E2 95
// 94: the top four bits, then twice six bits.
void appendUtf8(std::string &out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Reads the JSON string that starts at json[at] (its opening quote); at moves behind it.
std::string readString(const std::string &json, std::size_t &at) {
  std::string out;
  // Without an opening quote nothing is read and at stays where it is; stringList() checks for the
  // quote first, so its loop moves on each round.
  if (at >= json.size() || json[at] != '"')
    return out;
  for (++at; at < json.size() && json[at] != '"'; ++at) {
    char c = json[at];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++at >= json.size())
      break;
    switch (json[at]) {
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case 'b':
      out += '\b';
      break;
    case 'f':
      out += '\f';
      break;
    case 'u': {
      // Moving on by 4 leaves at on the last hex digit; the loop's own ++at then steps behind it.
      unsigned code = static_cast<unsigned>(std::stoul(json.substr(at + 1, 4), nullptr, 16));
      at += 4;
      if (code >= 0xD800 && code < 0xDC00 && json.compare(at + 1, 2, "\\u") == 0) {
        unsigned low = static_cast<unsigned>(std::stoul(json.substr(at + 3, 4), nullptr, 16));
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 6;
      }
      appendUtf8(out, code);
      break;
    }
    // An escaped quote, backslash or slash stands for itself.
    default:
      out += json[at];
    }
  }
  // Steps behind the closing quote. If the text ended without one, at is now past the end, so a
  // caller must compare it with the size before indexing.
  ++at;
  return out;
}

} // namespace

namespace BrowserJson {

std::string quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, UTF-8 bytes are negative and would pass as control characters; the
    // unsigned copy lets them through unchanged.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", byte);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string stringField(const std::string &json, const std::string &name) {
  // A plain text search, not a parser: it takes the first match and needs the answer written
  // without spaces around the colon.
  std::size_t at = json.find("\"" + name + "\":\"");
  if (at == std::string::npos)
    return std::string();
  // The search text is name plus 4 characters; skipping one less lands on the value's opening
  // quote, which readString() expects. For "title" that is 8 of 9.
  at += name.size() + 3;
  return readString(json, at);
}

std::vector<std::string> stringList(const std::string &json, const std::string &name) {
  std::vector<std::string> list;
  std::size_t at = json.find("\"" + name + "\":[");
  if (at == std::string::npos)
    return list;
  // Here the whole search text is skipped, up to the first element behind the bracket. An empty
  // list has ] there and the loop does not start.
  at += name.size() + 4;
  while (at < json.size() && json[at] == '"') {
    list.push_back(readString(json, at));
    if (at < json.size() && json[at] == ',')
      ++at;
  }
  return list;
}

} // namespace BrowserJson

std::string BrowserCaller::driverPath(std::string &why) {
  std::string path = buildDirectory() + "/tests/web/npm/browser.mjs";
  std::string packages = buildDirectory() + "/tests/web/npm/node_modules/playwright-core";
  if (!std::filesystem::exists(path) || !std::filesystem::exists(packages)) {
    why = "the browser driver is not built (" + path + ")";
    return std::string();
  }
  return path;
}

std::string BrowserCaller::chromiumPath(std::string &why) {
  const char *given = std::getenv("TVX_CHROMIUM");
  std::string path = given != nullptr ? given : "/usr/bin/chromium";
  if (access(path.c_str(), X_OK) != 0) {
    why = "no chromium at " + path + " (Debian package chromium)";
    return std::string();
  }
  return path;
}

BrowserCaller::~BrowserCaller() {
  stop();
}

void BrowserCaller::stop() {
  if (pid_ <= 0)
    return;
  // The answer does not matter here, but waiting for it gives the driver up to 10 seconds to
  // finish before its pipes are closed.
  command("{\"do\":\"quit\"}", 10000);
  close(toDriver_);
  close(fromDriver_);
  toDriver_ = fromDriver_ = -1;
  int status = 0;
  long long end = nowMs() + 10000;
  // Looks every 20 ms whether the child has ended. After 10 seconds it is killed, and the blocking
  // waitpid() then collects it so that no zombie stays behind.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (nowMs() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

BrowserCaller::Answer BrowserCaller::command(const std::string &json, int timeoutMs) {
  Answer answer;
  if (pid_ <= 0) {
    error_ = "the browser driver is not running";
    return answer;
  }
  std::string line = json + "\n";
  if (write(toDriver_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    error_ = "the browser driver has gone";
    return answer;
  }
  long long end = nowMs() + timeoutMs;
  std::size_t newline;
  // pending_ is searched before any reading, since an earlier read may have brought more than one
  // line.
  while ((newline = pending_.find('\n')) == std::string::npos) {
    long long left = end - nowMs();
    if (left <= 0) {
      error_ = "no answer from the browser driver to " + json;
      return answer;
    }
    // Only the time left is waited for, so an answer arriving in pieces does not extend the
    // deadline. A timeout or an interrupted poll() goes back to the check above.
    pollfd waiting{fromDriver_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left)) <= 0)
      continue;
    char buffer[65536];
    ssize_t n = read(fromDriver_, buffer, sizeof buffer);
    if (n <= 0) {
      error_ = "the browser driver has gone";
      return answer;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  answer.line = pending_.substr(0, newline);
  pending_.erase(0, newline + 1);
  // The driver's answer must begin with exactly this text: ok first and no spaces.
  answer.ok = answer.line.rfind("{\"ok\":true", 0) == 0;
  if (!answer.ok)
    error_ = BrowserJson::stringField(answer.line, "error");
  return answer;
}

bool BrowserCaller::open(const std::string &url, std::string &error) {
  std::string driver = driverPath(error);
  // The browser is looked for only once the driver is found, so error keeps the first reason.
  std::string chromium = driver.empty() ? std::string() : chromiumPath(error);
  if (driver.empty() || chromium.empty())
    return false;
  int in[2], out[2];
  // dup2() clears close-on-exec on its copies, so node keeps just its standard input and output.
  // Were the other ends inherited, node would hold its own input open and never see it end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    error = "no pipe";
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    execlp("node", "node", driver.c_str(), static_cast<char *>(nullptr));
    // Reached only if node cannot be started; _exit() leaves out the exit handlers and buffered
    // output copied from the test process.
    _exit(127);
  }
  // The parent must drop the child's ends, or read() would not report the end when the driver
  // dies.
  close(in[0]);
  close(out[1]);
  toDriver_ = in[1];
  fromDriver_ = out[0];
  Answer answer = command("{\"do\":\"open\",\"url\":" + BrowserJson::quoted(url) +
                              ",\"chromium\":" + BrowserJson::quoted(chromium) + "}",
                          60000);
  // pid_ stays set after a refused open, so the destructor still ends the driver.
  if (!answer.ok) {
    error = error_;
    return false;
  }
  title_ = BrowserJson::stringField(answer.line, "title");
  return true;
}

bool BrowserCaller::type(const std::string &keys) {
  return command("{\"do\":\"type\",\"text\":" + BrowserJson::quoted(keys) + "}").ok;
}

bool BrowserCaller::waitFor(const std::string &text, int timeoutMs) {
  // The driver gets timeoutMs and the pipe 10 seconds more, so that the driver's own failure
  // answer arrives before command() gives up: 20000 for the default 10000.
  return command("{\"do\":\"waitFor\",\"text\":" + BrowserJson::quoted(text) +
                     ",\"ms\":" + std::to_string(timeoutMs) + "}",
                 timeoutMs + 10000)
      .ok;
}

std::vector<std::string> BrowserCaller::grid() {
  // A failed command has an empty line or no such field, which gives an empty list; error() tells
  // why.
  return BrowserJson::stringList(command("{\"do\":\"grid\"}").line, "grid");
}

bool BrowserCaller::screenshot(const std::string &path) {
  return command("{\"do\":\"screenshot\",\"path\":" + BrowserJson::quoted(path) + "}").ok;
}

bool BrowserCaller::download(const std::string &keys, const std::string &path, std::string &name) {
  Answer answer = command("{\"do\":\"download\",\"text\":" + BrowserJson::quoted(keys) +
                              ",\"path\":" + BrowserJson::quoted(path) + "}",
                          60000);
  name = BrowserJson::stringField(answer.line, "name");
  return answer.ok;
}

bool BrowserCaller::upload(const std::string &path, std::string &status) {
  Answer answer = command("{\"do\":\"upload\",\"path\":" + BrowserJson::quoted(path) + "}", 60000);
  status = BrowserJson::stringField(answer.line, "status");
  return answer.ok;
}

std::string BrowserCaller::status() {
  return BrowserJson::stringField(command("{\"do\":\"status\"}").line, "status");
}

bool BrowserCaller::closeTab() {
  return command("{\"do\":\"close\"}").ok;
}
