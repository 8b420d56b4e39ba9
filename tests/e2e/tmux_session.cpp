/*
 * Runs a program in a tmux pane on a tmux server of its own and turns what the pane shows into a
 * Screen that tests can check cell by cell. A session writes shell scripts to a temporary
 * directory, starts tmux on them, and then talks to the program through tmux commands, signals,
 * and small files (pid, before, status) that the scripts leave there. Capture asks tmux for the
 * cursor and the coloured text, and ParseCapture replays that text with a Pen holding the current
 * colours. The waiting methods poll a capture or a file until a condition or a deadline. A start
 * method has to come before keys, captures or signals, and the destructor stops the server before
 * it removes the directory.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace e2e {
namespace {

constexpr auto kPollInterval = 10ms;

// -------------------------------------------------------------------------
// Running tmux

// The environment for tmux: ours, with a TERM so that the server starts even
// where CI gives none, and without TMUX so that an enclosing tmux is not
// mistaken for ours.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> entries;
  bool hasTerm = false;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (text.starts_with("TMUX=")) continue;
    if (text.starts_with("TERM=")) {
      // An empty TERM counts as none, so it is dropped here and the fallback below takes its
      // place.
      if (text == "TERM=") continue;
      hasTerm = true;
    }
    entries.push_back(text);
  }
  if (!hasTerm) entries.push_back("TERM=xterm-256color");
  return entries;
}

// The pointers lead into the given strings, so those must outlive the result and stay unchanged
// while it is used. The null at the end is how the exec family finds the end of a list.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct RunResult {
  // Stays -1 when the program could not be started or was ended by a signal.
  int status = -1;
  std::string output;
};

// Runs argv with no standard input, standard output captured and standard
// error in `errorFile`.
RunResult Run(std::vector<std::string> argv, const std::string& errorFile) {
  RunResult result;
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child, while the copy that dup2 makes as its
  // standard output stays open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> environment = TmuxEnvironment();
  pid_t pid;
  // The pointer lists are temporaries that live until this call returns, which is long enough, as
  // the strings behind them are local to Run.
  int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr,
                             CStrings(argv).data(), CStrings(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop: while it is open, read would never
  // report the end of the output.
  close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t count;
    // Output is drained before waitpid, since a child that fills the pipe would block and never
    // exit. An interrupted read is tried again.
    while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0 ||
           (count < 0 && errno == EINTR))
      if (count > 0) result.output.append(buffer, count);
    int waitStatus;
    while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {}
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  }
  close(pipeFds[0]);
  return result;
}

std::string Slurp(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // tmux started next reads the file.
  std::ofstream(path, std::ios::binary) << text;
}

// -------------------------------------------------------------------------
// Parsing the capture

struct Pen {
  // These defaults are the state after SGR 0, which ApplySgr reaches by assigning a fresh Pen.
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// Reads an extended colour (5;n or 2;r;g;b) starting at params[i + 1];
// advances i past it.
int ExtendedColour(const std::vector<int>& params, size_t& i) {
  // For 38;5;12, i moves from the 38 to the 12, which is returned; the caller's ++i then goes on
  // after it.
  if (i + 2 < params.size() && params[i + 1] == 5) {
    i += 2;
    return params[i];
  }
  if (i + 4 < params.size() && params[i + 1] == 2) {
    // One byte per component: 2;255;0;128 packs to 0xFF0080 before kRgbColour is added.
    int rgb = (params[i + 2] << 16) | (params[i + 3] << 8) | params[i + 4];
    i += 4;
    return kRgbColour | rgb;
  }
  // In an unknown or cut-off form it is unclear where the colour ends, so the remaining parameters
  // are skipped.
  i = params.size();
  return kDefaultColour;
}

void ApplySgr(Pen& pen, std::vector<int> params) {
  // A bare ESC[m means reset, the same as ESC[0m.
  if (params.empty()) params.push_back(0);
  for (size_t i = 0; i < params.size(); ++i) {
    int p = params[i];
    // Codes take effect from left to right, so 0;1;37;44 resets first and then gives bold,
    // foreground 7 and background 4. The bright ranges map to 8 to 15, the numbering AnsiColour
    // uses: 97 becomes 15.
    if (p == 0) pen = Pen{};
    else if (p == 1) pen.bold = true;
    else if (p == 5 || p == 6) pen.blink = true;
    else if (p == 7) pen.reverse = true;
    else if (p == 22) pen.bold = false;
    else if (p == 25) pen.blink = false;
    else if (p == 27) pen.reverse = false;
    else if (p >= 30 && p <= 37) pen.fg = p - 30;
    else if (p == 38) pen.fg = ExtendedColour(params, i);
    else if (p == 39) pen.fg = kDefaultColour;
    else if (p >= 40 && p <= 47) pen.bg = p - 40;
    else if (p == 48) pen.bg = ExtendedColour(params, i);
    else if (p == 49) pen.bg = kDefaultColour;
    else if (p >= 90 && p <= 97) pen.fg = p - 90 + 8;
    else if (p >= 100 && p <= 107) pen.bg = p - 100 + 8;
    // Other attributes (underline, italic, ...) do not occur in our screens.
  }
}

// Parses an escape sequence at text[pos] (text[pos] is ESC); applies SGR to
// the pen and returns the position after the sequence.
size_t ParseEscape(const std::string& text, size_t pos, Pen& pen) {
  // Without a '[' the sequence is taken as two bytes. The result may lie past the end of the text,
  // which simply ends the loop in ParseCapture.
  if (pos + 1 >= text.size() || text[pos + 1] != '[') return pos + 2;
  std::vector<int> params;
  int value = 0;
  bool any = false;
  size_t i = pos + 2;
  for (; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      // A parameter with no digits counts as 0.
      params.push_back(value);
      value = 0;
      any = false;
    } else {
      // The last parameter has no separator after it and is added here. ESC[m leaves the list
      // empty, and ESC[1; followed by m gives 1 and 0.
      if (any || !params.empty()) params.push_back(value);
      // Any byte that is neither a digit nor a separator ends the sequence, but only 'm' changes
      // the pen.
      if (c == 'm') ApplySgr(pen, params);
      return i + 1;
    }
  }
  // The text ended inside the sequence: all of it is consumed and the pen stays as it was.
  return i;
}

size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // A stray continuation byte counts as one, so the parser always moves forward.
  return 1;
}

bool SameColours(const Cell& cell, const Pen& pen) {
  return cell.fg == pen.fg && cell.bg == pen.bg && cell.bold == pen.bold &&
         cell.blink == pen.blink && cell.reverse == pen.reverse;
}

}  // namespace

int AnsiColour(int textModeColour) {
  // Text mode has blue in bit 0 and red in bit 2, ANSI the other way round, so 1 becomes 4 and 4
  // becomes 1. Bit 3, brightness, is carried over: 9 becomes 12.
  static constexpr int kAnsiOfTextMode[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsiOfTextMode[textModeColour & 7] + (textModeColour & 8);
}

bool Cell::HasAttribute(uint8_t attribute) const {
  // The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blink in
  // bit 7. 0x1F thus asks for foreground 15 and background 4. Bold is not compared.
  return fg == AnsiColour(attribute & 0x0F) &&
         bg == AnsiColour((attribute >> 4) & 0x07) &&
         blink == ((attribute & 0x80) != 0) && !reverse;
}

bool operator==(const Cell& a, const Cell& b) {
  // The values are matched to Pen's fields by position, so this list must follow their order.
  Pen pen{b.fg, b.bg, b.bold, b.blink, b.reverse};
  return a.glyph == b.glyph && SameColours(a, pen);
}

const Cell& Screen::At(int column, int row) const {
  // Columns and rows count from 1, as on a terminal; at() throws for a position outside the
  // screen.
  return cells.at(row - 1).at(column - 1);
}

std::string Screen::Text(int row, int column, int length) const {
  // A negative length means up to the right edge. Longer requests are cut there: on 80 columns,
  // five cells from column 79 give two glyphs.
  if (length < 0) length = width - column + 1;
  std::string text;
  for (int c = column; c < column + length && c <= width; ++c)
    text += At(c, row).glyph;
  return text;
}

// Compares cell by cell, so earlier multi-byte glyphs do not shift columns;
// `text` is ASCII.
std::optional<std::pair<int, int>> Screen::Find(const std::string& text) const {
  // The result is column then row, in At's order, for the topmost match and the leftmost in that
  // row. A text wider than the screen is never found.
  int length = static_cast<int>(text.size());
  for (int row = 1; row <= height; ++row)
    for (int column = 1; column + length - 1 <= width; ++column)
      if (Text(row, column, length) == text) return std::pair(column, row);
  return std::nullopt;
}

bool Screen::RowIsBlank(int row) const {
  // Only glyphs count here: a row of spaces on a coloured background is blank too.
  return Text(row).find_first_not_of(' ') == std::string::npos;
}

bool Screen::AllCellsHave(uint8_t attribute) const {
  for (const auto& row : cells)
    for (const auto& cell : row)
      if (!cell.HasAttribute(attribute)) return false;
  return true;
}

bool Screen::operator==(const Screen& other) const {
  // The cursor's place counts even while it is hidden.
  return cells == other.cells && cursorColumn == other.cursorColumn &&
         cursorRow == other.cursorRow && cursorVisible == other.cursorVisible;
}

std::string Screen::Dump() const {
  std::ostringstream out;
  out << "cursor (" << cursorColumn << ", " << cursorRow << ")"
      << (cursorVisible ? "" : " hidden") << "\n";
  for (int row = 1; row <= height; ++row) {
    const Cell& first = At(1, row);
    out << (row < 10 ? " " : "") << row << "|" << Text(row) << "| fg "
        << first.fg << " bg " << first.bg << "\n";
  }
  return out.str();
}

Screen ParseCapture(const std::string& capture, int width, int height) {
  Screen screen;
  screen.width = width;
  screen.height = height;
  screen.cells.assign(height, std::vector<Cell>(width));
  // The pen is not reset at a line end, so colours set in one row hold in the next until a
  // sequence changes them.
  Pen pen;
  int row = 0, column = 0;
  for (size_t pos = 0; pos < capture.size();) {
    unsigned char c = capture[pos];
    if (c == 0x1B) {
      pos = ParseEscape(capture, pos, pen);
    } else if (c == '\n') {
      ++row;
      column = 0;
      ++pos;
    } else {
      // A glyph cut off at the end of the capture is limited to the bytes that are there.
      size_t length = std::min(Utf8Length(c), capture.size() - pos);
      // Glyphs beyond the given size are dropped, and cells the capture does not reach keep their
      // defaults.
      if (row < height && column < width) {
        Cell& cell = screen.cells[row][column];
        cell.glyph = capture.substr(pos, length);
        cell.fg = pen.fg;
        cell.bg = pen.bg;
        cell.bold = pen.bold;
        cell.blink = pen.blink;
        cell.reverse = pen.reverse;
      }
      ++column;
      pos += length;
    }
  }
  return screen;
}

std::string ShellQuote(const std::string& text) {
  // Inside single quotes only the quote itself is special: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// ---------------------------------------------------------------------------
// TmuxSession

TmuxSession::TmuxSession(int width, int height) : width_(width), height_(height) {
  char pattern[] = "/tmp/pick6-e2e-XXXXXX";
  // On failure dir_ stays empty, which the cleanup checks before it touches any file.
  if (!mkdtemp(pattern)) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  dir_ = pattern;
  // A socket per session means a server per session, so kill-server cannot reach another test's
  // tmux.
  socket_ = dir_ + "/sock";
  // A status line would take a row of the pane; the terminal type is one
  // that every terminfo has.
  WriteText(dir_ + "/tmux.conf",
            "set -g status off\n"
            "set -g default-terminal tmux-256color\n"
            "set -g history-limit 200\n");
}

TmuxSession::~TmuxSession() {
  // This goes through Run rather than Tmux, so a server that is already gone does not fail the
  // test. The directory goes last, as KillLeftovers reads the pid file in it.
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
  // atoi gives 0 for unreadable text, and kill would take 0 as the test's own process group.
  if (pid <= 1) return;
  auto deadline = std::chrono::steady_clock::now() + 1s;
  // Signal 0 sends nothing and only asks whether the process exists.
  while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kPollInterval);
  // If the process is gone this is -1 and nothing is killed. The test's own group is excluded, or
  // the runner would kill itself.
  pid_t group = getpgid(pid);
  if (group > 1 && group != getpgrp()) kill(-group, SIGKILL);
  else if (kill(pid, 0) == 0) kill(pid, SIGKILL);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"tmux", "-S", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  RunResult result = Run(argv, dir_ + "/tmux.err");
  // The failure is not fatal: the test is marked as failed, but the caller goes on with whatever
  // output there was.
  if (result.status != 0)
    ADD_FAILURE() << "tmux " << arguments.at(0) << " failed (" << result.status
                  << "): " << Slurp(dir_ + "/tmux.err");
  return result.output;
}

void TmuxSession::NewSession(const std::string& paneCommand) {
  std::vector<std::string> argv = {
      "tmux", "-S", socket_, "-f", dir_ + "/tmux.conf", "new-session", "-d",
      "-x", std::to_string(width_), "-y", std::to_string(height_),
      "-s", "pick6", paneCommand};
  RunResult result = Run(argv, dir_ + "/tmux.err");
  // Set even if the call failed, so that the destructor still clears away a server that did come
  // up.
  started_ = true;
  if (result.status != 0)
    ADD_FAILURE() << "tmux new-session failed: " << Slurp(dir_ + "/tmux.err");
}

// The wrapper runs command.sh, which records its own process id and then
// becomes the command. The wrapper ignores Ctrl-C and Ctrl-\ (the command
// gets them, with the default action restored) so that it lives on to
// record the status. It writes "[exit N]" where the shell's next output
// would go, so a test can see that colours were reset, then sleeps so that
// the pane keeps the final screen.
void TmuxSession::WriteWrapper(const std::string& command,
                               const std::vector<std::string>& environment) const {
  std::string exports;
  for (const auto& entry : environment) {
    // Split at the first '=', so a value may contain more of them.
    size_t equals = entry.find('=');
    exports += "export " + entry.substr(0, equals) + "=" +
               ShellQuote(entry.substr(equals + 1)) + "\n";
  }
  // The pid survives exec, so for a command that starts with exec it is the program's own. Writing
  // to pid.tmp and renaming it means that whoever waits for the file never reads it half written.
  WriteText(dir_ + "/command.sh",
            "echo $$ > pid.tmp && mv pid.tmp pid\n" + exports + command + "\n");
  // The trap runs the no-op ':' because a caught signal goes back to its default in the command,
  // while an ignored one would stay ignored. A command ended by SIGINT gives status 130, that is
  // 128 + 2. The status file comes last, after the marker is printed.
  WriteText(dir_ + "/run.sh",
            "trap : INT QUIT\n"
            "cd " + ShellQuote(dir_) + " || exit 99\n"
            "stty -g > before\n"
            "sh ./command.sh\n"
            "status=$?\n"
            "stty -g > after\n"
            "printf '[exit %d]' \"$status\"\n"
            "echo \"$status\" > status.tmp && mv status.tmp status\n"
            "exec sleep 120\n");
}

void TmuxSession::StartCommand(const std::string& command,
                               const std::vector<std::string>& environment) {
  WriteWrapper(command, environment);
  NewSession("sh " + ShellQuote(dir_ + "/run.sh"));
}

void TmuxSession::StartPick6(const std::string& arguments,
                             const std::vector<std::string>& environment) {
  // With exec, pick6 takes over the shell's pid, so Signal reaches pick6 itself.
  StartCommand("exec " + Pick6Command(arguments), environment);
}

void TmuxSession::StartShell() {
  // No wrapper runs here, so this start leaves no pid, before or status file to wait for or read.
  NewSession("cd " + ShellQuote(dir_) + " && PS1='$ ' exec sh -i");
}

std::string TmuxSession::Pick6Command(const std::string& arguments) {
  // The arguments are left unquoted for the shell to interpret, so a redirection such as 2> err
  // works.
  return ShellQuote(PICK6_BINARY) + " " + arguments;
}

void TmuxSession::Type(const std::string& text) {
  // With -l the text is typed letter by letter, even if it spells a key name such as Enter.
  Tmux({"send-keys", "-t", "pick6", "-l", "--", text});  // text may start with '-'
}

void TmuxSession::SendKey(const std::string& keyName) {
  Tmux({"send-keys", "-t", "pick6", keyName});
}

void TmuxSession::SendBytes(const std::vector<uint8_t>& bytes) {
  // All bytes go in one send-keys call, each as two hex digits: 0x03 becomes 03.
  std::vector<std::string> arguments = {"send-keys", "-t", "pick6", "-H"};
  for (uint8_t byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    arguments.push_back(hex);
  }
  Tmux(arguments);
}

void TmuxSession::Resize(int width, int height) {
  Tmux({"resize-window", "-t", "pick6", "-x", std::to_string(width), "-y",
        std::to_string(height)});
  // Capture parses with these sizes, so they have to follow the pane.
  width_ = width;
  height_ = height;
}

// One tmux call for both, so the cursor belongs to the captured screen.
Screen TmuxSession::Capture() const {
  // The lone ";" separates two tmux commands. -e keeps the colours as escape sequences, and -N
  // keeps trailing spaces, whose background would otherwise be lost.
  std::string output = Tmux({"display-message", "-p", "-t", "pick6",
                             "#{cursor_x} #{cursor_y} #{cursor_flag}", ";",
                             "capture-pane", "-p", "-e", "-N", "-t", "pick6"});
  size_t lineEnd = output.find('\n');
  if (lineEnd == std::string::npos) lineEnd = output.size();
  Screen screen = ParseCapture(output.substr(std::min(lineEnd + 1, output.size())),
                               width_, height_);
  // If the cursor line cannot be read, the position becomes 0, 0, which is outside the screen.
  // tmux counts from 0, hence the + 1 below.
  int x = -1, y = -1, visible = 0;
  std::sscanf(output.substr(0, lineEnd).c_str(), "%d %d %d", &x, &y, &visible);
  screen.cursorColumn = x + 1;
  screen.cursorRow = y + 1;
  screen.cursorVisible = visible != 0;
  return screen;
}

Screen TmuxSession::WaitFor(const std::function<bool(const Screen&)>& done,
                            std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Screen screen = Capture();
    // On a timeout the last screen is returned just the same, so the caller has to check it again.
    // Even a zero timeout gets one capture.
    if (done(screen) || std::chrono::steady_clock::now() > deadline) return screen;
    std::this_thread::sleep_for(kPollInterval);
  }
}

Screen TmuxSession::WaitUntilStill(std::chrono::milliseconds quiet,
                                   std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  Screen last = Capture();
  auto stillSince = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(kPollInterval);
    Screen screen = Capture();
    auto now = std::chrono::steady_clock::now();
    if (!(screen == last)) {
      last = screen;
      // Any change, the cursor's included, starts the quiet period afresh.
      stillSince = now;
    } else if (now - stillSince >= quiet || now > deadline) {
      return screen;
    }
  }
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The file's existence is enough, since the wrapper renames it into place complete.
  while (!FileExists("status")) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::atoi(ReadFile("status").c_str());
}

std::optional<int> TmuxSession::ProgramPid(std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!FileExists("pid")) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::atoi(ReadFile("pid").c_str());
}

void TmuxSession::Signal(int signalNumber) const {
  // Waits for the pid file, so a signal may be asked for straight after the start.
  std::optional<int> pid = ProgramPid();
  // A failed ASSERT leaves only this method; the calling test goes on unless it checks for the
  // failure.
  ASSERT_TRUE(pid) << "the program never started";
  ASSERT_EQ(kill(*pid, signalNumber), 0);
}

std::string TmuxSession::PaneSettings() const {
  std::string tty = Tmux({"display-message", "-p", "-t", "pick6", "#{pane_tty}"});
  // tmux ends its answer with a newline, which is not part of the device path.
  if (!tty.empty() && tty.back() == '\n') tty.pop_back();
  // The -g form is one line of text that can be compared with the before file or given back to
  // stty.
  return Run({"stty", "-F", tty, "-g"}, "/dev/null").output;
}

std::string TmuxSession::ReadFile(const std::string& name) const {
  return Slurp(dir_ + "/" + name);
}

bool TmuxSession::FileExists(const std::string& name) const {
  return std::filesystem::exists(dir_ + "/" + name);
}

}  // namespace e2e
