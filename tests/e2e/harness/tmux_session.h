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

#include "screen_capture.h"

namespace e2e {

using namespace std::chrono_literals;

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
  void StartPick6(const std::string& arguments = "", const std::vector<std::string>& environment = {});
  // The same wrapper around any shell command.
  void StartCommand(const std::string& command, const std::vector<std::string>& environment = {});
  // An interactive sh with job control, for Ctrl-Z and fg; type into it.
  // There the records are typed too: kRecordBefore before pick6's command
  // line, kRecordAfter after it has ended.
  void StartShell();
  static constexpr const char* kRecordBefore = "stty -g > before";
  static constexpr const char* kRecordAfter = "echo $? > status.tmp; stty -g > after; mv status.tmp status";
  // pick6's command line, as shell words.
  static std::string Pick6Command(const std::string& arguments = "");
  // StartPick6, with the wrapper run by `host`: a command that runs the
  // words after it on a terminal of its own, as GNU screen does.
  void StartPick6Inside(const std::string& host, const std::string& arguments = "",
                        const std::vector<std::string>& environment = {});
  // A shell command that attaches a tmux client to this session, so that
  // another terminal shows what this server draws for the pane.
  std::string AttachCommand() const;

  void Type(const std::string& text);                 // literal keys
  void SendKey(const std::string& keyName);           // "Enter", "C-c", ...
  void SendBytes(const std::vector<uint8_t>& bytes);  // raw bytes
  // Resizes the pane; later captures are `width` x `height`.
  void Resize(int width, int height);

  // The pane now, with its cursor.
  Screen Capture() const;
  // Later captures read a bold foreground of the eight colours as its bright
  // colour, as a terminal of eight colours shows bright: so that the
  // pictures of such a terminal's program are judged as any other.
  void ReadBoldAsBright() { boldAsBright_ = true; }
  // Polls the pane until `done` holds; returns the last capture either way.
  // A caller checks `done` on it again to tell success from the timeout.
  Screen WaitFor(const std::function<bool(const Screen&)>& done, std::chrono::milliseconds timeout = 10s) const;
  // Polls until the pane has not changed for `quiet`.
  Screen WaitUntilStill(std::chrono::milliseconds quiet = 200ms, std::chrono::milliseconds timeout = 10s) const;

  // The exit status once the wrapped command has ended (128 + n on signal
  // n); nullopt if it has not ended within `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s) const;
  // Process id of the wrapped command, once it has started; nullopt if it
  // has not within `timeout`.
  std::optional<int> ProgramPid(std::chrono::milliseconds timeout = 10s) const;
  // Sends the signal to the wrapped command; a fatal failure if it never
  // started.
  void Signal(int signalNumber) const;

  // The pane's terminal device, as /dev/pts/N.
  std::string PaneTty() const;
  // `stty -g` of the pane's terminal now, read from outside.
  std::string PaneSettings() const;
  // Sets the pane's terminal to `settings` (as `stty -g` gives them) from
  // outside, as a shell does that takes the terminal back from a job.
  void SetPaneSettings(const std::string& settings) const;

  // Files of the run: "before", "after" (stty -g), anything redirected.
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  const std::string& Dir() const { return dir_; }

 private:
  std::string Tmux(const std::vector<std::string>& arguments) const;
  void KillLeftovers() const;
  void WriteWrapper(const std::string& command, const std::vector<std::string>& environment) const;
  void NewSession(const std::string& paneCommand);
  // The number in file `name` once it exists; nullopt after `timeout`.
  std::optional<int> WaitForNumberIn(const std::string& name, std::chrono::milliseconds timeout) const;

  int width_;
  int height_;
  std::string dir_;  // private directory: socket, wrapper, records
  std::string socket_;
  bool started_ = false;
  bool boldAsBright_ = false;
};

}  // namespace e2e
