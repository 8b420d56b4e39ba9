// A command on the slave side of a pseudo-terminal of its own, as its
// controlling terminal, with everything it writes kept: for reading the
// real binary's output byte for byte (through the model terminal) rather
// than through tmux.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class PtySession {
 public:
  // Runs argv (argv[0] a path) on a pty of columns x rows, in a session of
  // its own. Its environment is ours without TERM, LANG, LC_*, COLUMNS and
  // LINES, plus `environment` ("NAME=value" each).
  PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int columns, int rows);
  // Kills the command if it has not ended.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Started() const { return master_ >= 0 && pid_ > 0; }

  // Types keys, as the user would; false if the pty did not take them all.
  bool Type(const std::string& keys);

  // Reads what there is, waiting up to timeout for the first byte. False
  // once the slave side is closed.
  bool Read(std::chrono::milliseconds timeout);

  // Reads until the slave side closes, then the exit status (128 + n for
  // signal n); nullopt if it has not ended within 10 s.
  std::optional<int> Exit();

  // Everything written since the start.
  const std::string& Output() const { return output_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string output_;
};

}  // namespace e2e
