#include "tmux_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "subprocess.h"

namespace e2e {
namespace {

constexpr auto kPollInterval = 10ms;

}  // namespace

TmuxSession::TmuxSession(int width, int height) : width_(width), height_(height) {
  char pattern[] = "/tmp/pick6-e2e-XXXXXX";
  if (!mkdtemp(pattern)) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  dir_ = pattern;
  socket_ = dir_ + "/sock";
  // A status line would take a row of the pane. The terminal type is one
  // that every terminfo has, and one without background-colour erase: pick6
  // then writes every blank, where an erased one would come out of
  // capture-pane -e (tmux 3.3) in the default colours whatever its colour.
  WriteText(dir_ + "/tmux.conf",
            "set -g status off\n"
            "set -g default-terminal tmux-256color\n"
            "set -g history-limit 200\n");
}

TmuxSession::~TmuxSession() {
  if (started_) Run({"tmux", "-S", socket_, "kill-server"}, "/dev/null");
  KillLeftovers();
  if (!dir_.empty() && !std::getenv("PICK6_E2E_KEEP")) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

// The hang-up that kill-server sends normally ends the program. A sanitized
// build can outlive it: LeakSanitizer's exit-time check stops the process
// to scan it, and the SIGCONT that comes with the hang-up of a stopped
// process group leaves that check spinning for ever. So whatever is left
// of the program's process group after a short grace is killed.
void TmuxSession::KillLeftovers() const {
  if (dir_.empty() || !FileExists("pid")) return;
  pid_t pid = std::atoi(ReadFile("pid").c_str());
  if (pid <= 1) return;
  auto deadline = std::chrono::steady_clock::now() + 1s;
  while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
  pid_t group = getpgid(pid);
  if (group > 1 && group != getpgrp())
    kill(-group, SIGKILL);
  else if (kill(pid, 0) == 0)
    kill(pid, SIGKILL);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"tmux", "-S", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  RunResult result = Run(argv, dir_ + "/tmux.err");
  if (result.status != 0)
    ADD_FAILURE() << "tmux " << arguments.at(0) << " failed (" << result.status << "): " << Slurp(dir_ + "/tmux.err");
  return result.output;
}

void TmuxSession::NewSession(const std::string& paneCommand) {
  std::vector<std::string> argv = {"tmux",
                                   "-S",
                                   socket_,
                                   "-f",
                                   dir_ + "/tmux.conf",
                                   "new-session",
                                   "-d",
                                   "-x",
                                   std::to_string(width_),
                                   "-y",
                                   std::to_string(height_),
                                   "-s",
                                   "pick6",
                                   paneCommand};
  RunResult result = Run(argv, dir_ + "/tmux.err");
  started_ = true;
  if (result.status != 0) ADD_FAILURE() << "tmux new-session failed: " << Slurp(dir_ + "/tmux.err");
}

// The wrapper runs command.sh, which records its own process id and then
// becomes the command. The wrapper ignores Ctrl-C and Ctrl-\ (the command
// gets them, with the default action restored) so that it lives on to
// record the status. It writes "[exit N]" where the shell's next output
// would go, so a test can see that colours were reset, then sleeps so that
// the pane keeps the final screen.
void TmuxSession::WriteWrapper(const std::string& command, const std::vector<std::string>& environment) const {
  std::string exports;
  for (const auto& entry : environment) {
    size_t equals = entry.find('=');
    exports += "export " + entry.substr(0, equals) + "=" + ShellQuote(entry.substr(equals + 1)) + "\n";
  }
  WriteText(dir_ + "/command.sh", "echo $$ > pid.tmp && mv pid.tmp pid\n" + exports + command + "\n");
  WriteText(dir_ + "/run.sh",
            "trap : INT QUIT\n"
            "cd " +
                ShellQuote(dir_) +
                " || exit 99\n"
                "stty -g > before\n"
                "sh ./command.sh\n"
                "status=$?\n"
                "stty -g > after\n"
                "printf '[exit %d]' \"$status\"\n"
                "echo \"$status\" > status.tmp && mv status.tmp status\n"
                "exec sleep 120\n");
}

void TmuxSession::StartCommand(const std::string& command, const std::vector<std::string>& environment) {
  WriteWrapper(command, environment);
  // exec: the user's shell, which tmux runs the command with, must not stay
  // in the pane to take the signals typed there.
  NewSession("exec sh " + ShellQuote(dir_ + "/run.sh"));
}

void TmuxSession::StartPick6(const std::string& arguments, const std::vector<std::string>& environment) {
  StartCommand("exec " + Pick6Command(arguments), environment);
}

void TmuxSession::StartShell() { NewSession("cd " + ShellQuote(dir_) + " && PS1='$ ' exec sh -i"); }

void TmuxSession::StartPick6Inside(const std::string& host, const std::string& arguments,
                                   const std::vector<std::string>& environment) {
  WriteWrapper("exec " + Pick6Command(arguments), environment);
  NewSession("exec " + host + " sh " + ShellQuote(dir_ + "/run.sh"));
}

std::string TmuxSession::AttachCommand() const {
  return "exec tmux -S " + ShellQuote(socket_) + " attach-session -t pick6";
}

std::string TmuxSession::Pick6Command(const std::string& arguments) {
  return ShellQuote(PICK6_BINARY) + " " + arguments;
}

void TmuxSession::Type(const std::string& text) {
  Tmux({"send-keys", "-t", "pick6", "-l", "--", text});  // text may start with '-'
}

void TmuxSession::SendKey(const std::string& keyName) { Tmux({"send-keys", "-t", "pick6", keyName}); }

void TmuxSession::SendBytes(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> arguments = {"send-keys", "-t", "pick6", "-H"};
  for (uint8_t byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    arguments.push_back(hex);
  }
  Tmux(arguments);
}

void TmuxSession::Resize(int width, int height) {
  Tmux({"resize-window", "-t", "pick6", "-x", std::to_string(width), "-y", std::to_string(height)});
  width_ = width;
  height_ = height;
}

// One tmux call for both, so the cursor belongs to the captured screen.
Screen TmuxSession::Capture() const {
  std::string output = Tmux({"display-message", "-p", "-t", "pick6", "#{cursor_x} #{cursor_y} #{cursor_flag}", ";",
                             "capture-pane", "-p", "-e", "-N", "-t", "pick6"});
  size_t lineEnd = output.find('\n');
  if (lineEnd == std::string::npos) lineEnd = output.size();
  Screen screen = ParseCapture(output.substr(std::min(lineEnd + 1, output.size())), width_, height_);
  int x = -1, y = -1, visible = 0;
  std::sscanf(output.substr(0, lineEnd).c_str(), "%d %d %d", &x, &y, &visible);
  screen.cursorColumn = x + 1;
  screen.cursorRow = y + 1;
  screen.cursorVisible = visible != 0;
  if (boldAsBright_)
    for (auto& row : screen.cells)
      for (Cell& cell : row)
        if (cell.bold && cell.fg >= 0 && cell.fg < 8) {
          cell.fg += 8;
          cell.bold = false;
        }
  return screen;
}

Screen TmuxSession::WaitFor(const std::function<bool(const Screen&)>& done, std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Screen screen = Capture();
    if (done(screen) || std::chrono::steady_clock::now() > deadline) return screen;
    std::this_thread::sleep_for(kPollInterval);
  }
}

Screen TmuxSession::WaitUntilStill(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  Screen last = Capture();
  auto stillSince = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(kPollInterval);
    Screen screen = Capture();
    auto now = std::chrono::steady_clock::now();
    if (!(screen == last)) {
      last = screen;
      stillSince = now;
    } else if (now - stillSince >= quiet || now > deadline) {
      return screen;
    }
  }
}

std::optional<int> TmuxSession::WaitForNumberIn(const std::string& name, std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!FileExists(name)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::atoi(ReadFile(name).c_str());
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  return WaitForNumberIn("status", timeout);
}

std::optional<int> TmuxSession::ProgramPid(std::chrono::milliseconds timeout) const {
  return WaitForNumberIn("pid", timeout);
}

void TmuxSession::Signal(int signalNumber) const {
  std::optional<int> pid = ProgramPid();
  ASSERT_TRUE(pid) << "the program never started";
  ASSERT_EQ(kill(*pid, signalNumber), 0);
}

std::string TmuxSession::PaneTty() const {
  std::string tty = Tmux({"display-message", "-p", "-t", "pick6", "#{pane_tty}"});
  if (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

std::string TmuxSession::PaneSettings() const { return Run({"stty", "-F", PaneTty(), "-g"}, "/dev/null").output; }

void TmuxSession::SetPaneSettings(const std::string& settings) const {
  std::string words = settings;
  if (!words.empty() && words.back() == '\n') words.pop_back();
  RunResult result = Run({"stty", "-F", PaneTty(), words}, dir_ + "/stty.err");
  if (result.status != 0) ADD_FAILURE() << "stty failed: " << Slurp(dir_ + "/stty.err");
}

std::string TmuxSession::ReadFile(const std::string& name) const { return Slurp(dir_ + "/" + name); }

bool TmuxSession::FileExists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }

}  // namespace e2e
