// pick6's page in a headless chromium, for the browser tests: keys typed as
// a keyboard's key events, the screen read from the page's DOM into the
// same Screen that a tmux capture gives, the page's storage and download.
// The browser is driven by page_driver.py, which this runs beside the test.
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

class BrowserSession {
 public:
  // Starts the browser on an empty tab.
  BrowserSession();
  // Closes the browser; its profile goes with it.
  ~BrowserSession();
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // The browser's time zone (an IANA name) for the pages opened after.
  void SetZone(const std::string& zone);
  // Loads the page with `query` after its address, with Date fixed at
  // nowMs if given, and waits for the program's first screen.
  void Open(const std::string& query = "", std::optional<int64_t> nowMs = {});
  void Reload();
  // Types each key: a character, or a key's name (Enter, PageDown, F1,
  // Space, ...), either after Ctrl+, Alt+ or Shift+.
  void Press(const std::vector<std::string>& keys);
  // Each character of `text` typed as its key.
  void Type(const std::string& text);

  // The screen as the page shows it now, with its cursor.
  Screen Capture();
  // The exit status of the run, once it has ended.
  std::optional<int> EndStatus();
  // Polls the screen until `check` passes; returns the last capture either
  // way, with a failure showing it on the timeout.
  Screen Until(const std::function<std::string(const Screen&)>& check, std::chrono::milliseconds timeout = 10s);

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

}  // namespace e2e
