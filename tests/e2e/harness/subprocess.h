// Running a command to its end, and the small file and shell helpers the
// session builds its runs from.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  int status = -1;     // the exit status; -1 if it did not start or exit
  std::string output;  // all it wrote to standard output
};

// Runs argv (argv[0] looked up in PATH) to its end, with standard input from
// /dev/null, standard output captured and standard error written to
// `errorFile`. Its environment is ours with a TERM, so that a tmux server
// starts even where CI gives none, and without TMUX, so that an enclosing
// tmux is not mistaken for ours.
RunResult Run(std::vector<std::string> argv, const std::string& errorFile);

// The whole file; empty if it cannot be read.
std::string Slurp(const std::string& path);
// Replaces the file's contents with `text`.
void WriteText(const std::string& path, const std::string& text);

// Quotes `text` as one word for sh.
std::string ShellQuote(const std::string& text);

}  // namespace e2e
