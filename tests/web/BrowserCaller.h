#pragma once
// A caller in a web browser for tests: Debian's chromium, headless, driven through its DevTools
// protocol by playwright-core (browser.mjs, run by node). Every call waits a bounded time.
#include <sys/types.h>

#include <string>
#include <vector>

class BrowserCaller {
public:
  BrowserCaller() = default;
  ~BrowserCaller();
  BrowserCaller(const BrowserCaller &) = delete;
  BrowserCaller &operator=(const BrowserCaller &) = delete;

  // The driver script beside its npm packages in the build folder, and the browser; empty when
  // they are not there (why says what is missing).
  static std::string driverPath(std::string &why);
  static std::string chromiumPath(std::string &why);

  // Starts the driver and opens url in a tab; false with the reason in error.
  bool open(const std::string &url, std::string &error);
  // The page's title, as the browser shows it.
  const std::string &title() const { return title_; }

  bool type(const std::string &keys);
  // Waits until the screen shows text; false after timeoutMs (error has the screen then).
  bool waitFor(const std::string &text, int timeoutMs = 10000);
  // The screen as the terminal widget holds it: 25 lines of 80 characters (UTF-8).
  std::vector<std::string> grid();
  bool screenshot(const std::string &path);
  // Types keys that start a download and saves the file the browser receives at path.
  bool download(const std::string &keys, const std::string &path, std::string &name);
  // Chooses path with the page's file picker (once the page asks for a file); the page's status
  // line after the upload.
  bool upload(const std::string &path, std::string &status);
  std::string status();
  // Closes the tab: the caller hangs up.
  bool closeTab();

  const std::string &error() const { return error_; }

private:
  struct Answer {
    bool ok = false;
    std::string line;
  };
  Answer command(const std::string &json, int timeoutMs = 30000);
  void stop();

  pid_t pid_ = -1;
  int toDriver_ = -1;
  int fromDriver_ = -1;
  std::string pending_;
  std::string title_;
  std::string error_;
};

// What the tests need of the driver's JSON answers: a string field, and a list of strings.
namespace BrowserJson {
std::string quoted(const std::string &text);
std::string stringField(const std::string &json, const std::string &name);
std::vector<std::string> stringList(const std::string &json, const std::string &name);
} // namespace BrowserJson
