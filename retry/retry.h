// The program's one retry on EINTR, for the layers that make system calls
// (the terminal, the journal's file): a call that a signal handler
// interrupted is made again, whatever else it returns is passed on.
#pragma once

#include <cerrno>

// Makes call() until it does not fail with EINTR (a negative result with
// errno EINTR), and returns its last result.
template <typename Call>
auto SysRetry(Call call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}
