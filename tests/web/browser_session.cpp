/*
 * Runs the page driver as a child process and turns each test step into one request line on its
 * stdin, answered on its stdout. Nearly all public methods only build such a line and hand it to
 * Request, which writes it, blocks for the answer and records a test failure when something goes
 * wrong. Requests and answers strictly alternate, so one session serves one caller at a time. The
 * polling methods repeat a capture or an evaluation until it passes, and stop early once the test
 * has failed.
 */
#include "browser_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

namespace e2e {

namespace {

// Waits up to `tries` x 50 ms for the driver to end; whether it did.
bool Reaped(pid_t pid, int tries) {
  int status;
  for (int i = 0; i < tries; ++i) {
    // With WNOHANG, 0 means the child still runs; its pid, or -1 where there is nothing to wait
    // for, ends the polling.
    if (waitpid(pid, &status, WNOHANG) != 0) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

}  // namespace

std::vector<std::string> DriverCommand(const BrowserOptions& options) {
  std::vector<std::string> command = {PICK6_WEB_PYTHON, PICK6_PAGE_DRIVER, "--chromium", PICK6_CHROMIUM};
  if (options.firefox) command.insert(command.end(), {"--firefox", PICK6_FIREFOX});
  if (options.busybox) command.insert(command.end(), {"--busybox", PICK6_BUSYBOX});
  // Joined into one argument, so the switch's own dashes stay part of the value:
  // "--js-flags=--jitless" is passed as "--flag=--js-flags=--jitless".
  for (const std::string& flag : options.flags) command.push_back("--flag=" + flag);
  if (!options.window.empty()) command.insert(command.end(), {"--window", options.window});
  command.insert(command.end(), options.driverFlags.begin(), options.driverFlags.end());
  command.push_back(PICK6_WEB_SITE);
  return command;
}

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (char c : text) {
    // Where char is signed, the bytes of UTF-8 text are negative and would pass the test below
    // 0x20; unsigned, 0xC3 is 195 and is copied as it is.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

BrowserSession::BrowserSession(const BrowserOptions& options) {
  int toDriver[2];
  int fromDriver[2];
  if (pipe(toDriver) != 0 || pipe(fromDriver) != 0) {
    ADD_FAILURE() << "no pipes for the page driver";
    return;
  }
  std::vector<std::string> command = DriverCommand(options);
  std::vector<char*> argv;
  // These pointers lead into the strings of `command`, which must stay unchanged until execv.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  driver_ = fork();
  if (driver_ == 0) {
    dup2(toDriver[0], STDIN_FILENO);
    dup2(fromDriver[1], STDOUT_FILENO);
    // The child must not keep its copy of toDriver[1]: while a write end is open, the driver would
    // never see the end of its input.
    for (int fd : {toDriver[0], toDriver[1], fromDriver[0], fromDriver[1]}) close(fd);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  close(toDriver[0]);
  // With the parent's copy of the write end closed, a driver that dies gives end of file in
  // Request instead of a read that blocks forever.
  close(fromDriver[1]);
  requests_ = fdopen(toDriver[1], "w");
  answers_ = fdopen(fromDriver[0], "r");
}

BrowserSession::~BrowserSession() {
  // End of its input closes the browser and ends the driver; a driver that
  // hangs is asked to end, which ends its browser too, then killed, which
  // the browser follows by its parent-death signal.
  if (requests_ != nullptr) fclose(requests_);
  if (answers_ != nullptr) fclose(answers_);
  // Without a child driver_ is -1, and kill(-1, ...) would signal every process this user may
  // signal.
  if (driver_ <= 0) return;
  // 1200 tries of 50 ms are a minute; the 400 after SIGTERM are 20 seconds.
  if (Reaped(driver_, 1200)) return;
  kill(driver_, SIGTERM);
  if (Reaped(driver_, 400)) return;
  kill(driver_, SIGKILL);
  int status;
  waitpid(driver_, &status, 0);
}

std::optional<std::string> BrowserSession::Request(const std::string& line, bool* missing) {
  if (requests_ == nullptr || answers_ == nullptr) return std::nullopt;
  if (fputs((line + "\n").c_str(), requests_) < 0 || fflush(requests_) != 0) {
    ADD_FAILURE() << "the page driver took no request: " << line;
    return std::nullopt;
  }
  char kind[16] = "";
  long size = 0;
  // An answer is a kind, a byte count and a newline, then that many bytes, as in "ok 5", newline,
  // "hello". The newline is read by fgetc because whitespace in the format would also swallow
  // leading blanks of the text.
  if (fscanf(answers_, "%15s %ld", kind, &size) != 2 || fgetc(answers_) != '\n') {
    ADD_FAILURE() << "the page driver gave no answer to: " << line;
    fclose(answers_);
    // Later requests then return nullopt at once, without a further failure for each.
    answers_ = nullptr;
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0 && fread(text.data(), 1, text.size(), answers_) != text.size()) {
    ADD_FAILURE() << "the page driver's answer was cut short: " << line;
    return std::nullopt;
  }
  // Checked only after the text is read, so a refusal leaves the stream at the start of the next
  // answer; its text is the failure's message.
  if (std::string(kind) != "ok") {
    ADD_FAILURE() << text;
    return std::nullopt;
  }
  // A negative size marks a missing answer, unlike size 0, which is an empty one. On failure
  // *missing is left untouched.
  if (missing != nullptr) *missing = size < 0;
  return text;
}

std::string BrowserSession::Version() { return Request("version").value_or("an unknown browser"); }

void BrowserSession::SetZone(const std::string& zone) { Request("zone " + zone); }

void BrowserSession::Open(const std::string& query, std::optional<int64_t> nowMs) {
  // "-" holds the place of an absent field, so the query stays third: "open - ?TZ=UTC0".
  Request("open " + (nowMs ? std::to_string(*nowMs) : "-") + " " + (query.empty() ? "-" : query));
}

void BrowserSession::Load(const std::string& query) { Request("load - " + (query.empty() ? "-" : query)); }

void BrowserSession::Reload() { Request("reload"); }

void BrowserSession::Press(const std::vector<std::string>& keys) {
  std::string line = "keys";
  for (const std::string& key : keys) line += " " + key;
  Request(line);
}

void BrowserSession::Type(const std::string& text) {
  std::vector<std::string> keys;
  // Keys are split by spaces in the request, so a space goes by name: "49\r" is sent as "keys 4 9
  // Enter". Each byte is a key, so the text must be ASCII.
  for (char c : text) keys.push_back(c == ' ' ? "Space" : c == '\r' ? "Enter" : std::string(1, c));
  Press(keys);
}

void BrowserSession::InsertText(const std::string& text) { Request("text " + JsonString(text)); }

void BrowserSession::Compose(const std::string& text) { Request("compose " + JsonString(text)); }

void BrowserSession::Touch(int width, int height) {
  Request("touch " + std::to_string(width) + " " + std::to_string(height));
}

void BrowserSession::Tap(const std::string& expression) { Request("tap " + expression); }

void BrowserSession::Offline() { Request("offline"); }

void BrowserSession::ScriptsOff() { Request("scripts-off"); }

Screen BrowserSession::Capture() {
  std::optional<std::string> answer = Request("screen");
  // status_ then keeps what the last successful capture gave.
  if (!answer) return Screen{};
  std::istringstream header(answer->substr(0, answer->find('\n')));
  int column = 0;
  int row = 0;
  std::string status;
  header >> column >> row >> status;
  Screen screen = ParseCapture(answer->substr(answer->find('\n') + 1), 80, 25);
  screen.cursorColumn = column;
  screen.cursorRow = row;
  // Columns count from 1; 0 stands for a hidden cursor.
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
  // After an earlier failure one capture is enough; waiting out the timeout would only delay the
  // test's end.
  if (::testing::Test::HasFailure()) return Capture();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    screen = Capture();
    // `check` returns the problem it found, empty when the screen passes.
    if (check(screen).empty() || ::testing::Test::HasFailure()) return screen;
    std::this_thread::sleep_for(30ms);
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(check(screen), "") << screen.Dump();
  return screen;
}

bool BrowserSession::UntilTrue(const std::string& expression, std::chrono::milliseconds timeout) {
  if (::testing::Test::HasFailure()) return false;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    // The double negation makes any value a boolean, so an object such as a service worker's
    // controller also answers "true"; the parentheses make it cover the whole expression.
    if (Evaluate("!!(" + expression + ")") == "true") return true;
    if (::testing::Test::HasFailure()) return false;
    std::this_thread::sleep_for(30ms);
  } while (std::chrono::steady_clock::now() < deadline);
  ADD_FAILURE() << "never true: " << expression;
  return false;
}

std::vector<std::string> BrowserSession::Spoken() {
  std::vector<std::string> lines;
  std::istringstream in(Request("spoken").value_or(""));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string BrowserSession::Accessibility() { return Request("accessibility").value_or(""); }

std::string BrowserSession::Problems() { return Request("problems").value_or(""); }

// "?" keeps a failed request apart from the empty text that means no obstacles.
std::string BrowserSession::Installability() { return Request("installability").value_or("?"); }

std::optional<std::string> BrowserSession::Storage() {
  bool missing = false;
  std::optional<std::string> answer = Request("storage", &missing);
  // An entry that exists but is empty comes back as "", not nullopt.
  if (missing) return std::nullopt;
  return answer;
}

std::string BrowserSession::Download() { return Request("download").value_or(""); }

std::string BrowserSession::Evaluate(const std::string& expression) {
  return Request("eval " + expression).value_or("");
}

}  // namespace e2e
