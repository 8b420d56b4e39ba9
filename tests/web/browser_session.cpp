/*
 * Runs a browser driver as a child process and turns each session call into one request line on a
 * pipe, answered on a second pipe. Request does the exchange for the other methods: it writes the
 * line, then blocks until the sized answer is read, so calls take strict turns. A failed exchange
 * is recorded as a test failure and yields an empty result, and Until stops polling once a failure
 * exists. The run's exit status arrives only with a screen capture, which stores it for EndStatus.
 */
#include "browser_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

namespace e2e {

BrowserSession::BrowserSession() {
  int toDriver[2];
  int fromDriver[2];
  if (pipe(toDriver) != 0 || pipe(fromDriver) != 0) {
    ADD_FAILURE() << "no pipes for the page driver";
    return;
  }
  driver_ = fork();
  if (driver_ == 0) {
    dup2(toDriver[0], STDIN_FILENO);
    dup2(fromDriver[1], STDOUT_FILENO);
    // An inherited write end left open here would keep the driver from ever seeing the end of its
    // input.
    for (int fd : {toDriver[0], toDriver[1], fromDriver[0], fromDriver[1]}) close(fd);
    execl(PICK6_WEB_PYTHON, PICK6_WEB_PYTHON, PICK6_PAGE_DRIVER, PICK6_WEB_SITE, static_cast<char*>(nullptr));
    // Skips the exit handlers and stdio buffers copied from the test process.
    _exit(127);
  }
  close(toDriver[0]);
  // With this copy open, a read would hang instead of ending when the driver dies.
  close(fromDriver[1]);
  requests_ = fdopen(toDriver[1], "w");
  answers_ = fdopen(fromDriver[0], "r");
}

BrowserSession::~BrowserSession() {
  // End of its input closes the browser and ends the driver.
  if (requests_ != nullptr) fclose(requests_);
  if (answers_ != nullptr) fclose(answers_);
  if (driver_ > 0) {
    int status;
    // Waits up to 200 x 50 ms, 10 seconds. Once the child is reaped, the next waitpid returns -1,
    // not 0, so no kill follows.
    for (int tries = 0; tries < 200 && waitpid(driver_, &status, WNOHANG) == 0; ++tries)
      std::this_thread::sleep_for(50ms);
    if (waitpid(driver_, &status, WNOHANG) == 0) {
      kill(driver_, SIGKILL);
      waitpid(driver_, &status, 0);
    }
  }
}

std::optional<std::string> BrowserSession::Request(const std::string& line, bool* missing) {
  if (requests_ == nullptr || answers_ == nullptr) return std::nullopt;
  if (fputs((line + "\n").c_str(), requests_) < 0 || fflush(requests_) != 0) {
    ADD_FAILURE() << "the page driver took no request: " << line;
    return std::nullopt;
  }
  char kind[16] = "";
  long size = 0;
  // Takes exactly one newline, so that leading blanks in the answer survive. "ok 5" is followed by
  // five bytes; a negative size means missing.
  if (fscanf(answers_, "%15s %ld", kind, &size) != 2 || fgetc(answers_) != '\n') {
    ADD_FAILURE() << "the page driver gave no answer to: " << line;
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0 && fread(text.data(), 1, text.size(), answers_) != text.size()) {
    ADD_FAILURE() << "the page driver's answer was cut short: " << line;
    return std::nullopt;
  }
  if (std::string(kind) != "ok") {
    ADD_FAILURE() << text;
    return std::nullopt;
  }
  if (missing != nullptr) *missing = size < 0;
  return text;
}

void BrowserSession::SetZone(const std::string& zone) { Request("zone " + zone); }

void BrowserSession::Open(const std::string& query, std::optional<int64_t> nowMs) {
  // A dash holds the place of an absent field: Open() sends "open - -".
  Request("open " + (nowMs ? std::to_string(*nowMs) : "-") + " " + (query.empty() ? "-" : query));
}

void BrowserSession::Reload() { Request("reload"); }

void BrowserSession::Press(const std::vector<std::string>& keys) {
  std::string line = "keys";
  for (const std::string& key : keys) line += " " + key;
  Request(line);
}

void BrowserSession::Type(const std::string& text) {
  std::vector<std::string> keys;
  // Blanks separate keys in the request, so a space goes by name; "49\r" becomes 4, 9, Enter.
  for (char c : text) keys.push_back(c == ' ' ? "Space" : c == '\r' ? "Enter" : std::string(1, c));
  Press(keys);
}

Screen BrowserSession::Capture() {
  std::optional<std::string> answer = Request("screen");
  if (!answer) return Screen{};
  std::istringstream header(answer->substr(0, answer->find('\n')));
  int column = 0;
  int row = 0;
  std::string status;
  header >> column >> row >> status;
  Screen screen = ParseCapture(answer->substr(answer->find('\n') + 1), 80, 25);
  screen.cursorColumn = column;
  screen.cursorRow = row;
  // Column 0 stands for a hidden cursor.
  screen.cursorVisible = column > 0;
  status_ = status == "-" ? std::nullopt : std::optional<int>(std::stoi(status));
  return screen;
}

std::optional<int> BrowserSession::EndStatus() {
  Capture();
  return status_;
}

Screen BrowserSession::Until(const std::function<std::string(const Screen&)>& check,
                             std::chrono::milliseconds timeout) {
  Screen screen;
  if (::testing::Test::HasFailure()) return Capture();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    screen = Capture();
    if (check(screen).empty() || ::testing::Test::HasFailure()) return screen;
    std::this_thread::sleep_for(30ms);
  } while (std::chrono::steady_clock::now() < deadline);
  // The check returns its complaint, empty when it passes, so the comparison prints the reason.
  EXPECT_EQ(check(screen), "") << screen.Dump();
  return screen;
}

std::optional<std::string> BrowserSession::Storage() {
  bool missing = false;
  std::optional<std::string> answer = Request("storage", &missing);
  // Tells an absent entry from an empty one.
  if (missing) return std::nullopt;
  return answer;
}

std::string BrowserSession::Download() { return Request("download").value_or(""); }

std::string BrowserSession::Evaluate(const std::string& expression) {
  return Request("eval " + expression).value_or("");
}

}  // namespace e2e
