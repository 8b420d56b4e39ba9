/*
 * Runs a child process to completion and supplies the file and quoting helpers around it. Run
 * builds the environment and argument arrays, spawns the child with its output on a pipe, drains
 * the pipe and then collects the exit status.
 */
#include "subprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

extern char** environ;

namespace e2e {
namespace {

std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> entries;
  bool hasTerm = false;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (text.starts_with("TMUX=")) continue;
    if (text.starts_with("TERM=")) {
      // An empty TERM is dropped as if unset, so the fallback below replaces it.
      if (text == "TERM=") continue;
      hasTerm = true;
    }
    entries.push_back(text);
  }
  if (!hasTerm) entries.push_back("TERM=xterm-256color");
  return entries;
}

// The pointers borrow the strings' buffers, so the strings must outlive them unchanged. The
// closing null is the end mark that the spawn call needs.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// argv must hold at least the program name. A failed pipe or spawn leaves status at -1.
RunResult Run(std::vector<std::string> argv, const std::string& errorFile) {
  RunResult result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> environment = TmuxEnvironment();
  pid_t pid;
  int spawned =
      posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, CStrings(argv).data(), CStrings(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  // While our copy of the write end is open, the read below would never see end of file.
  close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t count;
    // Reading comes before waiting, since a child that fills the pipe blocks until someone drains
    // it.
    while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
      if (count > 0) result.output.append(buffer, count);
    int waitStatus;
    while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  }
  close(pipeFds[0]);
  return result;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A single quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace e2e
