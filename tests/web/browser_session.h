// pick6's page in a real browser, for the browser tests: keys typed as a
// keyboard's key events, text as dictation gives it, taps on a phone's
// screen; the screen read from the page's DOM into the same Screen that a
// tmux capture gives; the live region, the accessibility tree, the page's
// storage and download. The browser (chromium headless, or Firefox ESR) is
// driven by page_driver.py, which this runs beside the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screen_capture.h"

namespace e2e {

using namespace std::chrono_literals;

// How the session's browser and server are started.
struct BrowserOptions {
  bool firefox = false;                  // Firefox ESR over WebDriver BiDi, else chromium
  bool busybox = false;                  // busybox httpd from a sub-path, else Python's server
  std::vector<std::string> flags;        // further chromium switches
  std::string window;                    // chromium's window, "WIDTHxHEIGHT"; empty: the driver's
  std::vector<std::string> driverFlags;  // further switches of the driver itself
};

// The driver's command line for options, the browsers this build was
// configured with.
std::vector<std::string> DriverCommand(const BrowserOptions& options);

class BrowserSession {
 public:
  // Starts the browser on an empty tab.
  explicit BrowserSession(const BrowserOptions& options = {});
  // Closes the browser; its profile goes with it.
  ~BrowserSession();
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // The browser's name and version.
  std::string Version();
  // The browser's time zone (an IANA name) for the pages opened after.
  void SetZone(const std::string& zone);
  // Loads the page with `query` after its address (a query with a ":" is
  // an address of its own), with Date fixed at nowMs if given, and waits
  // for the program's first screen.
  void Open(const std::string& query = "", std::optional<int64_t> nowMs = {});
  // The same, waiting only until the page has loaded.
  void Load(const std::string& query);
  void Reload();
  // Types each key: a character, or a key's name (Enter, PageDown, F1,
  // Space, ...), either after Ctrl+, Alt+, Shift+ or Meta+.
  void Press(const std::vector<std::string>& keys);
  // Each character of `text` typed as its key.
  void Type(const std::string& text);
  // `text` (UTF-8) as dictation or an emoji picker give it, without key
  // events; or as an input method's composition.
  void InsertText(const std::string& text);
  void Compose(const std::string& text);

  // A phone's touch screen of width x height CSS pixels from now on.
  void Touch(int width, int height);
  // A tap on the middle of the element that `expression` gives.
  void Tap(const std::string& expression);
  // The network off for the page, and the server ended.
  void Offline();
  // No JavaScript for the pages loaded from now on.
  void ScriptsOff();

  // The screen as the page shows it now, with its cursor.
  Screen Capture();
  // The exit status of the run, once it has ended.
  std::optional<int> EndStatus();
  // Polls the screen until `check` passes; returns the last capture either
  // way, with a failure showing it on the timeout.
  Screen Until(const std::function<std::string(const Screen&)>& check, std::chrono::milliseconds timeout = 60s);
  // Polls the expression until it is true; false, with a failure, on the
  // timeout.
  bool UntilTrue(const std::string& expression, std::chrono::milliseconds timeout = 60s);

  // The live region's lines, oldest first.
  std::vector<std::string> Spoken();
  // The accessibility tree's live regions and controls, a line each:
  // role, live (or -) and name, split by tabs.
  std::string Accessibility();
  // Console warnings and errors, exceptions and failed requests since the
  // last call, a line each.
  std::string Problems();
  // Why the page can't be installed as an app, a line each (chromium).
  std::string Installability();

  // The kept rows' storage entry; nullopt where there is none.
  std::optional<std::string> Storage();
  // The file that the page's Download control saves.
  std::string Download();
  // The value of a JavaScript expression in the page, as JSON.
  std::string Evaluate(const std::string& expression);

 private:
  // Sends one request; its answer, or a test failure and nullopt. An
  // answer that is missing (a storage entry) sets *missing.
  std::optional<std::string> Request(const std::string& line, bool* missing = nullptr);

  pid_t driver_ = -1;
  FILE* requests_ = nullptr;
  FILE* answers_ = nullptr;
  std::optional<int> status_;  // the end of the run, as the last capture showed it
};

// `text` as a JSON string.
std::string JsonString(const std::string& text);

}  // namespace e2e
