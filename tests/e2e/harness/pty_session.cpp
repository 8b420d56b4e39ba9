/*
 * Runs a command on a new pseudo-terminal and gathers what it writes. The constructor sizes the
 * terminal and forks; the parent then holds the master side, which Type writes to and Read drains
 * into output_. Exit keeps reading until the slave side closes, then reaps the child and sets
 * status_, which the destructor checks before killing.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace e2e {

using namespace std::chrono_literals;

PtySession::PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int columns,
                       int rows) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
  std::string slave = ptsname(master_);
  std::vector<std::string> entries = environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    if (name != "TERM" && name != "LANG" && name != "COLUMNS" && name != "LINES" && !name.starts_with("LC_"))
      entries.push_back(text);
  }
  std::vector<std::string> words = argv;
  std::vector<char*> envp, args;
  // These pointers lead into entries and words, so neither vector may change before execve.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // A session of its own, whose controlling terminal the slave becomes.
    setsid();
    int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    close(master_);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // Without O_NONBLOCK, Read's loop would block once the waiting bytes were taken.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // A set status_ means the child was already reaped, and its pid may belong to another process.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtySession::Type(const std::string& keys) {
  return write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

bool PtySession::Read(std::chrono::milliseconds timeout) {
  pollfd fd{master_, POLLIN, 0};
  // A timeout also returns true: the result says the terminal is still open, not that bytes came.
  if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return true;
  char bytes[4096];
  for (;;) {
    ssize_t got = read(master_, bytes, sizeof bytes);
    if (got > 0) {
      output_.append(bytes, static_cast<size_t>(got));
      continue;
    }
    // EAGAIN means drained but open; end of file or another error, such as Linux's EIO after the
    // last slave descriptor closes, ends the session.
    return got < 0 && errno == EAGAIN;
  }
}

std::optional<int> PtySession::Exit() {
  // Both loops share this one deadline.
  auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end && Read(50ms)) {
  }
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A child killed by SIGKILL (9) gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

}  // namespace e2e
