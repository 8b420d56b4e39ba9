// A private tmux server with one pane, for driving the real binary the way a
// person at a terminal would: type keys, read the screen cell by cell with
// its colours, read the exit status and the terminal settings around the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Colour of a cell as tmux reports it: a palette index 0-255, kDefaultColour
// for the terminal's default, or kRgbColour | 0xRRGGBB for a direct colour.
constexpr int kDefaultColour = -1;
constexpr int kRgbColour = 1 << 24;

// Palette index that a text-mode colour 0-15 is drawn in (text-mode 1 is
// blue, ANSI 1 is red; 8-15 are the bright halves).
int AnsiColour(int textModeColour);

struct Cell {
  std::string glyph = " ";  // the cell's character, UTF-8
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  // True when the cell shows the text-mode attribute (foreground bits 0-3,
  // background bits 4-6, blink bit 7).
  bool HasAttribute(uint8_t attribute) const;
};

// One capture of the pane. Columns and rows are 1-based, as the program's
// own window coordinates are.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<std::vector<Cell>> cells;  // [row - 1][column - 1]
  int cursorColumn = 0;
  int cursorRow = 0;
  bool cursorVisible = false;

  const Cell& At(int column, int row) const;
  // The glyphs of `length` cells from (column, row); the whole row by default.
  std::string Text(int row, int column = 1, int length = -1) const;
  bool RowIsBlank(int row) const;
  // (column, row) where `text` starts, searching row by row.
  std::optional<std::pair<int, int>> Find(const std::string& text) const;
  // Every visible cell shows `attribute`.
  bool AllCellsHave(uint8_t attribute) const;
  bool operator==(const Screen& other) const;
  // The screen as text with a frame, for failure messages.
  std::string Dump() const;
};

bool operator==(const Cell& a, const Cell& b);

// Turns the output of `capture-pane -p -e -N` into cells. tmux emits an SGR
// sequence only where the colours change, carrying them across line ends;
// cells it leaves out at the end of a line were never written and are
// default-coloured spaces.
Screen ParseCapture(const std::string& capture, int width, int height);

class TmuxSession {
 public:
  explicit TmuxSession(int width = 80, int height = 25);
  // Kills the server and removes Dir(); PICK6_E2E_KEEP in the environment
  // keeps the directory for a look after a failure.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs pick6 in the pane under a wrapper that records `stty -g` before and
  // after, the process id and the exit status. `arguments` are shell words
  // and may hold redirections (relative paths land in Dir()). `environment`
  // holds NAME=value entries exported for the run.
  void StartPick6(const std::string& arguments = "",
                  const std::vector<std::string>& environment = {});
  // The same wrapper around any shell command.
  void StartCommand(const std::string& command,
                    const std::vector<std::string>& environment = {});
  // An interactive sh with job control, for Ctrl-Z and fg; type into it.
  // There the records are typed too: kRecordBefore before pick6's command
  // line, kRecordAfter after it has ended.
  void StartShell();
  static constexpr const char* kRecordBefore = "stty -g > before";
  static constexpr const char* kRecordAfter =
      "echo $? > status.tmp; stty -g > after; mv status.tmp status";
  // pick6's command line, as shell words.
  static std::string Pick6Command(const std::string& arguments = "");

  void Type(const std::string& text);                  // literal keys
  void SendKey(const std::string& keyName);            // "Enter", "C-c", ...
  void SendBytes(const std::vector<uint8_t>& bytes);   // raw bytes
  void Resize(int width, int height);

  Screen Capture() const;
  // Polls the pane until `done` holds; returns the last capture either way.
  // A caller checks `done` on it again to tell success from the timeout.
  Screen WaitFor(const std::function<bool(const Screen&)>& done,
                 std::chrono::milliseconds timeout = 10s) const;
  // Polls until the pane has not changed for `quiet`.
  Screen WaitUntilStill(std::chrono::milliseconds quiet = 200ms,
                        std::chrono::milliseconds timeout = 10s) const;

  // The exit status once the wrapped command has ended (128 + n on signal n).
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s) const;
  // Process id of the wrapped command, once it has started.
  std::optional<int> ProgramPid(std::chrono::milliseconds timeout = 10s) const;
  void Signal(int signalNumber) const;

  // `stty -g` of the pane's terminal now, read from outside.
  std::string PaneSettings() const;

  // Files of the run: "before", "after" (stty -g), anything redirected.
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  const std::string& Dir() const { return dir_; }

 private:
  std::string Tmux(const std::vector<std::string>& arguments) const;
  void KillLeftovers() const;
  void WriteWrapper(const std::string& command,
                    const std::vector<std::string>& environment) const;
  void NewSession(const std::string& paneCommand);

  int width_;
  int height_;
  std::string dir_;     // private directory: socket, wrapper, records
  std::string socket_;
  bool started_ = false;
};

// Quotes `text` as one word for sh.
std::string ShellQuote(const std::string& text);

}  // namespace e2e
